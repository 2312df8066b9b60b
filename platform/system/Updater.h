#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/UpdateUserDriver.h"

namespace vintrel::system {

struct UpdaterConfiguration {
    std::string feedURL;                 // https, with a host
    std::string publicKey;               // base64 of the 32-byte Ed25519 key that signs archives
    std::int64_t runningBuild = 0;       // only a higher build is offered
    std::string installationFolder;      // the folder an update replaces
    std::string cacheFolder;             // private to the user: downloads and the staging folder
    std::string relaunchExecutable;      // started after the launcher quits, once an update is installed
    std::shared_ptr<foundation::UserDefaults> defaults;  // the permission answer and the last check
    std::uint64_t maxArchiveSize = 512ull * 1024 * 1024;
};

// Finds, downloads, checks and installs new versions, talking to the user through a driver.
// The feed comes over HTTPS only; an archive is downloaded up to its declared length into the
// private cache folder, and nothing of it is unpacked before its Ed25519 signature verifies
// with the configured key. Automatic checks run at most once a day, and only once the user
// has allowed them. Main thread only; network and file work runs on its own queue, and
// results come back through the main queue.
class Updater : public std::enable_shared_from_this<Updater> {
public:
    static constexpr std::string_view automaticChecksKey = "VintrelAutomaticallyChecksForUpdates";
    static constexpr std::string_view lastCheckKey = "VintrelLastUpdateCheckTime";
    static constexpr std::string_view skippedBuildKey = "VintrelSkippedUpdateBuild";
    static constexpr double checkInterval = 24 * 60 * 60;

    static std::shared_ptr<Updater> create(UpdaterConfiguration configuration, std::shared_ptr<UpdateUserDriver> driver);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // Checks the configuration and prepares the cache folder (throws UpdateError otherwise),
    // asks the user once whether to check automatically, and schedules the next automatic check.
    void start();
    // A check the user asked for: its outcome is always shown. While an offer is open, brings
    // it into focus instead.
    void checkForUpdates();
    // Whether a check, offer, download or installation is under way.
    bool sessionInProgress() const { return phase_ != Phase::idle; }
    // Whether automatic checks are allowed; nullopt while the user has not answered.
    std::optional<bool> automaticallyChecksForUpdates() const;
    // Call after the launcher's normal termination: starts the installed version, detached,
    // when an update was installed during this run.
    void relaunchIfInstalled();

    // The queue the network and file work runs on (tests wait on it).
    foundation::SerialQueue& workQueue() { return *queue_; }

private:
    enum class Phase { idle, checking, offered, downloading, ready, installing };

    Updater(UpdaterConfiguration configuration, std::shared_ptr<UpdateUserDriver> driver);

    void check(bool userInitiated);
    void checked(bool userInitiated, std::optional<UpdateItem> item, std::optional<UpdateError> error);
    void offer(const UpdateItem& item, bool userInitiated);
    void download(const UpdateItem& item);
    void unpacked(std::optional<UpdateError> error);
    void install();
    void fail(const UpdateError& error);
    void finish();
    void scheduleAutomaticCheck();
    std::string downloadPath() const;
    std::string stagingPath() const;
    // Runs `work` on the queue and `done` with its result on the main queue, unless the session
    // was cancelled meanwhile.
    template <class Work, class Done>
    void runOffMain(Work work, Done done);

    UpdaterConfiguration configuration_;
    std::shared_ptr<UpdateUserDriver> driver_;
    std::shared_ptr<foundation::SerialQueue> queue_;
    Phase phase_ = Phase::idle;
    std::uint64_t session_ = 0;  // bumped when a session ends, so late results are dropped
    // Set when the session ends or the updater goes, so a running transfer stops rather than
    // holding up the launcher's exit for as long as a download may take.
    std::shared_ptr<std::atomic<bool>> stopTransfers_ = std::make_shared<std::atomic<bool>>(false);
    std::optional<foundation::MainQueue::Token> automaticCheck_;
    bool installed_ = false;
    bool started_ = false;
};

}  // namespace vintrel::system
