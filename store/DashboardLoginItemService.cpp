/*
 * Adapts a login item to a pair of function values. Both closures share ownership of the item, so
 * it lives as long as either function or a copy of it does.
 */
#include "store/DashboardLoginItemService.h"

#include "platform/system/LoginItem.h"

namespace vintrel {

DashboardLoginItemService DashboardLoginItemService::system() {
    return over(std::make_shared<system::LoginItem>());
}

DashboardLoginItemService DashboardLoginItemService::over(std::shared_ptr<system::LoginItemService> item) {
    DashboardLoginItemService service;
    service.isEnabled = [item] {
        // Asks the item on every call, so nothing is cached here.
        const auto status = item->status();
        return status == system::LoginItemStatus::enabled || status == system::LoginItemStatus::requiresApproval;
    };
    service.setEnabled = [item](bool enabled) {
        if (enabled) item->registerLoginItem();
        else item->unregisterLoginItem();
    };
    return service;
}

}  // namespace vintrel
