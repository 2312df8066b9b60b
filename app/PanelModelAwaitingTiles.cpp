#include "app/PanelModelAwaitingTiles.h"

#include <mutex>

#include "catalog/ApplicationCatalog.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "shell/PanelModel.h"
#include "store/DashboardStore.h"

namespace vintrel {

namespace {

// Tiles finished off the main thread: one main-queue turn takes whatever finished since the
// last, so the store re-renders once per batch rather than once per tile.
struct FinishedTiles {
    std::mutex lock;
    std::vector<AppItem> items;
    bool flushPosted = false;
};

}  // namespace

std::shared_ptr<PanelModel> makePanelModelAwaitingTiles(PanelModelAwaitingTilesOptions options) {
    auto awaiting = ApplicationCatalog::itemsAwaitingTiles(options.descriptors, {}, {}, std::nullopt);
    auto store = DashboardStore::create(awaiting.items, std::move(options.persistence), std::move(options.loginItemService));
    store->setUsageEventLogger(std::move(options.usageEventLogger));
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
            // Rendering every tile at start leaves its scratch memory freed but held, on each
            // worker's heap as well, where no frame will reuse it: after the last batch (posted
            // before this) it goes back to the system.
            foundation::MainQueue::post([] { ui::Application::shared().releaseUnusedMemory(); });
        });
    }
    return std::make_shared<PanelModel>(std::move(store));
}

}  // namespace vintrel
