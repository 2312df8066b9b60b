/*
 * Turns folder events into application scans whose results are delivered on the main thread.
 * foldersChanged() sorts changed paths into applications and icons and calls requestRefresh(),
 * which waits out the debounce before startScan() runs the scan in the background and posts its
 * result back. generation_ ties these steps together: a result is delivered only while its number
 * is still the latest. changedIcons_ gathers icon changes across requests until a delivery marks
 * the descriptors they affect. updateWatch() runs at creation and again on each notice, so the
 * watch follows folders that appear or vanish.
 */
#include "catalog/ApplicationCatalogWatcher.h"

#include <algorithm>

#include "catalog/ApplicationCatalog.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/system/DesktopEntries.h"
#include "platform/system/FolderEvents.h"
#include "platform/system/WorkspaceIcons.h"

namespace vintrel {

std::shared_ptr<ApplicationCatalogWatcher> ApplicationCatalogWatcher::create(std::optional<std::vector<std::string>> roots,
                                                                             OnChange onChange, Scan scan,
                                                                             BackgroundRunner background,
                                                                             std::optional<std::vector<std::string>> dataDirectories) {
    if (!scan) scan = [] { return ApplicationCatalog::installedApplicationDescriptors(); };
    if (!background) background = [](std::function<void()> task) { foundation::GlobalQueue::async(std::move(task)); };
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<ApplicationCatalogWatcher> watcher(
        new ApplicationCatalogWatcher(std::move(scan), std::move(onChange), std::move(background)));
    if (!dataDirectories && !roots) dataDirectories = system::DesktopEntries::dataDirectories();
    watcher->roots_ = roots ? *roots : ApplicationCatalog::defaultRoots();
    const auto directories = dataDirectories.value_or(std::vector<std::string>{});
    for (const auto& directory : directories)
        watcher->applicationFolders_.push_back(system::DesktopEntries::applicationsFolder(directory));
    if (!directories.empty()) watcher->iconThemeFolders_ = system::WorkspaceIcons::iconThemeFolders(directories);
    // Comes last: it reads the folder lists filled above, and weak_from_this() yields an empty
    // pointer until a shared_ptr owns the watcher. No scan is requested here.
    watcher->updateWatch();
    return watcher;
}

namespace {

bool isAtOrBelowAny(const std::string& path, const std::vector<std::string>& folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const std::string& folder) { return foundation::fs::isAtOrBelow(path, folder); });
}
}  // namespace

ApplicationCatalogWatcher::WatchPoints ApplicationCatalogWatcher::currentWatchPoints() const {
    // Roots are listed whether or not they exist, so one appearing later does not alter the watch
    // points.
    WatchPoints points{roots_, {}};
    for (const auto* folders : {&applicationFolders_, &iconThemeFolders_}) {
        for (const auto& folder : *folders) {
            if (foundation::fs::isDirectory(folder)) {
                points.trees.push_back(folder);
                continue;
            }
            // New accounts lack ~/.local/share/applications (and icons, and ~/.icons): the
            // first application installed for the user creates it, and that must be noticed.
            std::string parent = folder;
            // Climbs one component at a time: with only /home/u present,
            // /home/u/.local/share/applications is awaited through /home/u. Once .local appears,
            // the next call stops there instead, and so on down to the folder itself.
            while (parent.size() > 1) {
                const auto slash = parent.find_last_of('/');
                parent.resize(slash == 0 ? 1 : slash);
                if (foundation::fs::isDirectory(parent)) {
                    // Missing folders can share a parent, as applications and icons in one data
                    // directory do; it is listed once.
                    if (std::find(points.parents.begin(), points.parents.end(), parent) == points.parents.end())
                        points.parents.push_back(parent);
                    break;
                }
            }
        }
    }
    return points;
}

