// A drag that stays inside the opened block: its start, the pointer's moves and the preview
// of the order the block would take.
#include <cassert>

#include "block-drag/BlockApplicationDragContext.h"
#include "block-drag/BlockApplicationReorder.h"
#include "block-drag/BlockApplicationSlotView.h"
#include "pager/ApplicationPagerView.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/IncomingDrops.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;

// A null source or an empty cell returns before anything changes, so a drag already running keeps
// its state. Otherwise the whole state of the previous drag is overwritten here, and the cells are
// marked after that, once the new source and order are in place.
void BlockApplicationDragContext::begin(const std::shared_ptr<BlockApplicationSlotView>& source,
                                        const std::vector<ResolvedBlockApplication>& applications) {
    assert(foundation::MainQueue::isMainThread());
    if (!source || !source->application()) return;
    // A hand-over the pages still show from the previous drag ends first.
    if (const auto pager = std::exchange(pagePager_, {}).lock()) pager->incomingDrops().finishExpandedCellDrag(false);

    isDragging_.set(true);
    retainedSource_ = source;
    const PlacementID placement = source->application()->id();
    draggedPlacementID_.set(placement);
    // This copy is the fixed base of the drag: updatePreview computes a new order from it and not
    // from the last preview, so crossing many cells does not add up, and restorePreview goes back
    // to it.
    originalApplications_ = applications;
    sourceOrigin_ = source->origin;
    sourcePlacementID_ = placement;
    sourceIsAutomatic_ = source->isAutomatic();
    // The hover starts on the source's own cell, so updatePreview ignores the pointer until it
    // reaches another one.
    previewTargetOrigin_ = previewHoverOrigin_ = source->origin;
    previewApplications_ = applications;
    dashboardDropCommitted_ = blockDropCommitted = false;
    previewRestorationUntil_ = 0;
    sourceApplications_.set(std::make_shared<const std::vector<ResolvedBlockApplication>>(applications));
    // Cells already marked are skipped. One that mounts later in the drag gets the same flag and
    // badge state from registerSlot.
    for (const auto& slot : slotViews()) {
        if (slot->isApplicationDragActive) continue;
        slot->isApplicationDragActive = true;
        if (const auto& badge = slot->removalButton()) badge->setDragVisible(false, false, true);
    }
    setExtracting(false);
    // Without a window or a pager the drag still reorders the block; pagePager() then stays null,
    // and the hand-over methods do nothing or answer false.
    if (const auto window = source->window())
        if (const auto pager = ApplicationPagerView::dashboardPager(window->contentView())) connect(pager);
}

// Moves are ignored once the application is extracting, so a pointer that merely comes back over
// the block does not resume the reordering here; returnToBlock has to clear that state first. A
// source that is still settling also ignores them.
void BlockApplicationDragContext::moved(Point screenPoint) {
    if (!isDragging_.value() || blockDropCommitted || isExtracting_.value()) return;
    if (retainedSource_ && retainedSource_->isSettling()) return;
    const auto boundary = boundaryView();
    const auto window = boundary ? boundary->window() : nullptr;
    if (!window) return;
    const Point local = boundary->convertPointFrom(window->convertPointFromScreen(screenPoint), nullptr);
    if (boundary->bounds().contains(local)) {
        // Over a gap between cells the preview stays as it was.
        if (const auto slot = target(screenPoint)) updatePreview(slot->origin, true);
        return;
    }
    // Putting the hover back on the source matters for a later return: the cell last hovered then
    // counts as new, where updatePreview would otherwise skip it as unchanged.
    restorePreview(true);
    setExtracting(true);
}

std::shared_ptr<BlockApplicationSlotView> BlockApplicationDragContext::target(Point screenPoint) {
    for (const auto& slot : slotViews()) {
        const auto window = slot->window();
        if (!window) continue;
        const graphics::Rect visible = slot->visibleRect();
        if (visible.isEmpty()) continue;
        const Point local = slot->convertPointFrom(window->convertPointFromScreen(screenPoint), nullptr);
        // Both tests are needed: a cell half scrolled out still has its full bounds, but it may be
        // hit just in the part that shows. If cells overlap, the one registered first wins.
        if (slot->bounds().contains(local) && visible.contains(local)) return slot;
    }
    return nullptr;
}

