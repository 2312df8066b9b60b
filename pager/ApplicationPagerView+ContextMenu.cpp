// The context menu: editing actions of the application or block under the pointer on a
// secondary click, or of the one the keyboard or a reader names, in browsing and in edit mode
// alike. A picked item only reports an action to the owner.
#include <algorithm>

#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/DashboardContextMenu.h"

namespace vintrel {

std::shared_ptr<ui::Menu> ApplicationPagerView::menuForEvent(const ui::Event& event) {
    const graphics::Point point = convertPointFrom(event.locationInWindow(), nullptr);
    const HitRect* hit = hitAt(point);
    if (!hit) return nullptr;
    const CompactBlockApplicationTarget* application = nullptr;
    if (hit->action.kind() == Action::Case::openBlock && hit->blockApplicationsAreInteractive)
        for (const auto& target : hit->blockApplicationTargets)
            if (applicationTargetContains(target, point)) {
                application = &target;
                break;
            }
    return contextMenu(*hit, application);
}

std::shared_ptr<ui::Menu> ApplicationPagerView::contextMenu(const HitRect& hit, const CompactBlockApplicationTarget* application) const {
    if (!owner_.onContextAction) return nullptr;
    if (hit.action.kind() == Action::Case::application)
        return DashboardContextMenu::application(*hit.action.applicationID(),
                                                 owner_.onRemove ? std::optional<PlacementID>(hit.placement.id) : std::nullopt,
                                                 std::nullopt, owner_.onContextAction);

    if (application) {
        std::optional<DashboardRemovalTarget> removal;
        if (owner_.onRemove)
            if (const auto* block = blockAt(currentPage_, hit.placement.id)) removal = block->removalTarget(application->application);
        std::optional<PlacementID> placement;
        std::optional<BlockID> automaticBlock;
        if (removal && removal->kind() == DashboardRemovalTarget::Case::applicationPlacement)
            placement = removal->placementID();
        else if (removal && removal->kind() == DashboardRemovalTarget::Case::automaticBlockApplication)
            automaticBlock = removal->blockID();
        return DashboardContextMenu::application(application->application.resolved.id, placement, automaticBlock,
                                                 owner_.onContextAction);
    }

    const BlockID& blockID = *hit.action.blockID();
    const auto& blocks = snapshot_->signature.document.blocks;
    const auto record = std::find_if(blocks.begin(), blocks.end(), [&](const BlockRecord& b) { return b.id == blockID; });
    const bool isSettings = record != blocks.end() && record->isSettings();
    return DashboardContextMenu::block(blockID, {hit.blockIsResizable, isSettings}, owner_.onContextAction);
}

bool ApplicationPagerView::showMenu(std::int64_t pageIndex, const PlacementID& placement, const std::optional<PlacementID>& cell) {
    // Menus belong to the page shown, and wait while the pages move or an item is held.
    if (pageIndex != currentPage_ || pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pageHitRects_.size())) return false;
    if (hasActiveItemDrag() || parts_->paging->isMoving()) return false;
    const auto& hits = pageHitRects_[static_cast<std::size_t>(pageIndex)];
    const auto hit = std::find_if(hits.begin(), hits.end(), [&](const HitRect& h) { return h.placement.id == placement; });
    if (hit == hits.end()) return false;
    const CompactBlockApplicationTarget* application = nullptr;
    if (cell) {
        if (!hit->blockApplicationsAreInteractive) return false;
        for (const auto& target : hit->blockApplicationTargets)
            if (target.application.id() == *cell) application = &target;
        if (!application) return false;
    }
    auto menu = contextMenu(*hit, application);
    if (!menu) return false;
    // At the tile, as a secondary click on its middle would show it, its first item the focus.
    const graphics::Rect at = application ? application->rect : hit->rect;
    menu->popUp({at.midX(), at.midY()}, sharedAs<ui::View>(), true);
    return true;
}

}  // namespace vintrel
