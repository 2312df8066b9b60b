// The in-grid drag from its start to its target: the preview lifted and moved with the pointer,
// the cell it would land on, the layout with the other items moved aside, the red outline of
// a refused target. Blocks on their glass are the drags built so far (the block palette's).
#include <algorithm>
#include <cmath>

#include "grid/GridLayoutEngine.h"
#include "pager/ApplicationPagerView.h"
#include "pager/BlockDrag.h"
#include "pager/DashboardRemovalButton.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {
constexpr double kPreviewDepth = 1000;
constexpr double kDropIndicatorDepth = 900;
constexpr double kEdgeIndicatorDepth = 800;
}  // namespace

void ApplicationPagerView::beginBlockDrag(std::unique_ptr<BlockDragCandidate> candidate) {
    if (!candidate || candidate->pageIndex < 0 || candidate->pageIndex >= static_cast<std::int64_t>(pageLayers_.size()))
        return;
    const HitRect& hit = candidate->hit;
    // Tiles and blocks pressed on the pages are lifted by the rest of the in-grid drag.
    if (!hit.glassView || !hit.glassView->layer() || !candidate->paletteBlock) return;

    selectedApplicationPlacementID_.reset();
    preferredApplicationColumn_.reset();
    updateApplicationSelectionLayer();
    // A palette block's preview stays among the pages, so only the indicators need a host:
    // the pager's own. Without a compositing manager the full-screen overlay panel would
    // paint opaque over the launcher.
    useLocalDragOverlay();
    dragOriginalPages_ = renderedDocument_ ? renderedDocument_->pages : snapshot_.signature.document.pages;

    auto state = std::make_unique<BlockDragState>();
    state->originalLayerFrame = hit.layer ? hit.layer->frame() : Rect();
    state->originalLayerSuperlayer = hit.layer ? hit.layer->superlayer() : nullptr;
    state->originalViewSuperview = hit.glassView->superview();
    state->originalViewFrame = hit.glassView->frame();
    {
        layers::ScopedTransaction transaction(true);
        glassPlacementMotions_.erase(hit.glassView.get());
        stopGlassAnimationTimerIfIdle();
        hit.glassView->layer()->setZPosition(kPreviewDepth);
        state->previewLayer = hit.glassView->layer();
        state->previewView = hit.glassView;
        state->usesSourceLayer = false;

        for (const auto& badge : removalControls(hit)) badge->setDragVisible(false, true, true);
        setResizeHandlesVisible(false, hit, true);

        dropIndicatorLayer_->removeFromSuperlayer();
        dropIndicatorLayer_->setZPosition(kDropIndicatorDepth);
        dropIndicatorLayer_->setCornerRadius(std::max(hit.layer ? hit.layer->cornerRadius() : 0.0, 12.0));
        dropIndicatorLayer_->setCornerCurve(graphics::CornerStyle::continuous);
        dropIndicatorLayer_->setBorderWidth(2);
        dropIndicatorLayer_->setOpacity(0);
        dragOverlayLayer_->addSublayer(dropIndicatorLayer_);

        edgeIndicatorLayer_->removeFromSuperlayer();
        edgeIndicatorLayer_->setZPosition(kEdgeIndicatorDepth);
        edgeIndicatorLayer_->setCornerRadius(18);
        edgeIndicatorLayer_->setCornerCurve(graphics::CornerStyle::continuous);
        edgeIndicatorLayer_->removeAllAnimations();
        edgeIndicatorLayer_->setOpacity(0);
        ++edgeIndicatorVisibilityGeneration_;
        dragOverlayLayer_->addSublayer(edgeIndicatorLayer_);

        state->originalFrame = hit.rect;
        state->targetPageIndex = candidate->pageIndex;
        state->targetOrigin = hit.placement.origin;
        latestDragPoint_ = candidate->startPoint;
        state->candidate = std::move(*candidate);
        blockDragState_ = std::move(state);
        dockDragTargetScale_ = 1;
        isEdgePagingArmed_ = true;
        activeDragEdge_.reset();
    }
    observeResignKey();
    if (auto w = window()) w->setCursor(ui::Cursor::arrow());
}

