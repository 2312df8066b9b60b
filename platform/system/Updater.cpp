/*
 * Drives an update from the check to the installed version, one session at a time. Each stage sets
 * phase_, tells the driver, and hands slow work to runOffMain(), whose result comes back on the
 * main thread and opens the next stage: check(), checked(), offer(), download(), unpacked(),
 * install(). fail() and finish() end the session; finish() also raises session_ and swaps the stop
 * flag, so late results and replies from an ended session are recognised and dropped. start() has
 * to succeed before checks run, and relaunchIfInstalled() acts only after an install.
 */
#include "platform/system/Updater.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"
#include "platform/system/UpdateArchive.h"
#include "platform/system/UpdateFeed.h"
#include "platform/system/UpdateInstallation.h"
#include "platform/system/UpdateSignature.h"
#include "platform/system/UpdateTransport.h"

extern char** environ;

namespace vintrel::system {

namespace {

namespace stdfs = std::filesystem;

constexpr std::uint64_t kMaxReleaseNotesSize = 4 * 1024 * 1024;

[[noreturn]] void misconfigured(const std::string& what) {
    throw UpdateError(UpdateError::Kind::setupFailed, "The updater cannot start: " + what);
}

// A folder only this user can enter: made if missing, refused when it is a link or someone
// else's.
void preparePrivateFolder(const std::string& path) {
    try {
        foundation::fs::createDirectories(path);
    } catch (const foundation::FileError& error) {
        misconfigured(error.what());
    }
    struct stat info {};
    // lstat() looks at the name itself, so a link is refused even when it leads to a folder of
    // this user. The checks come before chmod(), which would follow a link.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        misconfigured("the cache folder \"" + path + "\" is not this user's own folder");
    if ((info.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        misconfigured("the cache folder \"" + path + "\" cannot be made private");
}

void removeQuietly(const std::string& path) {
    std::error_code ignored;
    stdfs::remove_all(path, ignored);
}

}  // namespace

// The callbacks rely on weak_from_this(), which gives a usable pointer only while a shared_ptr
// owns the object, so instances are made here.
std::shared_ptr<Updater> Updater::create(UpdaterConfiguration configuration, std::shared_ptr<UpdateUserDriver> driver) {
    return std::shared_ptr<Updater>(new Updater(std::move(configuration), std::move(driver)));
}

Updater::Updater(UpdaterConfiguration configuration, std::shared_ptr<UpdateUserDriver> driver)
    : configuration_(std::move(configuration)),
      driver_(std::move(driver)),
      queue_(std::make_shared<foundation::SerialQueue>("tessival.vintrel.updater")) {
    if (!configuration_.defaults) configuration_.defaults = foundation::UserDefaults::standard();
}

Updater::~Updater() {
    // A running transfer holds its own reference to the flag, so it can still read it after this
    // object is gone; its result is then dropped, since the weak pointer no longer locks.
    stopTransfers_->store(true);
    if (automaticCheck_) foundation::MainQueue::cancel(*automaticCheck_);
}

std::string Updater::downloadPath() const { return configuration_.cacheFolder + "/update.archive"; }
std::string Updater::stagingPath() const { return configuration_.cacheFolder + "/Staging"; }

std::optional<bool> Updater::automaticallyChecksForUpdates() const {
    return configuration_.defaults->boolean(automaticChecksKey);
}

void Updater::start() {
    if (!UpdateFeed::isHttpsURL(configuration_.feedURL)) misconfigured("the feed is not an https URL");
    const auto key = foundation::Data::fromBase64(configuration_.publicKey);
    if (!key || key->size() != 32) misconfigured("the public key is not 32 bytes in base64");
    preparePrivateFolder(configuration_.cacheFolder);
    // Whatever an earlier run left half done is of no use now.
    removeQuietly(downloadPath());
    removeQuietly(stagingPath());
    // Set only once the checks above have passed; if one throws, checkForUpdates() and
    // scheduleAutomaticCheck() stay without effect.
    started_ = true;

    // Asks whether an answer is stored, not whether it is yes. A stored "no" also returns here,
    // and scheduleAutomaticCheck() then schedules nothing.
    if (automaticallyChecksForUpdates()) {
        scheduleAutomaticCheck();
        return;
    }
    std::weak_ptr<Updater> weak = weak_from_this();
    driver_->showUpdatePermissionRequest([weak](bool automaticallyCheck) {
        auto self = weak.lock();
        if (!self) return;
        self->configuration_.defaults->setBool(automaticChecksKey, automaticallyCheck);
        self->scheduleAutomaticCheck();
    });
}

void Updater::scheduleAutomaticCheck() {
    if (automaticCheck_) foundation::MainQueue::cancel(*automaticCheck_);
    automaticCheck_.reset();
    if (!started_ || automaticallyChecksForUpdates() != true) return;
    const double now = foundation::Clock::shared()->now().timeIntervalSinceReferenceDate();
    const auto last = configuration_.defaults->doubleValue(lastCheckKey);
    // A last check in the future (the clock was set back) does not postpone checks for ever.
    const double due = last && *last <= now ? *last + checkInterval : now;
    std::weak_ptr<Updater> weak = weak_from_this();
    // An overdue check is posted without delay. Were checkInterval 100 and now 1000, a last check
    // at 950 would wait 50, and one at 800, due at 900, would wait 0.
    automaticCheck_ = foundation::MainQueue::postAfter(std::max(0.0, due - now), [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->automaticCheck_.reset();
        if (self->sessionInProgress()) {
            self->scheduleAutomaticCheck();
            return;
        }
        self->check(false);
    });
}

void Updater::checkForUpdates() {
    if (!started_) return;
    if (phase_ == Phase::offered || phase_ == Phase::ready) {
        driver_->showUpdateInFocus();
        return;
    }
    if (sessionInProgress()) return;
    check(true);
}

// Runs `work` on the queue and `done` on the main thread. `work` gets its inputs as copies and
// must not touch the Updater, which may be destroyed meanwhile; `done` receives it as an argument
// once it is known to be alive. The session number is taken at the start: if 3 was current and
// finish() has since made it 4, the result is thrown away.
template <class Work, class Done>
void Updater::runOffMain(Work work, Done done) {
    std::weak_ptr<Updater> weak = weak_from_this();
    const std::uint64_t session = session_;
    queue_->async([weak, session, work = std::move(work), done = std::move(done)]() mutable {
        auto result = work();
        foundation::MainQueue::post([weak, session, done = std::move(done), result = std::move(result)]() mutable {
            auto self = weak.lock();
            if (!self || self->session_ != session) return;
            done(*self, std::move(result));
        });
    });
}

void Updater::check(bool userInitiated) {
    phase_ = Phase::checking;
    if (userInitiated) {
        std::weak_ptr<Updater> weak = weak_from_this();
        driver_->showUserInitiatedUpdateCheck([weak] {
            if (auto self = weak.lock(); self && self->phase_ == Phase::checking) self->finish();
        });
    }
    struct Outcome {
        std::optional<UpdateItem> item;
        std::optional<UpdateError> error;
    };
    // The stop flag is captured by value: finish() gives the Updater a new one, while this job
    // keeps the one that was set to true.
    runOffMain(
        [url = configuration_.feedURL, build = configuration_.runningBuild, stop = stopTransfers_] {
            Outcome outcome;
            try {
                const auto feed = UpdateTransport::fetch(url, {.maxBytes = UpdateFeed::kMaxFeedSize, .totalTimeoutSeconds = 60}, stop);
                outcome.item = UpdateFeed::bestItem(UpdateFeed::parse(feed.stringView()), build);
            } catch (const TransferError& error) {
                outcome.error = UpdateError(error.exceededLimit() ? UpdateError::Kind::invalidFeed : UpdateError::Kind::feedUnavailable,
                                            error.what());
            } catch (const UpdateError& error) {
                outcome.error = error;
            }
            return outcome;
        },
        [userInitiated](Updater& self, Outcome outcome) { self.checked(userInitiated, std::move(outcome.item), std::move(outcome.error)); });
}

void Updater::checked(bool userInitiated, std::optional<UpdateItem> item, std::optional<UpdateError> error) {
    // Stored for failed checks as well, and before rescheduling, which reads it. Otherwise an
    // overdue check would be due again at once.
    configuration_.defaults->setDouble(lastCheckKey, foundation::Clock::shared()->now().timeIntervalSinceReferenceDate());
    scheduleAutomaticCheck();
    if (error) {
        foundation::log(std::string("updater: ") + error->what());
        // A scheduled check fails quietly; the next one may well succeed.
        if (userInitiated) fail(*error);
        else finish();
        return;
    }
    // Skipping silences one build in scheduled checks only. With 45 skipped, a scheduled check
    // passes over 45 but offers 46, and a check by the user still offers 45.
    const bool skipped = item && !userInitiated && configuration_.defaults->integer(skippedBuildKey) == item->buildVersion;
    if (!item || skipped) {
        finish();
        if (userInitiated) driver_->showUpdateNotFound("You're up to date.", [] {});
        return;
    }
    offer(*item, userInitiated);
}

void Updater::offer(const UpdateItem& item, bool userInitiated) {
    phase_ = Phase::offered;
    std::weak_ptr<Updater> weak = weak_from_this();
    const std::uint64_t session = session_;
    driver_->showUpdateFound(item, {.userInitiated = userInitiated}, [weak, session, item](UpdateChoice choice) {
        auto self = weak.lock();
        // Either the session has ended or an earlier reply has moved it on, so a late or second
        // reply is ignored.
        if (!self || self->session_ != session || self->phase_ != Phase::offered) return;
        if (choice == UpdateChoice::skip) self->configuration_.defaults->setInteger(skippedBuildKey, item.buildVersion);
        if (choice != UpdateChoice::install || item.informationOnly) {
            self->finish();
            return;
        }
        self->download(item);
    });
    if (!item.releaseNotesURL) return;
    struct Notes {
        std::optional<foundation::Data> bytes;
        std::string error;
    };
    // Loaded while the offer is open. Accepting the offer keeps the session number, so notes that
    // arrive during the download still reach the driver; ending the session drops them.
    runOffMain(
        [url = *item.releaseNotesURL, stop = stopTransfers_] {
            Notes notes;
            try {
                notes.bytes = UpdateTransport::fetch(url, {.maxBytes = kMaxReleaseNotesSize, .totalTimeoutSeconds = 60}, stop);
            } catch (const TransferError& error) {
                notes.error = error.what();
            }
            return notes;
        },
        [](Updater& self, Notes notes) {
            if (notes.bytes) self.driver_->showUpdateReleaseNotes(*notes.bytes);
            else self.driver_->showUpdateReleaseNotesFailedToDownload(notes.error);
        });
}

void Updater::download(const UpdateItem& item) {
    phase_ = Phase::downloading;
    std::weak_ptr<Updater> weak = weak_from_this();
    driver_->showDownloadInitiated([weak] {
        if (auto self = weak.lock(); self && self->phase_ == Phase::downloading) self->finish();
    });
    driver_->showDownloadDidReceiveExpectedContentLength(item.length);
    if (item.length > configuration_.maxArchiveSize) {
        fail(UpdateError(UpdateError::Kind::downloadFailed, "The update archive is larger than an update may be"));
        return;
    }
    struct Outcome {
        std::uint64_t received = 0;
        std::optional<UpdateError> error;
    };
    runOffMain(
        [item, path = downloadPath(), staging = stagingPath(), key = configuration_.publicKey, stop = stopTransfers_] {
            Outcome outcome;
            try {
                // Capped at the declared length, so a longer body fails in the transfer and a
                // shorter one in the comparison after it: for 1000 declared, 1001 bytes and 999
                // both end as downloadFailed.
                outcome.received =
                    UpdateTransport::download(item.archiveURL, path, {.maxBytes = item.length, .totalTimeoutSeconds = 3600}, stop);
                if (outcome.received != item.length)
                    throw UpdateError(UpdateError::Kind::downloadFailed, "The update archive is shorter than its declared length");
                // The exact bytes on disk are what gets checked and then unpacked.
                const foundation::Data archive = foundation::fs::readFile(path, item.length);
                if (!UpdateSignature::verify(archive, item.signature, key))
                    throw UpdateError(UpdateError::Kind::signatureInvalid, "The update archive's signature does not verify");
                // unpack() expects an empty folder. This point is reached only after the signature
                // has verified, so tar never runs on an archive that failed it.
                removeQuietly(staging);
                foundation::fs::createDirectories(staging);
                UpdateArchive::unpack(path, staging);
            } catch (const TransferError& error) {
                outcome.error = UpdateError(UpdateError::Kind::downloadFailed, error.what());
            } catch (const foundation::FileError& error) {
                outcome.error = UpdateError(UpdateError::Kind::downloadFailed, error.what());
            } catch (const UpdateError& error) {
                outcome.error = error;
            }
            // The archive goes in both cases; the staging folder stays only on success, where
            // install() needs it.
            removeQuietly(path);
            if (outcome.error) removeQuietly(staging);
            return outcome;
        },
        [](Updater& self, Outcome outcome) {
            // Runs after the whole job, so the driver gets the byte count in one piece and
            // extraction goes straight to 1.0. The count is 0 when the transfer itself threw.
            if (outcome.received > 0) self.driver_->showDownloadDidReceiveData(outcome.received);
            if (!outcome.error) {
                self.driver_->showDownloadDidStartExtractingUpdate();
                self.driver_->showExtractionReceivedProgress(1.0);
            }
            self.unpacked(std::move(outcome.error));
        });
}

void Updater::unpacked(std::optional<UpdateError> error) {
    if (error) {
        fail(*error);
        return;
    }
    phase_ = Phase::ready;
    std::weak_ptr<Updater> weak = weak_from_this();
    const std::uint64_t session = session_;
    driver_->showReadyToInstallAndRelaunch([weak, session](UpdateChoice choice) {
        auto self = weak.lock();
        if (!self || self->session_ != session || self->phase_ != Phase::ready) return;
        if (choice == UpdateChoice::install) {
            self->install();
            return;
        }
        // Any answer but install discards the unpacked version; a later check has to download it
        // again.
        removeQuietly(self->stagingPath());
        self->finish();
    });
}

void Updater::install() {
    phase_ = Phase::installing;
    driver_->showInstallingUpdate(false, [] {});
    runOffMain(
        [staging = stagingPath(), installation = configuration_.installationFolder] {
            std::optional<UpdateError> error;
            try {
                UpdateInstallation::install(staging, installation);
            } catch (const UpdateError& failure) {
                error = failure;
            }
            // After a rename nothing is left here, after a copy the source remains, and after a
            // failure the staged version is given up.
            removeQuietly(staging);
            return error;
        },
        [](Updater& self, std::optional<UpdateError> error) {
            if (error) {
                self.fail(*error);
                return;
            }
            // Remembered past finish(), since the new version is started separately by
            // relaunchIfInstalled(); hence the driver is told false for `relaunched`.
            self.installed_ = true;
            self.finish();
            self.driver_->showUpdateInstalledAndRelaunched(false, [] {});
        });
}

void Updater::fail(const UpdateError& error) {
    // Ended first, so the driver already finds the updater idle and may ask for a new check from
    // within the call.
    finish();
    driver_->showUpdaterError(error, [] {});
}

void Updater::finish() {
    phase_ = Phase::idle;
    ++session_;
    // The old flag is raised and then replaced, not reset: a job still holding it must keep seeing
    // true, while the next session starts with false.
    stopTransfers_->store(true);
    stopTransfers_ = std::make_shared<std::atomic<bool>>(false);
}

void Updater::relaunchIfInstalled() {
    if (!installed_ || configuration_.relaunchExecutable.empty()) return;
    std::string program = configuration_.relaunchExecutable;
    char* argv[] = {program.data(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session, so it outlives us and our terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = -1;
    const int result = ::posix_spawn(&child, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn() returns the error number itself instead of setting errno.
    if (result != 0) foundation::log("updater: the new version could not be started: " + std::string(std::strerror(result)));
}

}  // namespace vintrel::system
