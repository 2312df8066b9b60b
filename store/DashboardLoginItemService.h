#pragma once
#include <functional>
#include <memory>

namespace vintrel {

namespace system {
class LoginItemService;
}

// The launch-at-login switch the store works through: two function values, so tests can
// hand in their own.
struct DashboardLoginItemService {
    // Whether the launcher is registered to start at login.
    std::function<bool()> isEnabled;
    // Registers or unregisters; throws the system's error (system::LoginItemError) on failure.
    std::function<void(bool)> setEnabled;

    // The service over the launcher's own login item (its autostart entry).
    static DashboardLoginItemService system();
    // The service over any login item. A registration waiting for approval counts as on.
    static DashboardLoginItemService over(std::shared_ptr<system::LoginItemService> item);
};

}  // namespace vintrel
