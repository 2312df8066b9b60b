#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/ApplicationCatalogDescriptor.h"
#include "catalog/IconThemeChanges.h"
#include "platform/foundation/MainQueue.h"
#include "platform/system/FolderEvents.h"

namespace vintrel {

// Watches the application folders and hands a fresh scan to its owner after changes: bursts
// of changes cost one scan (notices are coalesced for 0.25 s and every request restarts a
// 0.45 s wait), the scan runs off the main thread, and a result that a newer request has
// overtaken is dropped by comparing a generation counter, never applied out of order.
// It watches the icon theme folders of the same data directories too: packages bring their
// icons with their entries, often a moment after them. A changed icon file makes the icon
// look-up read the themes afresh and is reported on the next scan delivered, as
// `iconChanged` on the applications whose entries name that icon.
// Main thread only, except the scan. Background work holds the watcher weakly, so releasing
// it means no further result is delivered.
class ApplicationCatalogWatcher : public std::enable_shared_from_this<ApplicationCatalogWatcher> {
public:
    using Scan = std::function<std::vector<ApplicationCatalogDescriptor>()>;  // must be thread-safe
    using OnChange = std::function<void(std::vector<ApplicationCatalogDescriptor>)>;
    // Runs a task away from the main thread.
    using BackgroundRunner = std::function<void(std::function<void()>)>;

    static constexpr double kEventLatency = 0.25;
    static constexpr double kDebounce = 0.45;

    // `roots`: the bundle folders to watch (default: ApplicationCatalog::defaultRoots()); those
    // that do not exist are not watched, and with none left only requestRefresh() leads to
    // scans. `dataDirectories`: whose applications/ folders to watch as well (default: the
    // desktop's data directories when `roots` is absent too, else none); a missing one is
    // awaited through its nearest existing parent; so are the icon theme folders the look-up
    // reads for them (WorkspaceIcons::iconThemeFolders). `scan` defaults to
    // ApplicationCatalog::installedApplicationDescriptors(); `background` to the global queue.
    static std::shared_ptr<ApplicationCatalogWatcher> create(std::optional<std::vector<std::string>> roots,
                                                             OnChange onChange, Scan scan = {},
                                                             BackgroundRunner background = {},
                                                             std::optional<std::vector<std::string>> dataDirectories = {});
    ~ApplicationCatalogWatcher();
    ApplicationCatalogWatcher(const ApplicationCatalogWatcher&) = delete;
    ApplicationCatalogWatcher& operator=(const ApplicationCatalogWatcher&) = delete;

    // Schedules a scan 0.45 s from now, replacing one that is waiting; a scan already running
    // will have its result dropped.
    void requestRefresh();
    // True from a request until the result of the latest request is delivered.
    bool isRefreshing() const { return isRefreshing_; }
    // Number of requests so far.
    std::uint64_t generation() const { return generation_; }
    // True when folder changes reach the watcher (some watched folder exists).
    bool isWatching() const { return events_ != nullptr; }
    // The folder watch, for tests that feed it changes; null when nothing is watched.
    const std::shared_ptr<system::FolderEvents>& folderEvents() const { return events_; }

    // The icon theme folders whose changes reach the tiles.
    const std::vector<std::string>& iconThemeFolders() const { return iconThemeFolders_; }

private:
    // The folders watched whole and the parents that await a missing applications or icon
    // theme folder.
    struct WatchPoints {
        std::vector<std::string> trees;
        std::vector<std::string> parents;
        friend bool operator==(const WatchPoints&, const WatchPoints&) = default;
    };

    ApplicationCatalogWatcher(Scan scan, OnChange onChange, BackgroundRunner background);
    void startScan(std::uint64_t generation);
    WatchPoints currentWatchPoints() const;
    // Watches the current watch points anew when they changed (a folder awaited appeared);
    // true when it did.
    bool updateWatch();
    void foldersChanged(const system::FolderEvents::Changes& changes);

    std::vector<std::string> roots_;
    std::vector<std::string> applicationFolders_;
    std::vector<std::string> iconThemeFolders_;
    // Icons changed since the last scan delivered.
    IconThemeChanges changedIcons_;
    WatchPoints watching_;
    std::shared_ptr<system::FolderEvents> events_;
    foundation::MainQueue::Token pendingRefresh_ = 0;
    std::uint64_t generation_ = 0;
    bool isRefreshing_ = false;
    Scan scan_;
    OnChange onChange_;
    BackgroundRunner background_;
};

}  // namespace vintrel
