#include "catalog/ApplicationCatalogWatcher.h"

#include <sys/stat.h>

#include "catalog/ApplicationCatalog.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/system/DesktopEntries.h"
#include "platform/system/FolderEvents.h"

namespace vintrel {

std::shared_ptr<ApplicationCatalogWatcher> ApplicationCatalogWatcher::create(std::optional<std::vector<std::string>> roots,
                                                                             OnChange onChange, Scan scan,
                                                                             BackgroundRunner background,
                                                                             std::optional<std::vector<std::string>> dataDirectories) {
    if (!scan) scan = [] { return ApplicationCatalog::installedApplicationDescriptors(); };
    if (!background) background = [](std::function<void()> task) { foundation::GlobalQueue::async(std::move(task)); };
    std::shared_ptr<ApplicationCatalogWatcher> watcher(
        new ApplicationCatalogWatcher(std::move(scan), std::move(onChange), std::move(background)));
    if (!dataDirectories && !roots) dataDirectories = system::DesktopEntries::dataDirectories();
    watcher->roots_ = roots ? *roots : ApplicationCatalog::defaultRoots();
    for (const auto& directory : dataDirectories.value_or(std::vector<std::string>{}))
        watcher->applicationFolders_.push_back(system::DesktopEntries::applicationsFolder(directory));
    watcher->updateWatch();
    return watcher;
}

namespace {
bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace

ApplicationCatalogWatcher::WatchPoints ApplicationCatalogWatcher::currentWatchPoints() const {
    WatchPoints points{roots_, {}};
    for (const auto& folder : applicationFolders_) {
        if (isFolder(folder)) {
            points.trees.push_back(folder);
            continue;
        }
        // New accounts lack ~/.local/share/applications: the first application installed
        // for the user creates it, and that must be noticed.
        std::string parent = folder;
        while (parent.size() > 1) {
            const auto slash = parent.find_last_of('/');
            parent.resize(slash == 0 ? 1 : slash);
            if (isFolder(parent)) {
                points.parents.push_back(parent);
                break;
            }
        }
    }
    return points;
}

void ApplicationCatalogWatcher::updateWatch() {
    WatchPoints points = currentWatchPoints();
    if (events_ && points == watching_) return;
    watching_ = std::move(points);
    events_.reset();
    if (watching_.trees.empty() && watching_.parents.empty()) return;
    std::weak_ptr<ApplicationCatalogWatcher> weak = weak_from_this();
    events_ = system::FolderEvents::create(
        watching_.trees, kEventLatency,
        [weak] {
            // Which files changed does not matter: any change leads to a full rescan.
            if (auto self = weak.lock()) {
                self->updateWatch();
                self->requestRefresh();
            }
        },
        watching_.parents);
}

ApplicationCatalogWatcher::ApplicationCatalogWatcher(Scan scan, OnChange onChange, BackgroundRunner background)
    : scan_(std::move(scan)), onChange_(std::move(onChange)), background_(std::move(background)) {}

ApplicationCatalogWatcher::~ApplicationCatalogWatcher() {
    if (pendingRefresh_ != 0) foundation::MainQueue::cancel(pendingRefresh_);
    events_.reset();
}

void ApplicationCatalogWatcher::requestRefresh() {
    if (pendingRefresh_ != 0) foundation::MainQueue::cancel(pendingRefresh_);
    const std::uint64_t generation = ++generation_;
    isRefreshing_ = true;
    std::weak_ptr<ApplicationCatalogWatcher> weak = weak_from_this();
    pendingRefresh_ = foundation::MainQueue::postAfter(kDebounce, [weak, generation] {
        if (auto self = weak.lock()) {
            self->pendingRefresh_ = 0;
            self->startScan(generation);
        }
    });
}

void ApplicationCatalogWatcher::startScan(std::uint64_t generation) {
    std::weak_ptr<ApplicationCatalogWatcher> weak = weak_from_this();
    background_([weak, scan = scan_, generation] {
        auto result = scan();
        if (weak.expired()) return;
        foundation::MainQueue::post([weak, generation, result = std::move(result)]() mutable {
            auto self = weak.lock();
            // A newer request is under way; its own scan will clear isRefreshing.
            if (!self || self->generation_ != generation) return;
            self->isRefreshing_ = false;
            if (self->onChange_) self->onChange_(std::move(result));
        });
    });
}

}  // namespace vintrel
