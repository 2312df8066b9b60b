#include "catalog/ApplicationCatalogWatcher.h"

#include "catalog/ApplicationCatalog.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/system/FolderEvents.h"

namespace vintrel {

std::shared_ptr<ApplicationCatalogWatcher> ApplicationCatalogWatcher::create(std::optional<std::vector<std::string>> roots,
                                                                             OnChange onChange, Scan scan,
                                                                             BackgroundRunner background) {
    if (!scan) scan = [] { return ApplicationCatalog::installedApplicationDescriptors(); };
    if (!background) background = [](std::function<void()> task) { foundation::GlobalQueue::async(std::move(task)); };
    std::shared_ptr<ApplicationCatalogWatcher> watcher(
        new ApplicationCatalogWatcher(std::move(scan), std::move(onChange), std::move(background)));
    const std::vector<std::string> folders = roots ? *roots : ApplicationCatalog::defaultRoots();
    if (!folders.empty()) {
        std::weak_ptr<ApplicationCatalogWatcher> weak = watcher;
        watcher->events_ = system::FolderEvents::create(folders, kEventLatency, [weak] {
            // Which files changed does not matter: any change leads to a full rescan.
            if (auto self = weak.lock()) self->requestRefresh();
        });
    }
    return watcher;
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
