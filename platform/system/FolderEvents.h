#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vintrel::system {

// Change notices for whole folder trees, the stand-in for the platform's file-system event
// stream: every folder below each root is watched (inotify), folders that appear later join
// as they appear, and links below a root are never followed. Bursts are coalesced: the handler runs on the
// main queue once `latency` seconds after the first change it reports, however many changes
// came in between, and is told the paths that changed meanwhile.
//
// A reference type: create() starts watching, destruction stops it, and no handler runs
// after the object is gone.
class FolderEvents : public std::enable_shared_from_this<FolderEvents> {
public:
    // One path that changed: created, written, removed, moved in or out, or its attributes.
    struct ChangedPath {
        std::string path;
        bool isFolder = false;
        friend bool operator==(const ChangedPath&, const ChangedPath&) = default;
    };
    // What changed since the handler last ran.
    struct Changes {
        // Each path once, in the order first noticed; a watched folder that itself went away
        // is reported by its own path. A change of a folder's attributes alone is not listed.
        std::vector<ChangedPath> paths;
        // False when the system dropped notices, or more paths changed than kMaximumPaths:
        // then anything below the roots may have changed.
        bool isComplete = true;
    };
    using Handler = std::function<void(const Changes&)>;

    // The most paths one delivery lists; more make it incomplete.
    static constexpr std::size_t kMaximumPaths = 4096;

    // Watches the given roots; roots that do not exist (or are no folders) are left out.
    // `shallowRoots` are watched for entries appearing in them only, never below (how a folder
    // that does not exist yet is awaited through its parent). Returns nullptr when none is left or
    // the system refuses to watch (the reason is logged).
    static std::shared_ptr<FolderEvents> create(const std::vector<std::string>& roots, double latency, Handler handler,
                                                const std::vector<std::string>& shallowRoots = {});
    ~FolderEvents();
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    // The roots being watched, in the order given.
    const std::vector<std::string>& roots() const { return roots_; }
    // How many folders are watched at the moment (roots and everything below them).
    std::size_t watchedFolderCount() const;

    // Main thread. Reads every change the system has queued so far, watches new folders and
    // schedules the handler. A background thread asks for this whenever changes arrive; tests
    // call it directly to take in their own changes deterministically.
    void processPendingEvents();

private:
    FolderEvents(int fd, int wakeFd, std::vector<std::string> roots, std::vector<std::string> shallowRoots,
                 double latency, Handler handler);
    void watchTree(const std::string& folder, bool isRoot);
    void watchShallow(const std::string& folder);
    void unwatchTree(const std::string& folder);
    void readAvailableLocked();
    void startListening();
    void deliver();
    void noteChange(std::string path, bool isFolder);

    int fd_;
    int wakeFd_;  // an eventfd that ends the listening thread
    std::vector<std::string> roots_;
    std::vector<std::string> shallowRoots_;
    std::unordered_map<int, bool> shallow_;  // watch descriptors of shallow roots; main thread
    double latency_;
    Handler handler_;
    std::unordered_map<int, std::string> folders_;  // watch descriptor → folder path; main thread
    bool deliveryScheduled_ = false;
    Changes changes_;                            // since the last delivery; main thread
    std::unordered_set<std::string> changedPaths_;  // the paths in changes_
    bool loggedLimit_ = false;
    std::mutex pendingMutex_;
    std::vector<char> pending_;  // raw inotify records read but not yet processed
    std::atomic<bool> processRequested_{false};
    std::thread listener_;
};

}  // namespace vintrel::system
