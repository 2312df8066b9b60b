#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/Identifier.h"
#include "pager/DashboardContextAction.h"
#include "platform/ui/Menu.h"

namespace vintrel::DashboardContextMenu {

using ActionHandler = std::function<void(const DashboardContextAction&)>;

// An item that reports `action` when picked, with the symbol's context-menu image and no key
// equivalent.
ui::MenuItem item(const std::string& title, std::string_view symbol, std::function<void()> handler);

// "Rename", one "Hide" (for the removable placement, else for the application of the
// automatic block, else none), a separator, "Delete Application".
std::shared_ptr<ui::Menu> application(const ApplicationID& applicationID,
                                      const std::optional<PlacementID>& removablePlacementID,
                                      const std::optional<BlockID>& automaticBlockID, ActionHandler onAction);

// "Rename", "Resize" (resizable blocks), "Settings", a separator, "Delete Block"; the settings
// block gets "Delete Block" alone.
struct BlockTraits {
    bool isResizable = false;
    bool isSettings = false;
};
std::shared_ptr<ui::Menu> block(const BlockID& blockID, BlockTraits traits, ActionHandler onAction);

}  // namespace vintrel::DashboardContextMenu
