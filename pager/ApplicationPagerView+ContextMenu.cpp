// The secondary click's menu: editing actions of the application or block under the pointer,
// in browsing and in edit mode alike. A picked item only reports an action to the owner.
#include <algorithm>

#include "pager/ApplicationPagerView.h"
#include "pager/DashboardContextMenu.h"

namespace vintrel {

std::shared_ptr<ui::Menu> ApplicationPagerView::menuForEvent(const ui::Event& event) {
    if (!owner_.onContextAction) return nullptr;
    const graphics::Point point = convertPointFrom(event.locationInWindow(), nullptr);
    const HitRect* hit = hitAt(point);
    if (!hit) return nullptr;

    if (hit->action.kind() == Action::Case::application)
        return DashboardContextMenu::application(*hit->action.applicationID(),
                                                 owner_.onRemove ? std::optional<PlacementID>(hit->placement.id) : std::nullopt,
                                                 std::nullopt, owner_.onContextAction);

    const BlockID& blockID = *hit->action.blockID();
    if (hit->blockApplicationsAreInteractive)
        for (const auto& target : hit->blockApplicationTargets) {
            if (!applicationTargetContains(target, point)) continue;
            std::optional<DashboardRemovalTarget> removal;
            if (owner_.onRemove)
                if (const auto* block = blockAt(currentPage_, hit->placement.id))
                    removal = block->removalTarget(target.application);
            std::optional<PlacementID> placement;
            std::optional<BlockID> automaticBlock;
            if (removal && removal->kind() == DashboardRemovalTarget::Case::applicationPlacement)
                placement = removal->placementID();
            else if (removal && removal->kind() == DashboardRemovalTarget::Case::automaticBlockApplication)
                automaticBlock = removal->blockID();
            return DashboardContextMenu::application(target.application.resolved.id, placement, automaticBlock,
                                                     owner_.onContextAction);
        }

    const auto& blocks = snapshot_->signature.document.blocks;
    const auto record = std::find_if(blocks.begin(), blocks.end(), [&](const BlockRecord& b) { return b.id == blockID; });
    const bool isSettings = record != blocks.end() && record->isSettings();
    return DashboardContextMenu::block(blockID, {hit->blockIsResizable, isSettings}, owner_.onContextAction);
}

}  // namespace vintrel
