/*
 * Builds a new tray menu on each call, moving each action into its item. Without configured
 * updates the check item is left out and its action is discarded; the other items keep their
 * order.
 */
#include "app/DashboardMenuContent.h"

#include "platform/ui/Menu.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel::DashboardMenuContent {

std::shared_ptr<ui::Menu> make(bool updatesConfigured, Actions actions) {
    auto menu = ui::Menu::create(L10n::tr("Vintrel"));
    menu->addItem(ui::MenuItem::item(L10n::tr("Toggle Panel"), std::move(actions.onToggle)));
    menu->addItem(ui::MenuItem::item(L10n::tr("Settings"), std::move(actions.onOpenSettings)));
    if (updatesConfigured)
        menu->addItem(ui::MenuItem::item(L10n::tr("Check for Updates"), std::move(actions.onCheckForUpdates)));
    menu->addItem(ui::MenuItem::separatorItem());
    menu->addItem(ui::MenuItem::item(L10n::tr("Quit"), std::move(actions.onQuit)));
    return menu;
}

}  // namespace vintrel::DashboardMenuContent
