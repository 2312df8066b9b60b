// The in-grid drag from its start to its target: the preview lifted and moved with the pointer,
// the cell it would land on, the layout with the other items moved aside (for a block at
// once, for an application once it rests), the red outline of a refused target.
#include <algorithm>
#include <cmath>

#include "document/BlockKinds.h"
#include "pager/ApplicationPagerView.h"
#include "pager/BlockDrag.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/DragPreviewArtwork.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"
#include "shell/LaunchPanel.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {
constexpr double kDropIndicatorDepth = 900;
constexpr double kEdgeIndicatorDepth = 800;

bool isCopy(const std::optional<ApplicationDragPayload>& payload) {
    if (!payload || !payload->source) return false;
    const auto kind = payload->source->kind();
    return kind == ApplicationDragSource::Case::automaticBlock || kind == ApplicationDragSource::Case::search;
}
}  // namespace

void ApplicationPagerView::beginBlockDrag(std::unique_ptr<BlockDragCandidate> candidate) {
    if (!candidate || candidate->pageIndex < 0 || candidate->pageIndex >= static_cast<std::int64_t>(pageLayers_.size()))
        return;
    const HitRect& hit = candidate->hit;
    const auto payload = candidate->applicationPayload();
    const bool onGlass = hit.glassView && hit.glassView->layer();
    // Nothing to lift, nothing to drag.
    if (!onGlass && !hit.layer) return;

    // A Dock kept up after an earlier drop into it goes down now.
    if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(window())) panel->cancelDockDropHold();
    clearApplicationSelection();
    // In-grid previews stay in the pager's own overlay and a block's glass among the pages,
    // in both modes: without a compositing manager the clear full-screen overlay panel
    // paints black, and a glass on it would blur nothing.
    dragOverlays_->useLocal();
    dragLayout_->begin(rendered_.document ? rendered_.document->pages : snapshot_.signature.document.pages);

    auto state = std::make_unique<BlockDragState>();
    state->originalLayerFrame = hit.layer ? hit.layer->frame() : Rect();
    state->originalLayerSuperlayer = hit.layer ? hit.layer->superlayer() : nullptr;
    if (hit.glassView) {
        state->originalViewSuperview = hit.glassView->superview();
        state->originalViewFrame = hit.glassView->frame();
    }
    {
        layers::ScopedTransaction transaction(true);
        if (onGlass) {
            // The glass stays among the pages, above the other blocks.
            glassMotions_->stop(hit.glassView.get());
            hit.glassView->layer()->setZPosition(DragPreviewArtwork::kPreviewDepth);
            state->previewLayer = hit.glassView->layer();
            state->previewView = hit.glassView;
        } else if (isCopy(payload)) {
            // A copy leaves its source in place. Picked out of a block it is drawn from its
            // artwork, whose icon and caption cast the shadow together.
            if (candidate->artwork) {
                state->previewLayer = candidate->artwork->makeLayer(hit.rect, displayScale());
                state->previewLayer->setZPosition(DragPreviewArtwork::kPreviewDepth);
            } else {
                state->previewLayer = makeDragPreviewLayer(*hit.layer, hit.rect);
            }
            dragOverlays_->layer()->addSublayer(state->previewLayer);
            DragPreviewArtwork::animatePickupShadow(*state->previewLayer, 0);
        } else if (!payload) {
            // A block drawn without glass: a picture of it moves, the block waits hidden.
            state->previewLayer = makeDragPreviewLayer(*hit.layer, hit.rect);
            dragOverlays_->layer()->addSublayer(state->previewLayer);
            setDraggedSourceVisible(false, hit);
        } else {
            // The tile's own layer is lifted, its shadow rising from what it shows.
            const auto& layer = hit.layer;
            const double shadow = layer->presentationProperties().shadowOpacity;
            layer->removeAnimation("placementMove");
            layer->removeFromSuperlayer();
            layer->setFrame(hit.rect);
            layer->setZPosition(DragPreviewArtwork::kLiftedTileDepth);
            layer->setOpacity(1);
            dragOverlays_->layer()->addSublayer(layer);
            DragPreviewArtwork::animatePickupShadow(*layer, shadow);
            state->previewLayer = layer;
            state->usesSourceLayer = true;
        }

        for (const auto& badge : editMode_->removalControls(hit)) badge->setDragVisible(false, true, true);
        if (hit.removalButton) hit.removalButton->setDragVisible(false, true, true);
        editMode_->setResizeHandlesVisible(false, hit, true);

        dragOverlays_->mountIndicators({.dropDepth = kDropIndicatorDepth,
                             .dropCornerRadius = std::max(hit.layer ? hit.layer->cornerRadius() : 0.0, 12.0),
                             .edgeDepth = kEdgeIndicatorDepth});

        state->originalFrame = hit.rect;
        state->targetPageIndex = candidate->pageIndex;
        state->targetOrigin = hit.placement.origin;
        latestDragPoint_ = candidate->startPoint;
        state->candidate = std::move(*candidate);
        blockDragState_ = std::move(state);
        // Moved out of a manual block, the application leaves a gap the block closes at
        // once; out of an automatic block it is a copy and the block stays as it is.
        const auto& started = blockDragState_->candidate;
        if (started.sourceBlockID && payload &&
            (!payload->source || payload->source->kind() == ApplicationDragSource::Case::placement))
            dropPreviews_->previewExtraction(*started.sourceBlockID, started.hit.placement.id);
        outgoing_->measureDockTargetScale(blockDragState_->candidate);
        paging_->armEdgePaging();
    }
    observeResignKey();
    if (auto w = window()) w->setCursor(ui::Cursor::arrow());
}

