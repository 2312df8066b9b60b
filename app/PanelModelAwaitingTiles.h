#pragma once
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "catalog/ApplicationCatalogDescriptor.h"
#include "document/DashboardPersistence.h"
#include "store/DashboardLoginItemService.h"

namespace vintrel {

class PanelModel;

// The launcher's model before its tiles exist, so the grid can appear at once: the store gets
// every application of `descriptors` with the placeholder tile, and the real tiles are rendered
// on worker threads and handed to the store on the main queue in batches as they finish (late
// ones are dropped once the store is gone). The store's usage events go to `usageEventLogger`.
struct PanelModelAwaitingTilesOptions {
    std::vector<ApplicationCatalogDescriptor> descriptors;
    DashboardPersistence persistence;
    DashboardLoginItemService loginItemService;
    std::function<void(std::string_view eventName)> usageEventLogger;
};
std::shared_ptr<PanelModel> makePanelModelAwaitingTiles(PanelModelAwaitingTilesOptions options);

}  // namespace vintrel