void ApplicationPagerView::updateBlockDrag(Point p) {
    latestDragPoint_ = p;
    if (!blockDragState_ || !gridGeometry_) return;
    BlockDragState& state = *blockDragState_;
    const std::vector<DashboardPage> pages = dragPreviewPages_ ? *dragPreviewPages_ : dragBaselinePages();
    if (state.targetPageIndex < 0 || state.targetPageIndex >= static_cast<std::int64_t>(pages.size())) return;
    const HitRect& hit = state.candidate.hit;
    const Point start = state.candidate.startPoint;
    const Rect dragged = state.originalFrame.offsetBy(p.x - start.x, p.y - start.y);
    if (state.previewView) {
        glassPlacementMotions_.erase(state.previewView.get());
        stopGlassAnimationTimerIfIdle();
    }
    placeDraggedPreview(p);

    if (!bounds().contains(p)) {
        if (dragPreviewPages_ || !dragAdditionalPageIDs_.empty()) {
            dragPreviewPages_.reset();
            applyDragLayout(dragBaselinePages(), false);
        }
        state.targetBlockID.reset();
        state.targetBlockInsertionIndex.reset();
        state.targetMergePlacementID.reset();
        state.isValid = false;
        layers::ScopedTransaction transaction(true);
        dropIndicatorLayer_->setOpacity(0);
        return;
    }

    // A block is placed by its top-left corner.
    const auto origin = gridGeometry_->nearestOrigin({dragged.minX(), dragged.maxY()}, hit.placement.span);
    if (!origin) return;
    const auto cell = gridGeometry_->frame(*origin, hit.placement.span);
    if (!cell) return;
    const PageID pageID = pages[static_cast<std::size_t>(state.targetPageIndex)].id;
    const bool valid = previewGridPlacement(hit.placement, pageID, *origin);
    // The preview layout may have changed the drag's state.
    if (!blockDragState_) return;
    blockDragState_->targetOrigin = *origin;
    blockDragState_->targetBlockID.reset();
    blockDragState_->targetMergePlacementID.reset();
    blockDragState_->targetBlockInsertionIndex.reset();
    blockDragState_->isValid = valid;
    const Rect outline = hit.blockTransitionRect.value_or(hit.rect);
    updateDropIndicator(outline.offsetBy(cell->minX() - hit.rect.minX(), cell->minY() - hit.rect.minY()),
                        hit.layer ? hit.layer->cornerRadius() : 12, valid);
}

void ApplicationPagerView::placeDraggedPreview(Point p) {
    if (!blockDragState_) return;
    const BlockDragState& state = *blockDragState_;
    const Point start = state.candidate.startPoint;
    const Rect dragged = state.originalFrame.offsetBy(p.x - start.x, p.y - start.y);
    layers::ScopedTransaction transaction(true);
    if (state.previewView) {
        // The view stays among the pages, which are translated while they turn.
        state.previewView->setFrame(dragged.offsetBy(-currentPagesTranslation(), 0));
    } else if (state.previewLayer) {
        state.previewLayer->setFrame(dragged);
    }
}

bool ApplicationPagerView::holdsPreviewThroughPageTurn() const {
    return isAnimatingPage_ && blockDragState_ && blockDragState_->previewView && latestDragPoint_;
}

bool ApplicationPagerView::previewGridPlacement(const GridPlacement& placement, const PageID& pageID,
                                                const GridPoint& origin) {
    const auto proposal = GridLayoutEngine{snapshot_.gridSize}.placing(placement, pageID, origin, dragBaselinePages());
    if (!proposal) {
        if (dragPreviewPages_ || !dragAdditionalPageIDs_.empty()) {
            dragPreviewPages_.reset();
            applyDragLayout(dragBaselinePages(), false);
        }
        return false;
    }
    const std::size_t n = dragOriginalPages_ ? dragOriginalPages_->size()
                          : renderedDocument_ ? renderedDocument_->pages.size()
                                              : snapshot_.signature.document.pages.size();
    dragAdditionalPageIDs_.clear();
    for (std::size_t i = n; i < proposal->size(); ++i) dragAdditionalPageIDs_.push_back((*proposal)[i].id);
    if (!(dragPreviewPages_ && *dragPreviewPages_ == *proposal)) {
        dragPreviewPages_ = *proposal;
        applyDragLayout(*proposal, false);
    }
    return true;
}

void ApplicationPagerView::restoreDragLayout(bool finishing) {
    if (finishing) pendingDragLayoutPages_.reset();
    if (dragPreviewPages_ || !dragAdditionalPageIDs_.empty()) {
        dragPreviewPages_.reset();
        if (finishing) dragAdditionalPageIDs_.clear();
        applyDragLayout(dragBaselinePages(), finishing);
    }
    if (finishing) dragOriginalPages_.reset();
}

void ApplicationPagerView::updateDropIndicator(const Rect& frame, double cornerRadius, bool isValid) {
    layers::ScopedTransaction transaction(true);
    dropIndicatorLayer_->setFrame(frame);
    dropIndicatorLayer_->setCornerRadius(cornerRadius);
    dropIndicatorLayer_->setOpacity(isValid ? 0 : 1);
    dropIndicatorLayer_->setBorderColor(graphics::Color::systemRed().withAlpha(0.9));
    dropIndicatorLayer_->setBackgroundColor(graphics::Color::systemRed().withAlpha(0.12));
}

}  // namespace vintrel
