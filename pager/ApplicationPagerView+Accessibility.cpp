/*
 * Hands out the elements held by the accessibility part and carries out presses that name a page
 * and a placement instead of a point. Both presses go through the same checks, look the placement
 * up among that page's hit rectangles, then open a block or launch an application, and answer
 * whether they got that far.
 */
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/PagerAccessibility.h"

namespace vintrel {

std::vector<std::shared_ptr<ui::AccessibilityElement>> ApplicationPagerView::accessibilityElements() {
    return parts_->accessibility->pages();
}

std::shared_ptr<ui::AccessibilityElement> ApplicationPagerView::accessibilityElement(const PlacementID& placement) {
    return parts_->accessibility->placementElement(placement);
}

namespace {
// Among `hits`, the one of `placement`; null when the page has none.
const ApplicationPagerView::HitRect* hitOf(const std::vector<ApplicationPagerView::HitRect>& hits, const PlacementID& placement) {
    // The result points into the caller's vector, so it must not be kept across a change to the
    // hit rectangles.
    for (const auto& hit : hits)
        if (hit.placement.id == placement) return &hit;
    return nullptr;
}
}  // namespace

bool ApplicationPagerView::pressPlacement(std::int64_t pageIndex, const PlacementID& placement) {
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pageHitRects_.size())) return false;
    // Refused while editing, while an item is dragged or a drop settles, while a press could still
    // become a drag, and while the pages move.
    if (isEditing_ || hasActiveItemDrag() || parts_->itemDrag->candidate() || parts_->paging->isMoving()) return false;
    const HitRect* hit = hitOf(pageHitRects_[static_cast<std::size_t>(pageIndex)], placement);
    if (!hit) return false;
    if (hit->action.kind() == Action::Case::openBlock) {
        // A block opens from the page it is shown on.
        if (pageIndex != currentPage_ || !hit->action.blockID()) return false;
        parts_->blockOpening->open(*hit->action.blockID(), *hit);
        return true;
    }
    // A launch needs both a URL and the tile's layer, which is handed on with it.
    if (!hit->layer || !hit->action.url()) return false;
    launchApplication(*hit->action.url(), *hit->layer);
    return true;
}

bool ApplicationPagerView::pressBlockApplication(std::int64_t pageIndex, const PlacementID& block, const PlacementID& cell) {
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pageHitRects_.size())) return false;
    if (isEditing_ || hasActiveItemDrag() || parts_->itemDrag->candidate() || parts_->paging->isMoving()) return false;
    const HitRect* hit = hitOf(pageHitRects_[static_cast<std::size_t>(pageIndex)], block);
    if (!hit || !hit->blockApplicationsAreInteractive) return false;
    // A matching cell without a layer is passed over, so the press then ends in false.
    for (const auto& target : hit->blockApplicationTargets)
        if (target.application.id() == cell && target.layer) {
            launchApplication(target.application.resolved.application.url, *target.layer);
            return true;
        }
    return false;
}

}  // namespace vintrel
