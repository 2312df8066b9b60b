/*
 * Builds the context menus for an application and for a block. Both builders follow one path: a
 * DashboardContextAction is made for each entry, bound together with the caller's handler into a
 * closure, and attached to a menu item by item(). Picking an entry therefore runs the handler with
 * a ready-made action; nothing is changed here. The entries offered depend only on the arguments
 * at the time of the call.
 */
#include "pager/DashboardContextMenu.h"

#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel::DashboardContextMenu {

ui::MenuItem item(const std::string& title, std::string_view symbol, std::function<void()> handler) {
    const auto image = DashboardDesignSystem::Icon::nativeImage(symbol, DashboardDesignSystem::Icon::Role::contextMenu);
    // A symbol that yields no image gets an empty Image, so the item is still created with its
    // title.
    return ui::MenuItem::item(title, std::move(handler), image.value_or(graphics::Image()));
}

std::shared_ptr<ui::Menu> application(const ApplicationID& applicationID,
                                      const std::optional<PlacementID>& removablePlacementID,
                                      const std::optional<BlockID>& automaticBlockID, ActionHandler onAction) {
    auto menu = ui::Menu::create();
    // Works in two stages: report(action) returns a closure holding its own copies of the handler
    // and the action. The item may be picked long after this function has returned, when its
    // reference parameters may be gone. An empty handler leaves the item in place but makes
    // picking it do nothing.
    auto report = [onAction](DashboardContextAction action) {
        return [onAction, action] {
            if (onAction) onAction(action);
        };
    };
    menu->addItem(item(L10n::tr("Rename"), "square.and.pencil", report(DashboardContextAction::renameApplication(applicationID))));
    if (removablePlacementID)
        menu->addItem(item(L10n::tr("Hide"), "eye.slash", report(DashboardContextAction::hideApplication(*removablePlacementID))));
    else if (automaticBlockID)
        menu->addItem(item(L10n::tr("Hide"), "eye.slash",
                           report(DashboardContextAction::hideAutomaticBlockApplication(*automaticBlockID, applicationID))));
    menu->addItem(ui::MenuItem::separatorItem());
    menu->addItem(item(L10n::tr("Delete Application"), "trash", report(DashboardContextAction::deleteApplication(applicationID))));
    return menu;
}

std::shared_ptr<ui::Menu> block(const BlockID& blockID, BlockTraits traits, ActionHandler onAction) {
    auto menu = ui::Menu::create();
    auto report = [onAction](DashboardContextAction action) {
        return [onAction, action] {
            if (onAction) onAction(action);
        };
    };
    if (!traits.isSettings)
        menu->addItem(item(L10n::tr("Rename"), "square.and.pencil", report(DashboardContextAction::renameBlock(blockID))));
    // Tested independently of isSettings, so a menu with "Delete Block" alone needs isSettings
    // true and isResizable false.
    if (traits.isResizable)
        menu->addItem(item(L10n::tr("Resize"), "arrow.up.left.and.arrow.down.right",
                           report(DashboardContextAction::resizeBlock(blockID))));
    if (!traits.isSettings) {
        menu->addItem(item(L10n::tr("Settings"), "gearshape", report(DashboardContextAction::settingsBlock(blockID))));
        // Added inside the condition so that a lone "Delete Block" has no separator above it.
        menu->addItem(ui::MenuItem::separatorItem());
    }
    menu->addItem(item(L10n::tr("Delete Block"), "trash", report(DashboardContextAction::deleteBlock(blockID))));
    return menu;
}

}  // namespace vintrel::DashboardContextMenu