// An automatic block keeps its order, and a dragged application missing from the original list
// leaves the last preview standing.
void BlockApplicationDragContext::updatePreview(const GridPoint& origin, bool animated) {
    if (sourceIsAutomatic_ || !sourcePlacementID_ || previewHoverOrigin_ == origin) return;
    auto preview = BlockApplicationReorder::preview(originalApplications_, *sourcePlacementID_, origin);
    if (!preview) return;
    // The hover is the cell under the pointer, the target is where the application really lands.
    // With five applications in rows of four, hovering row 1, column 3 gives reading index 7,
    // which is clamped to 4, so the target is row 1, column 0.
    previewHoverOrigin_ = origin;
    previewTargetOrigin_ = preview->draggedOrigin;
    previewApplications_ = std::move(preview->applications);
    // The order is recorded before this test, so a pass of updatePreviewVisuals made once the
    // content is ready can still show it.
    if (!expandedContentIsReady_) return;
    updatePreviewVisuals(animated);
}

void BlockApplicationDragContext::updatePreviewVisuals(bool animated) {
    const auto slots = slotViews();
    for (const auto& slot : slots) updatePreviewVisual(*slot, animated, slots);
}

// The offset starts at zero and stays so unless a destination is found, so this call also sends a
// cell home. Dragging the first of three applications to the third cell moves the second and third
// one cell back each, while the source cell stays put.
void BlockApplicationDragContext::updatePreviewVisual(BlockApplicationSlotView& slot, bool animated,
                                                      const std::vector<std::shared_ptr<BlockApplicationSlotView>>& slots) {
    graphics::Size offset;
    const auto& application = slot.application();
    const bool rests = !isDragging_.value() || isExtracting_.value() || !application ||
                       application->id() == sourcePlacementID_ || !previewApplications_;
    if (!rests) {
        const auto& list = *previewApplications_;
        const auto previewed = std::find_if(list.begin(), list.end(), [&](const ResolvedBlockApplication& entry) {
            return entry.id() == application->id();
        });
        const auto window = slot.window();
        if (previewed != list.end() && previewed->placement.origin != slot.origin && window) {
            // The destination must be a mounted cell of the same window, since the distance is
            // measured between real views; without one the artwork stays at home until a later
            // pass.
            for (const auto& other : slots) {
                if (other->window() != window || other->origin != previewed->placement.origin) continue;
                // Taking the other cell's centre into this cell's coordinates makes the difference
                // a plain translation: a centre at x = -70 against this cell's own 50 gives an
                // offset of -120.
                const Point there = slot.convertPointFrom(other->bounds().center(), other.get());
                const Point here = slot.bounds().center();
                offset = {there.x - here.x, there.y - here.y};
                break;
            }
        }
    }
    slot.setPreviewOffset(offset, animated);
}

// An attached slide counts as displaced even if the transform already reads as identity. The
// source cell is left out because the preview does not slide it.
bool BlockApplicationDragContext::isSlotDisplaced(const BlockApplicationSlotView& slot) const {
    if (!slot.isArtworkInOwnLayer()) return false;
    if (slot.application() && slot.application()->id() == sourcePlacementID_) return false;
    const auto& artwork = *slot.artworkLayer();
    return !BlockApplicationSlotView::shownArtworkTransform(artwork).isIdentity() ||
           artwork.animation(kPreviewAnimationKey) != nullptr;
}

// The deadline is worked out before the order is reset, while the cells still stand where the
// preview put them.
void BlockApplicationDragContext::restorePreview(bool animated) {
    if (animated && expandedContentIsReady_) {
        for (const auto& slot : slotViews()) {
            if (!isSlotDisplaced(*slot)) continue;
            // One displaced cell is enough to set the deadline, and the maximum keeps a second
            // restoration from shortening it: at an uptime of 50.0 it becomes 50.2.
            previewRestorationUntil_ = std::max(previewRestorationUntil_,
                                                foundation::Clock::shared()->uptime() + kPreviewRestorationTime);
            break;
        }
    }
    // With the hover already on the source there is no order to undo. Content that is not ready
    // may still carry an older slide, because updatePreview skips the visuals then, so the artwork
    // is reset directly.
    if (previewHoverOrigin_ == sourceOrigin_) {
        if (!expandedContentIsReady_) snapBack();
        return;
    }
    previewHoverOrigin_ = previewTargetOrigin_ = sourceOrigin_;
    previewApplications_ = originalApplications_;
    if (!expandedContentIsReady_) {
        snapBack();
        return;
    }
    updatePreviewVisuals(animated);
}

// Clears both the slide and the transform, without animation, for the time the real content is not
// ready. Cells whose artwork has no layer of its own have nothing to reset.
void BlockApplicationDragContext::snapBack() {
    layers::ScopedTransaction transaction(true);
    for (const auto& slot : slotViews()) {
        if (!slot->isArtworkInOwnLayer()) continue;
        slot->artworkLayer()->removeAnimation(kPreviewAnimationKey);
        slot->artworkLayer()->setTransform(graphics::Transform3D::identity());
    }
}

}  // namespace vintrel