bool ApplicationCatalogWatcher::updateWatch() {
    WatchPoints points = currentWatchPoints();
    // Without a live watch, equal points are not enough to stop here, so the watch is tried again.
    if (events_ && points == watching_) return false;
    watching_ = std::move(points);
    events_.reset();
    if (watching_.trees.empty() && watching_.parents.empty()) return true;
    std::weak_ptr<ApplicationCatalogWatcher> weak = weak_from_this();
    events_ = system::FolderEvents::create(
        watching_.trees, kEventLatency,
        [weak](const system::FolderEvents::Changes& changes) {
            // The watcher owns the watch, so a strong capture would form a cycle and keep both
            // alive.
            if (auto self = weak.lock()) self->foldersChanged(changes);
        },
        watching_.parents);
    return true;
}

void ApplicationCatalogWatcher::foldersChanged(const system::FolderEvents::Changes& changes) {
    // A moved watch counts as an application change: an awaited folder may already hold entries
    // that the new watch never saw arrive.
    const bool watchMoved = updateWatch();
    bool applications = watchMoved || !changes.isComplete;
    bool icons = !changes.isComplete;
    for (const auto& changed : changes.paths) {
        // The icon folders first: a data directory's icons/ is no application's.
        if (isAtOrBelowAny(changed.path, iconThemeFolders_))
            icons = true;
        else if (isAtOrBelowAny(changed.path, roots_) || isAtOrBelowAny(changed.path, applicationFolders_))
            applications = true;
        // Anything else is a sibling in a parent awaiting a folder: only its appearance counts.
    }
    if (icons) {
        system::WorkspaceIcons::reloadIconThemes();
        changedIcons_.add(changes, iconThemeFolders_);
    }
    // Which applications changed does not matter: a rescan finds out. Icons matter to the
    // tiles that show them, which the next delivered scan names.
    if (applications || !changedIcons_.isEmpty()) requestRefresh();
}

ApplicationCatalogWatcher::ApplicationCatalogWatcher(Scan scan, OnChange onChange, BackgroundRunner background)
    : scan_(std::move(scan)), onChange_(std::move(onChange)), background_(std::move(background)) {}

ApplicationCatalogWatcher::~ApplicationCatalogWatcher() {
    if (pendingRefresh_ != 0) foundation::MainQueue::cancel(pendingRefresh_);
    events_.reset();
}

void ApplicationCatalogWatcher::requestRefresh() {
    if (pendingRefresh_ != 0) foundation::MainQueue::cancel(pendingRefresh_);
    // Raised at the request, not at the scan's start, so a scan already running is outdated at
    // once. Requests at 0 s and 0.3 s lead to one scan, at 0.75 s.
    const std::uint64_t generation = ++generation_;
    isRefreshing_ = true;
    std::weak_ptr<ApplicationCatalogWatcher> weak = weak_from_this();
    pendingRefresh_ = foundation::MainQueue::postAfter(kDebounce, [weak, generation] {
        if (auto self = weak.lock()) {
            // The token is spent once the task runs; zero keeps later code from cancelling it.
            self->pendingRefresh_ = 0;
            self->startScan(generation);
        }
    });
}

void ApplicationCatalogWatcher::startScan(std::uint64_t generation) {
    std::weak_ptr<ApplicationCatalogWatcher> weak = weak_from_this();
    background_([weak, scan = scan_, generation] {
        auto result = scan();
        // Only tests for expiry: a lock here could make this thread the last owner and run the
        // destructor off the main thread.
        if (weak.expired()) return;
        foundation::MainQueue::post([weak, generation, result = std::move(result)]() mutable {
            auto self = weak.lock();
            // A newer request is under way; its own scan will clear isRefreshing.
            if (!self || self->generation_ != generation) return;
            self->isRefreshing_ = false;
            // The look-up was reloaded as the icons changed, so tiles made from here on show
            // them; an icon changing after this delivery asks for a scan of its own.
            if (!self->changedIcons_.isEmpty()) {
                for (auto& descriptor : result)
                    if (descriptor.entryIcon && self->changedIcons_.affects(*descriptor.entryIcon))
                        descriptor.iconChanged = true;
                // Emptied only on delivery, so changes noted before a dropped result are still
                // reported by the next one.
                self->changedIcons_ = IconThemeChanges();
            }
            // Runs last, so a requestRefresh() made inside the callback keeps its isRefreshing_
            // and starts with no old icon changes.
            if (self->onChange_) self->onChange_(std::move(result));
        });
    });
}

}  // namespace vintrel
