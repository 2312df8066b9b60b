#pragma once
#include <memory>
#include <optional>

#include "app/AppDelegate.h"
#include "platform/graphics/Image.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel {

namespace ui {
class StatusItem;
}

// The program: its tray item ("Vintrel", image "MenuBarIcon") with the menu, and the delegate
// that runs the start-up. The menu is built before the start-up (its actions do nothing until
// the launcher exists) and again at each change of language. Main thread only.
class VintrelApp {
public:
    VintrelApp(AppDelegate::Services services, std::shared_ptr<ui::StatusItem> statusItem);
    ~VintrelApp();
    VintrelApp(const VintrelApp&) = delete;
    VintrelApp& operator=(const VintrelApp&) = delete;

    // The tray image drawn for the program: a small monochrome grid of tiles.
    static graphics::Image menuBarIcon();

    const std::shared_ptr<AppDelegate>& delegate() const { return delegate_; }
    const std::shared_ptr<ui::StatusItem>& statusItem() const { return statusItem_; }

private:
    void rebuildMenu();

    std::shared_ptr<AppDelegate> delegate_;
    std::shared_ptr<ui::StatusItem> statusItem_;
    std::optional<DashboardLocalization::ObserverToken> languageObserver_;
};

}  // namespace vintrel
