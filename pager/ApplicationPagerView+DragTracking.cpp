// The in-grid drag from its start to its target: the preview lifted and moved with the pointer,
// the cell it would land on, the layout with the other items moved aside (for a block at
// once, for an application once it rests), the red outline of a refused target.
#include <algorithm>
#include <cmath>

#include "document/BlockKinds.h"
#include "grid/GridLayoutEngine.h"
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
    dragOriginalPages_ = renderedDocument_ ? renderedDocument_->pages : snapshot_.signature.document.pages;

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
            glassMotions_->stopFramesIfIdle();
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
        dockDragTargetScale_ = payload ? dockTargetScale(blockDragState_->candidate) : 1;
        paging_->armEdgePaging();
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
    if (state.previewView) {
        glassMotions_->stop(state.previewView.get());
        glassMotions_->stopFramesIfIdle();
    }
    placeDraggedPreview(p);

    if (!bounds().contains(p)) {
        applicationMerge_->clearPreview(false);
        dropPreviews_->restoreInsertion(false, false);
        cancelPendingGridDisplacement();
        if (dragPreviewPages_ || !dragAdditionalPageIDs_.empty()) {
            dragPreviewPages_.reset();
            applyDragLayout(dragBaselinePages(), false);
        }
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
        origin = heldGridTargetOrigin(*proposed, pageID, hit.placement.id, draggedCenter, *gridGeometry_);
        valid = scheduleGridDisplacement(hit.placement, pageID, origin, draggedCenter);
    } else {
        valid = previewGridPlacement(hit.placement, pageID, origin);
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
    if (const auto block = applicationBlockDropTarget(state.targetPageIndex, p, draggedCenter, proposed)) {
        applicationMerge_->clearPreview(false);
        cancelPendingGridDisplacement();
        if (dragPreviewPages_ || !dragAdditionalPageIDs_.empty()) {
            dragPreviewPages_.reset();
            applyDragLayout(dragBaselinePages(), false);
        }
        if (!blockDragState_) return true;
        // Only a manual block that is not the settings block takes an application.
        const auto& blocks = snapshot_.signature.document.blocks;
        const auto record = std::find_if(blocks.begin(), blocks.end(),
                                         [&](const BlockRecord& r) { return r.id == block->action.blockID(); });
        const bool takes = record != blocks.end() && record->content.source.kind == BlockSourceDescriptor::manual().kind &&
                           record->kind != BlockKinds::settings;
        BlockDragState& current = *blockDragState_;
        current.targetBlockID = takes ? block->action.blockID() : std::nullopt;
        current.targetMergePlacementID.reset();
        current.targetBlockInsertionIndex =
            takes ? compactBlockInsertionIndex(*block, *payload, p, draggedCenter) : std::nullopt;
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
    if (const auto merge = applicationMergeTarget(state.targetPageIndex, draggedCenter, hit.placement.id)) {
        dropPreviews_->restoreInsertion(false, false);
        cancelPendingGridDisplacement();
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

bool ApplicationPagerView::previewGridPlacement(const GridPlacement& placement, const PageID& pageID,
                                                const GridPoint& origin) {
    const auto proposal = GridLayoutEngine{snapshot_.gridSize}.placing(placement, pageID, origin, dragBaselinePages());
    if (!proposal) {
        cancelPendingGridDisplacement();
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

GridPoint ApplicationPagerView::heldGridTargetOrigin(const GridPoint& proposed, const PageID& pageID,
                                                     const PlacementID& dragging, Point draggedCenter,
                                                     const GridGeometry& geometry) const {
    const std::vector<DashboardPage> pages = dragPreviewPages_ ? *dragPreviewPages_ : dragBaselinePages();
    const auto page = std::find_if(pages.begin(), pages.end(), [&](const DashboardPage& p) { return p.id == pageID; });
    if (page == pages.end()) return proposed;
    const auto& placements = page->placements;
    const auto neighbour = std::find_if(placements.begin(), placements.end(), [&](const GridPlacement& p) {
        return p.id != dragging && p.origin == proposed;
    });
    if (neighbour == placements.end() || neighbour->item.isBlock()) return proposed;
    const auto self = std::find_if(placements.begin(), placements.end(), [&](const GridPlacement& p) { return p.id == dragging; });
    if (self == placements.end()) return proposed;
    const GridPoint current = self->origin;
    if (current == proposed || std::abs(current.column - proposed.column) > 1 || std::abs(current.row - proposed.row) > 1)
        return proposed;
    const auto a = geometry.frame(current, {1, 1});
    const auto b = geometry.frame(proposed, {1, 1});
    if (!a || !b) return proposed;
    // The centre's projection on the line between the two cells must pass the neighbour's
    // centre; a diagonal neighbour is judged along the diagonal.
    const double dx = b->midX() - a->midX(), dy = b->midY() - a->midY();
    const double cx = draggedCenter.x - a->midX(), cy = draggedCenter.y - a->midY();
    return dx * cx + dy * cy <= dx * dx + dy * dy ? current : proposed;
}

bool ApplicationPagerView::scheduleGridDisplacement(const GridPlacement& placement, const PageID& pageID,
                                                    const GridPoint& origin, Point draggedCenter) {
    const std::vector<DashboardPage> shown = dragPreviewPages_ ? *dragPreviewPages_ : dragBaselinePages();
    for (const auto& page : shown) {
        const auto found = std::find_if(page.placements.begin(), page.placements.end(),
                                        [&](const GridPlacement& p) { return p.id == placement.id; });
        if (found == page.placements.end()) continue;
        if (page.id == pageID && found->origin == origin) {
            // Back on the cell it shows in: what is shown stays.
            const bool previewShown = dragPreviewPages_.has_value();
            cancelPendingGridDisplacement();
            if (!previewShown && !dragAdditionalPageIDs_.empty()) {
                dragPreviewPages_.reset();
                applyDragLayout(dragBaselinePages(), false);
            }
            return true;
        }
        break;
    }
    const GridDisplacementSchedule::Request request{placement.id, pageID, origin, draggedCenter};
    if (gridDisplacement_.continues(request)) return true;
    // Always from the baseline, never from the layout shown.
    const auto proposal = GridLayoutEngine{snapshot_.gridSize}.placing(placement, pageID, origin, dragBaselinePages());
    if (!proposal) {
        cancelPendingGridDisplacement();
        if (dragPreviewPages_ || !dragAdditionalPageIDs_.empty()) {
            dragPreviewPages_.reset();
            applyDragLayout(dragBaselinePages(), false);
        }
        return false;
    }
    if (dragPreviewPages_ && *dragPreviewPages_ == *proposal) {
        cancelPendingGridDisplacement();
        return true;
    }
    std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
    const GridPlacement moved = placement;
    gridDisplacement_.schedule(request, [weak, moved](const GridDisplacementSchedule::Request& due) {
        auto pager = weak.lock();
        if (!pager || (!pager->blockDragState_ && !pager->incomingApplicationDrag_)) return;
        pager->previewGridPlacement(moved, due.pageID, due.origin);
    });
    return true;
}

void ApplicationPagerView::cancelPendingGridDisplacement() { gridDisplacement_.cancel(); }

void ApplicationPagerView::restoreDragLayout(bool finishing) {
    cancelPendingGridDisplacement();
    if (finishing) pendingDragLayoutPages_.reset();
    if (dragPreviewPages_ || !dragAdditionalPageIDs_.empty()) {
        dragPreviewPages_.reset();
        if (finishing) dragAdditionalPageIDs_.clear();
        applyDragLayout(dragBaselinePages(), finishing);
    }
    if (finishing) dragOriginalPages_.reset();
}

}  // namespace vintrel