void ApplicationPagerView::updateBlockDrag(Point p) {
    latestDragPoint_ = p;
    if (!blockDragState_ || !gridGeometry_) return;
    BlockDragState& state = *blockDragState_;
    const std::vector<DashboardPage> pages = dragLayout_->shownPages();
    if (state.targetPageIndex < 0 || state.targetPageIndex >= static_cast<std::int64_t>(pages.size())) return;
    const HitRect& hit = state.candidate.hit;
    const bool isApplication = state.candidate.applicationPayload().has_value();
    const Point start = state.candidate.startPoint;
    const Rect dragged = state.originalFrame.offsetBy(p.x - start.x, p.y - start.y);
    const Point draggedCenter{dragged.midX() + state.candidate.dragCenterOffset.x,
                              dragged.midY() + state.candidate.dragCenterOffset.y};
    if (state.candidate.sourceBlockID && !state.hasExitedSourceBlock) {
        const auto& hits = pageHitRects_;
        const auto pageIndex = static_cast<std::size_t>(state.candidate.pageIndex);
        if (pageIndex < hits.size())
            for (const auto& record : hits[pageIndex])
                if (record.action.kind() == Action::Case::openBlock && record.action.blockID() == state.candidate.sourceBlockID) {
                    if (state.targetPageIndex != state.candidate.pageIndex || !record.rect.contains(draggedCenter))
                        state.hasExitedSourceBlock = true;
                    break;
                }
    }
    if (state.previewView) glassMotions_->stop(state.previewView.get());
    placeDraggedPreview(p);

    if (!bounds().contains(p)) {
        applicationMerge_->clearPreview(false);
        dropPreviews_->restoreInsertion(false, false);
        dragLayout_->cancelPendingDisplacement();
        dragLayout_->dropShown();
        state.targetBlockID.reset();
        state.targetBlockInsertionIndex.reset();
        state.targetMergePlacementID.reset();
        state.isValid = false;
        layers::ScopedTransaction transaction(true);
        dragOverlays_->hideDropIndicator();
        return;
    }

    // A block is placed by its top-left corner, an application by an item-sized box around
    // its centre (a tile picked out of a block is smaller than a cell).
    Point anchor{dragged.minX(), dragged.maxY()};
    if (isApplication) {
        const graphics::Size item = gridGeometry_->itemSize;
        anchor = {draggedCenter.x - item.width / 2, draggedCenter.y + item.height / 2};
    }
    const auto proposed = gridGeometry_->nearestOrigin(anchor, hit.placement.span);
    if (!proposed) return;
    const auto cell = gridGeometry_->frame(*proposed, hit.placement.span);
    if (!cell) return;
    if (isApplication && targetBlockOrMerge(p, draggedCenter, *proposed, *cell)) return;
    applicationMerge_->clearPreview(false);
    dropPreviews_->restoreInsertion(false, false);

    const PageID pageID = pages[static_cast<std::size_t>(state.targetPageIndex)].id;
    GridPoint origin = *proposed;
    bool valid = false;
    if (isApplication) {
        origin = dragLayout_->heldTargetOrigin(*proposed, pageID, hit.placement.id, draggedCenter, *gridGeometry_);
        valid = dragLayout_->scheduleDisplacement(hit.placement, pageID, origin, draggedCenter);
    } else {
        valid = dragLayout_->preview(hit.placement, pageID, origin);
    }
    // The preview layout may have ended the drag.
    if (!blockDragState_) return;
    blockDragState_->targetOrigin = origin;
    blockDragState_->targetBlockID.reset();
    blockDragState_->targetMergePlacementID.reset();
    blockDragState_->targetBlockInsertionIndex.reset();
    blockDragState_->isValid = valid;
    if (isApplication) {
        dragOverlays_->updateDropIndicator(gridGeometry_->frame(origin, hit.placement.span).value_or(*cell), 12, valid);
    } else {
        const Rect outline = hit.blockTransitionRect.value_or(hit.rect);
        dragOverlays_->updateDropIndicator(outline.offsetBy(cell->minX() - hit.rect.minX(), cell->minY() - hit.rect.minY()),
                            hit.layer ? hit.layer->cornerRadius() : 12, valid);
    }
}

