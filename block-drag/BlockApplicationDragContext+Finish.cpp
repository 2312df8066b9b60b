// The drag leaving the block for the pages and coming back, where a drop lands, the end of a
// drag and the overlay's transitions.
#include <set>

#include "block-drag/BlockApplicationDragContext.h"
#include "block-drag/BlockApplicationReorder.h"
#include "block-drag/BlockApplicationSlotView.h"
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationSelection.h"
#include "pager/IncomingDrops.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"
#include "store/ApplicationDragPayload.h"

namespace vintrel {

using graphics::Point;


// Switches all slots between a drag inside the block and one over the pages. Slots already in the
// right state are passed over, which saves registering and drawing them again.
void BlockApplicationDragContext::setExtracting(bool extracting) {
    if (isExtracting_.value() == extracting) return;
    isExtracting_.set(extracting);
    for (const auto& slot : slotViews()) {
        if (slot->isPageExtractionActive == extracting) continue;
        slot->isPageExtractionActive = extracting;
        slot->updateDragRegistration();
        slot->refreshAppearance();
    }
}

// Ties a running drag to the pager it has moved over. The pager is held weakly and remembered even
// without a retained source, so that finish() can tell it about the end.
void BlockApplicationDragContext::connect(const std::shared_ptr<ApplicationPagerView>& pager) {
    if (!isDragging_.value() || !pager) return;
    pagePager_ = pager;
    if (!retainedSource_) return;
    pager->applicationSelection().clear();
    pager->incomingDrops().setExpandedSource(retainedSource_);
    pager->updateEditingHover(std::nullopt, false, true);
}

std::shared_ptr<BlockApplicationSlotView> BlockApplicationDragContext::landingView(const GridPoint& requestedOrigin,
                                                                                   const ApplicationDragPayload& payload) {
    const auto slots = slotViews();
    const std::optional<PlacementID> payloadPlacement = payload.source ? payload.source->placementID() : std::nullopt;
    std::optional<GridPoint> landing;
    // The dragged application lands where the preview shows it. The test for a payload placement
    // comes first because two empty optionals compare equal, which would let a foreign payload
    // take this branch.
    if (isDragging_.value() && payloadPlacement && payloadPlacement == sourcePlacementID_ && previewTargetOrigin_) {
        landing = previewTargetOrigin_;
    } else {
        // A set, so an application shown by two slot views counts once. One that is dropped onto
        // its own block is taken off again: with three shown, itself among them, the count is 2.
        std::set<std::string> shown;
        for (const auto& slot : slots)
            if (slot->application()) shown.insert(slot->application()->id().uuidString());
        std::int64_t count = std::int64_t(shown.size());
        if (payloadPlacement && shown.contains(payloadPlacement->uuidString())) --count;
        landing = BlockApplicationReorder::originAt(BlockApplicationReorder::clampedIndex(requestedOrigin, count));
    }
    // Slots without a window are skipped. If no slot in a window has the landing origin, the
    // caller gets null.
    for (const auto& slot : slots)
        if (slot->window() && slot->origin == *landing) return slot;
    return nullptr;
}

// Ends the drag, settles the slots on the final arrangement and returns true when an accepted drop
// took the application out to the pages.
bool BlockApplicationDragContext::finish(ui::DragOperation operation) {
    const bool extracted = operation != ui::DragOperations::none && isExtracting_.value();
    // The pointer is emptied before the call, so a nested finish() would not notify the pager
    // twice.
    if (const auto pager = std::exchange(pagePager_, {}).lock())
        pager->incomingDrops().finishExpandedCellDrag(dashboardDropCommitted_);

    // This refers to one of two members and does not copy it, so neither may be cleared until the
    // slots have been filled.
    const std::vector<ResolvedBlockApplication>& arrangement =
        blockDropCommitted && previewApplications_ ? *previewApplications_ : originalApplications_;

    // Where each application other than the dragged one is seen now, on the screen.
    std::unordered_map<PlacementID, Point> seen;
    const auto slots = slotViews();
    for (const auto& slot : slots) {
        const auto window = slot->window();
        if (!slot->application() || slot->application()->id() == sourcePlacementID_ || !window) continue;
        if (slot->visibleRect().isEmpty() || !slot->isArtworkInOwnLayer()) continue;
        // Adds the offset shown at this moment. An artwork moved 100 points right of a centre at x
        // = 40 is recorded at 140. Screen coordinates let another slot view pick the position up.
        const auto shown = BlockApplicationSlotView::shownArtworkTransform(*slot->artworkLayer());
        const Point centre = slot->bounds().center();
        seen[slot->application()->id()] =
            window->convertPointToScreen(slot->convertPointTo({centre.x + shown.m41, centre.y + shown.m42}, nullptr));
    }

    isDragging_.set(false);
    {
        layers::ScopedTransaction transaction(true);
        for (const auto& slot : slots) {
            std::optional<ResolvedBlockApplication> shown;
            // A slot whose origin has no application in the arrangement is given an empty optional
            // and so becomes vacant.
            for (const auto& application : arrangement)
                if (application.placement.origin == slot->origin) {
                    shown = application;
                    break;
                }
            slot->setApplication(std::move(shown));
            slot->artworkLayer()->removeAnimation(kPreviewAnimationKey);
            slot->artworkLayer()->setTransform(graphics::Transform3D::identity());
            slot->isApplicationDragActive = false;
            slot->refreshAppearance();
            const auto window = slot->window();
            if (!slot->application() || !window) continue;
            const auto from = seen.find(slot->application()->id());
            // The dragged application was left out of the map, so it appears in place without
            // sliding.
            if (from == seen.end()) continue;
            const Point there = slot->convertPointFrom(window->convertPointFromScreen(from->second), nullptr);
            const Point centre = slot->bounds().center();
            // The offset from the new place back to the old one. An application last seen 120
            // points to the left starts at -120 and slides to 0; half a point or less is not
            // animated.
            const double dx = there.x - centre.x, dy = there.y - centre.y;
            if (std::hypot(dx, dy) > 0.5)
                slot->animatePreviewTransform(graphics::Transform3D::translation(dx, dy),
                                              graphics::Transform3D::identity());
        }
    }

    originalApplications_.clear();
    sourceOrigin_.reset();
    sourcePlacementID_.reset();
    previewTargetOrigin_.reset();
    previewHoverOrigin_.reset();
    previewApplications_.reset();
    sourceIsAutomatic_ = dashboardDropCommitted_ = blockDropCommitted = false;
    // After an extracted drop the dragged ID and the extracting state stay set, and the true
    // result tells the caller so.
    if (!extracted) draggedPlacementID_.set(std::nullopt);
    retainedSource_.reset();
    expandedContentCompletion = nullptr;
    previewRestorationUntil_ = 0;
    if (!extracted) setExtracting(false);
    sourceApplications_.set(nullptr);
    return extracted;
}

// Tells the context whether the expanded block can show the drag. Becoming ready brings the
// preview back only while the drag is still inside the block.
void BlockApplicationDragContext::setExpandedContentReady(bool ready) {
    expandedContentIsReady_ = ready;
    if (!ready) {
        // The shared transition captures the block without preview offsets.
        snapBack();
        return;
    }
    if (isDragging_.value() && !isExtracting_.value())
        updatePreviewVisuals(true);
    // The completion is taken out before it runs, so it runs once and may itself set a new one.
    if (auto completion = std::exchange(expandedContentCompletion, nullptr)) completion();
}

void BlockApplicationDragContext::endPresentation() {
    // A copy of the pointer, so the source stays alive here even if the drag ends and the member
    // is reset.
    if (const auto source = retainedSource_) {
        // A landing on the pages ends the drag itself.
        if (source->nativeDashboardLandingPending()) return;
        source->abandonPress();
    }
    // Checked after abandonPress(), in case that has already ended the drag. With no operation the
    // result is never an extraction, so the dragged ID and the extracting state are cleared too.
    if (isDragging_.value()) finish(ui::DragOperations::none);
}

}  // namespace vintrel
