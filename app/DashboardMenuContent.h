#pragma once
#include <functional>
#include <memory>

namespace vintrel {

namespace ui {
class Menu;
}

// The tray menu: "Toggle Panel", "Settings", "Check for Updates" (only when updates are
// configured), a divider and "Quit", titled in the current language. A pure function of the
// language and the configuration, so a language change simply builds it again.
namespace DashboardMenuContent {

struct Actions {
    std::function<void()> onToggle;
    std::function<void()> onOpenSettings;
    std::function<void()> onCheckForUpdates;
    std::function<void()> onQuit;
};

std::shared_ptr<ui::Menu> make(bool updatesConfigured, Actions actions);

}  // namespace DashboardMenuContent
}  // namespace vintrel
