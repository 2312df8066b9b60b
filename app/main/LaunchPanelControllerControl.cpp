#include "LaunchPanelControllerControl.h"

#include <mutex>
#include <vector>

#include "app/VintrelAnalytics.h"
#include "catalog/ApplicationCatalog.h"
#include "document/DashboardPersistence.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/MainQueue.h"
#include "shell/LaunchPanelController.h"
#include "shell/PanelModel.h"

namespace vintrel {

namespace {

class LaunchPanelControllerControl final : public LauncherControl {
public:
    explicit LaunchPanelControllerControl(std::shared_ptr<LaunchPanelController> controller)
        : controller_(std::move(controller)) {}

    PanelModel& model() override { return controller_->model(); }
    void toggle() override { controller_->toggle(); }
    void openSettings() override { controller_->openSettings(); }
    void enableLoginAtFirstLaunchIfNeeded() override { controller_->enableLoginAtFirstLaunchIfNeeded(); }
    void startSystemGestureMonitoring() override { controller_->startSystemGestureMonitoring(); }
    bool isWindowVisible() const override { return controller_->isWindowVisible(); }
    void stopSpring() override { controller_->stopSpring(); }
    void dropActionAfterDismiss() override { controller_->dropActionAfterDismiss(); }
    void animate(double target, double velocity, std::function<void()> completion) override {
        controller_->animate(target, velocity, std::move(completion));
    }
    void completeDismissal() override { controller_->completeDismissal(); }

private:
    std::shared_ptr<LaunchPanelController> controller_;
};

// Finished tiles gathered off the main thread and handed to the store in batches: one
// main-queue turn takes whatever finished since the last one.
struct FinishedTiles {
    std::mutex lock;
    std::vector<AppItem> items;
    bool flushPosted = false;
};

// The store over placeholder tiles, and the rendering of the real ones started.
std::shared_ptr<PanelModel> makeModelAwaitingTiles() {
    auto awaiting = ApplicationCatalog::itemsAwaitingTiles(ApplicationCatalog::installedApplicationDescriptors(), {}, {},
                                                           std::nullopt);
    auto store = DashboardStore::create(awaiting.items, DashboardPersistence::applicationSupport(),
                                        DashboardLoginItemService::system());
    store->setUsageEventLogger([](std::string_view name) { VintrelAnalytics::log(name); });
    if (!awaiting.pending.empty()) {
        std::weak_ptr<DashboardStore> weakStore = store;
        foundation::GlobalQueue::async([awaiting = std::move(awaiting), weakStore] {
            auto finished = std::make_shared<FinishedTiles>();
            ApplicationCatalog::renderPendingTiles(awaiting, foundation::Date::now(), [finished, weakStore](std::size_t, AppItem item) {
                std::lock_guard guard(finished->lock);
                finished->items.push_back(std::move(item));
                if (finished->flushPosted) return;
                finished->flushPosted = true;
                foundation::MainQueue::post([finished, weakStore] {
                    std::vector<AppItem> items;
                    {
                        std::lock_guard guard(finished->lock);
                        items.swap(finished->items);
                        finished->flushPosted = false;
                    }
                    if (auto store = weakStore.lock()) store->receiveRenderedTiles(items);
                });
            });
        });
    }
    return std::make_shared<PanelModel>(std::move(store));
}

}  // namespace

std::shared_ptr<LauncherControl> makeLaunchPanelControllerControl() {
    auto collaborators = LaunchPanelController::Collaborators::system(makeModelAwaitingTiles());
    collaborators.logEvent = [](std::string_view name) { VintrelAnalytics::log(name); };
    return std::make_shared<LaunchPanelControllerControl>(LaunchPanelController::create(std::move(collaborators)));
}

}  // namespace vintrel
