// The secondary click's menu: editing actions of the application or block under the pointer,
// in browsing and in edit mode alike. A picked item only reports an action to the owner.
#include <algorithm>

#include "pager/ApplicationPagerView.h"
#include "pager/DashboardContextMenu.h"

namespace vintrel {

std::shared_ptr<ui::Menu> ApplicationPagerView::menuForEvent(const ui::Event& event) {
    if (!onContextAction_ || currentPage_ < 0 || currentPage_ >= static_cast<std::int64_t>(pageHitRects_.size()))
        return nullptr;
    const graphics::Point point = convertPointFrom(event.locationInWindow(), nullptr);
    const auto& page = pageHitRects_[static_cast<std::size_t>(currentPage_)];
    const auto hit = std::find_if(page.begin(), page.end(), [&](const HitRect& h) { return h.rect.contains(point); });
    if (hit == page.end()) return nullptr;

    if (hit->action.kind() == Action::Case::application)
        return DashboardContextMenu::application(*hit->action.applicationID(),
                                                 onRemove_ ? std::optional<PlacementID>(hit->placement.id) : std::nullopt,
                                                 std::nullopt, onContextAction_);

    const BlockID& blockID = *hit->action.blockID();
    if (hit->blockApplicationsAreInteractive)
        for (const auto& target : hit->blockApplicationTargets) {
            const bool inside = target.rect.contains(point) ||
                                (target.transitionNameTarget && target.transitionNameTarget->rect.contains(point));
            if (!inside) continue;
            std::optional<DashboardRemovalTarget> removal;
            if (onRemove_ && static_cast<std::size_t>(currentPage_) < snapshot_.pages.size())
                for (const auto& item : snapshot_.pages[static_cast<std::size_t>(currentPage_)].items)
                    if (item.placement.id == hit->placement.id) {
                        if (const auto* block = item.content.blockValue()) removal = block->removalTarget(target.application);
                        break;
                    }
            std::optional<PlacementID> placement;
            std::optional<BlockID> automaticBlock;
            if (removal && removal->kind() == DashboardRemovalTarget::Case::applicationPlacement)
                placement = removal->placementID();
            else if (removal && removal->kind() == DashboardRemovalTarget::Case::automaticBlockApplication)
                automaticBlock = removal->blockID();
            return DashboardContextMenu::application(target.application.resolved.id, placement, automaticBlock,
                                                     onContextAction_);
        }

    const auto& blocks = snapshot_.signature.document.blocks;
    const auto record = std::find_if(blocks.begin(), blocks.end(), [&](const BlockRecord& b) { return b.id == blockID; });
    const bool isSettings = record != blocks.end() && record->isSettings();
    return DashboardContextMenu::block(blockID, {hit->blockIsResizable, isSettings}, onContextAction_);
}

}  // namespace vintrel