bool ApplicationPagerView::targetBlockOrMerge(Point p, Point draggedCenter, const GridPoint& proposed, const Rect& cell) {
    BlockDragState& state = *blockDragState_;
    const HitRect& hit = state.candidate.hit;
    const auto payload = state.candidate.applicationPayload();
    if (!payload) return false;
    if (const auto block = dropTargets_->block(state.targetPageIndex, p, draggedCenter, proposed)) {
        applicationMerge_->clearPreview(false);
        dragLayout_->cancelPendingDisplacement();
        dragLayout_->dropShown();
        if (!blockDragState_) return true;
        const bool takes = block->action.blockID() && dropTargets_->takesApplications(*block->action.blockID());
        BlockDragState& current = *blockDragState_;
        current.targetBlockID = takes ? block->action.blockID() : std::nullopt;
        current.targetMergePlacementID.reset();
        current.targetBlockInsertionIndex =
            takes ? dropTargets_->insertionIndex(*block, *payload, p, draggedCenter) : std::nullopt;
        current.isValid = takes;
        if (takes) {
            // Over its own block the glass swells only once the application has left it and come back.
            const bool ownBlock = current.candidate.sourceBlockID == block->action.blockID();
            const bool returned = current.hasExitedSourceBlock && block->rect.contains(draggedCenter);
            dropPreviews_->previewInsertion(*block, {*payload, hit.placement.id, current.targetBlockInsertionIndex,
                                                  !ownBlock || returned});
        } else {
            dropPreviews_->restoreInsertion(false, false);
        }
        dragOverlays_->updateDropIndicator(block->blockTransitionRect.value_or(block->rect),
                            block->layer ? block->layer->cornerRadius() : 12, takes);
        return true;
    }
    if (const auto merge = dropTargets_->merge(state.targetPageIndex, draggedCenter, hit.placement.id)) {
        dropPreviews_->restoreInsertion(false, false);
        dragLayout_->cancelPendingDisplacement();
        applicationMerge_->showPreview(*merge, state.targetPageIndex);
        state.targetOrigin = merge->placement.origin;
        state.targetMergePlacementID = merge->placement.id;
        state.targetBlockID.reset();
        state.targetBlockInsertionIndex.reset();
        state.isValid = true;
        dragOverlays_->updateDropIndicator(cell, 12, true);
        return true;
    }
    return false;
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
    } else if (state.previewLayer && state.candidate.applicationPayload()) {
        // Bounds and position, so that a scale on the preview stays in effect.
        state.previewLayer->setBounds({0, 0, dragged.width(), dragged.height()});
        state.previewLayer->setPosition({dragged.midX(), dragged.midY()});
    } else if (state.previewLayer) {
        state.previewLayer->setFrame(dragged);
    }
}

bool ApplicationPagerView::holdsPreviewThroughPageTurn() const {
    return paging_->isAnimatingPage() && blockDragState_ && blockDragState_->previewView && latestDragPoint_;
}

}  // namespace vintrel
