// The in-grid drag from its start to its target: the preview lifted and moved with the pointer,
// the cell it would land on, the layout with the other items moved aside (for a block at
// once, for an application once it rests), the red outline of a refused target.
#include "pager/ItemDrag.h"

#include <algorithm>

#include "pager/ApplicationMerge.h"
#include "pager/ApplicationPager.h"
#include "pager/BlockDrag.h"
#include "pager/CompactBlockDropPreviews.h"
#include "pager/DragLayout.h"
#include "pager/DragOverlays.h"
#include "pager/DragPreviewArtwork.h"
#include "pager/DropTargets.h"
#include "pager/GlassMotions.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/View.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;
using Action = PagerAction;

namespace {
constexpr double kDropIndicatorDepth = 900;
constexpr double kEdgeIndicatorDepth = 800;

bool isCopy(const std::optional<ApplicationDragPayload>& payload) {
    if (!payload || !payload->source) return false;
    const auto kind = payload->source->kind();
    return kind == ApplicationDragSource::Case::automaticBlock || kind == ApplicationDragSource::Case::search;
}
}  // namespace

ItemDrag::ItemDrag(std::unique_ptr<Host> host) : host_(std::move(host)) {}

ItemDrag::~ItemDrag() = default;

// ---- The press

void ItemDrag::press(std::unique_ptr<BlockDragCandidate> candidate) { candidate_ = std::move(candidate); }

void ItemDrag::forgetCandidate() { candidate_.reset(); }

std::unique_ptr<BlockDragCandidate> ItemDrag::takeCandidate() { return std::move(candidate_); }

std::unique_ptr<BlockDragState> ItemDrag::takeState() { return std::move(state_); }

// ---- The running drag

void ItemDrag::begin(std::unique_ptr<BlockDragCandidate> candidate) {
    if (!candidate || candidate->pageIndex < 0 || candidate->pageIndex >= host().pageLayerCount()) return;
    const PagerHitRect& hit = candidate->hit;
    const auto payload = candidate->applicationPayload();
    const bool onGlass = hit.glassView && hit.glassView->layer();
    // Nothing to lift, nothing to drag.
    if (!onGlass && !hit.layer) return;

    // A Dock kept up after an earlier drop into it goes down now.
    host().cancelDockDropHold();
    host().clearApplicationSelection();
    DragOverlays& overlays = host().overlays();
    // In-grid previews stay in the pager's own overlay and a block's glass among the pages,
    // in both modes: without a compositing manager the clear full-screen overlay panel
    // paints black, and a glass on it would blur nothing.
    overlays.useLocal();
    host().layout().begin(host().renderedPages());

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
            host().glassMotions().stop(hit.glassView.get());
            hit.glassView->layer()->setZPosition(DragPreviewArtwork::kPreviewDepth);
            state->previewLayer = hit.glassView->layer();
            state->previewView = hit.glassView;
        } else if (isCopy(payload)) {
            // A copy leaves its source in place. Picked out of a block it is drawn from its
            // artwork, whose icon and caption cast the shadow together.
            if (candidate->artwork) {
                state->previewLayer = candidate->artwork->makeLayer(hit.rect, host().displayScale());
                state->previewLayer->setZPosition(DragPreviewArtwork::kPreviewDepth);
            } else {
                state->previewLayer = DragPreviewArtwork::makeDragPreviewLayer(*hit.layer, hit.rect, host().displayScale());
            }
            overlays.layer()->addSublayer(state->previewLayer);
            DragPreviewArtwork::animatePickupShadow(*state->previewLayer, 0);
        } else if (!payload) {
            // A block drawn without glass: a picture of it moves, the block waits hidden.
            state->previewLayer = DragPreviewArtwork::makeDragPreviewLayer(*hit.layer, hit.rect, host().displayScale());
            overlays.layer()->addSublayer(state->previewLayer);
            host().setDraggedSourceVisible(false, hit);
        } else {
            // The tile's own layer is lifted, its shadow rising from what it shows.
            const auto& layer = hit.layer;
            const double shadow = layer->presentationProperties().shadowOpacity;
            layer->removeAnimation("placementMove");
            layer->removeFromSuperlayer();
            layer->setFrame(hit.rect);
            layer->setZPosition(DragPreviewArtwork::kLiftedTileDepth);
            layer->setOpacity(1);
            overlays.layer()->addSublayer(layer);
            DragPreviewArtwork::animatePickupShadow(*layer, shadow);
            state->previewLayer = layer;
            state->usesSourceLayer = true;
        }

        host().hideEditChrome(hit);

        overlays.mountIndicators({.dropDepth = kDropIndicatorDepth,
                                  .dropCornerRadius = std::max(hit.layer ? hit.layer->cornerRadius() : 0.0, 12.0),
                                  .edgeDepth = kEdgeIndicatorDepth});

        state->originalFrame = hit.rect;
        state->targetPageIndex = candidate->pageIndex;
        state->targetOrigin = hit.placement.origin;
        latestPoint_ = candidate->startPoint;
        state->candidate = std::move(*candidate);
        state_ = std::move(state);
        // Moved out of a manual block, the application leaves a gap the block closes at
        // once; out of an automatic block it is a copy and the block stays as it is.
        const auto& started = state_->candidate;
        if (started.sourceBlockID && payload &&
            (!payload->source || payload->source->kind() == ApplicationDragSource::Case::placement))
            host().dropPreviews().previewExtraction(*started.sourceBlockID, started.hit.placement.id);
        host().measureDockTargetScale(state_->candidate);
        host().armEdgePaging();
    }
    host().observeResignKey();
    host().resetCursor();
}

void ItemDrag::update(Point p) {
    latestPoint_ = p;
    const auto& geometry = host().gridGeometry();
    if (!state_ || !geometry) return;
    BlockDragState& state = *state_;
    DragLayout& layout = host().layout();
    DragOverlays& overlays = host().overlays();
    const std::vector<DashboardPage> pages = layout.shownPages();
    if (state.targetPageIndex < 0 || state.targetPageIndex >= static_cast<std::int64_t>(pages.size())) return;
    const PagerHitRect& hit = state.candidate.hit;
    const bool isApplication = state.candidate.applicationPayload().has_value();
    const Point start = state.candidate.startPoint;
    const Rect dragged = state.originalFrame.offsetBy(p.x - start.x, p.y - start.y);
    const Point draggedCenter{dragged.midX() + state.candidate.dragCenterOffset.x,
                              dragged.midY() + state.candidate.dragCenterOffset.y};
    if (state.candidate.sourceBlockID && !state.hasExitedSourceBlock) {
        const auto& hits = host().pageHitRects();
        const auto pageIndex = static_cast<std::size_t>(state.candidate.pageIndex);
        if (pageIndex < hits.size())
            for (const auto& record : hits[pageIndex])
                if (record.action.kind() == Action::Case::openBlock && record.action.blockID() == state.candidate.sourceBlockID) {
                    if (state.targetPageIndex != state.candidate.pageIndex || !record.rect.contains(draggedCenter))
                        state.hasExitedSourceBlock = true;
                    break;
                }
    }
    if (state.previewView) host().glassMotions().stop(state.previewView.get());
    placePreview(p);

    if (!host().view().bounds().contains(p)) {
        host().merge().clearPreview(false);
        host().dropPreviews().restoreInsertion(false, false);
        layout.cancelPendingDisplacement();
        layout.dropShown();
        state.targetBlockID.reset();
        state.targetBlockInsertionIndex.reset();
        state.targetMergePlacementID.reset();
        state.isValid = false;
        layers::ScopedTransaction transaction(true);
        overlays.hideDropIndicator();
        return;
    }

    // A block is placed by its top-left corner, an application by an item-sized box around
    // its centre (a tile picked out of a block is smaller than a cell).
    Point anchor{dragged.minX(), dragged.maxY()};
    if (isApplication) {
        const graphics::Size item = geometry->itemSize;
        anchor = {draggedCenter.x - item.width / 2, draggedCenter.y + item.height / 2};
    }
    const auto proposed = geometry->nearestOrigin(anchor, hit.placement.span);
    if (!proposed) return;
    const auto cell = geometry->frame(*proposed, hit.placement.span);
    if (!cell) return;
    if (isApplication && targetBlockOrMerge(p, draggedCenter, *proposed, *cell)) return;
    host().merge().clearPreview(false);
    host().dropPreviews().restoreInsertion(false, false);

    const PageID pageID = pages[static_cast<std::size_t>(state.targetPageIndex)].id;
    GridPoint origin = *proposed;
    bool valid = false;
    if (isApplication) {
        origin = layout.heldTargetOrigin(*proposed, pageID, hit.placement.id, draggedCenter, *geometry);
        valid = layout.scheduleDisplacement(hit.placement, pageID, origin, draggedCenter);
    } else {
        valid = layout.preview(hit.placement, pageID, origin);
    }
    // The preview layout may have ended the drag.
    if (!state_) return;
    state_->targetOrigin = origin;
    state_->targetBlockID.reset();
    state_->targetMergePlacementID.reset();
    state_->targetBlockInsertionIndex.reset();
    state_->isValid = valid;
    if (isApplication) {
        overlays.updateDropIndicator(geometry->frame(origin, hit.placement.span).value_or(*cell), 12, valid);
    } else {
        const Rect outline = hit.blockTransitionRect.value_or(hit.rect);
        overlays.updateDropIndicator(outline.offsetBy(cell->minX() - hit.rect.minX(), cell->minY() - hit.rect.minY()),
                                     hit.layer ? hit.layer->cornerRadius() : 12, valid);
    }
}

bool ItemDrag::targetBlockOrMerge(Point p, Point draggedCenter, const GridPoint& proposed, const Rect& cell) {
    BlockDragState& state = *state_;
    const PagerHitRect& hit = state.candidate.hit;
    const auto payload = state.candidate.applicationPayload();
    if (!payload) return false;
    const DropTargets& targets = host().dropTargets();
    if (const auto block = targets.block(state.targetPageIndex, p, draggedCenter, proposed)) {
        host().merge().clearPreview(false);
        host().layout().cancelPendingDisplacement();
        host().layout().dropShown();
        if (!state_) return true;
        const bool takes = block->action.blockID() && targets.takesApplications(*block->action.blockID());
        BlockDragState& current = *state_;
        current.targetBlockID = takes ? block->action.blockID() : std::nullopt;
        current.targetMergePlacementID.reset();
        current.targetBlockInsertionIndex = takes ? targets.insertionIndex(*block, *payload, p, draggedCenter) : std::nullopt;
        current.isValid = takes;
        if (takes) {
            // Over its own block the glass swells only once the application has left it and come back.
            const bool ownBlock = current.candidate.sourceBlockID == block->action.blockID();
            const bool returned = current.hasExitedSourceBlock && block->rect.contains(draggedCenter);
            host().dropPreviews().previewInsertion(
                *block, {*payload, hit.placement.id, current.targetBlockInsertionIndex, !ownBlock || returned});
        } else {
            host().dropPreviews().restoreInsertion(false, false);
        }
        host().overlays().updateDropIndicator(block->blockTransitionRect.value_or(block->rect),
                                              block->layer ? block->layer->cornerRadius() : 12, takes);
        return true;
    }
    if (const auto merge = targets.merge(state.targetPageIndex, draggedCenter, hit.placement.id)) {
        host().dropPreviews().restoreInsertion(false, false);
        host().layout().cancelPendingDisplacement();
        host().merge().showPreview(*merge, state.targetPageIndex);
        state.targetOrigin = merge->placement.origin;
        state.targetMergePlacementID = merge->placement.id;
        state.targetBlockID.reset();
        state.targetBlockInsertionIndex.reset();
        state.isValid = true;
        host().overlays().updateDropIndicator(cell, 12, true);
        return true;
    }
    return false;
}

void ItemDrag::placePreview(Point p) {
    if (!state_) return;
    const BlockDragState& state = *state_;
    const Point start = state.candidate.startPoint;
    const Rect dragged = state.originalFrame.offsetBy(p.x - start.x, p.y - start.y);
    layers::ScopedTransaction transaction(true);
    if (state.previewView) {
        // The view stays among the pages, which are translated while they turn.
        state.previewView->setFrame(dragged.offsetBy(-host().pagesTranslation(), 0));
    } else if (state.previewLayer && state.candidate.applicationPayload()) {
        // Bounds and position, so that a scale on the preview stays in effect.
        state.previewLayer->setBounds({0, 0, dragged.width(), dragged.height()});
        state.previewLayer->setPosition({dragged.midX(), dragged.midY()});
    } else if (state.previewLayer) {
        state.previewLayer->setFrame(dragged);
    }
}

bool ItemDrag::holdsPreviewThroughPageTurn() const {
    return host().isAnimatingPage() && state_ && state_->previewView && latestPoint_;
}

void ItemDrag::turnToPage(std::int64_t pageIndex) {
    if (!state_) return;
    state_->targetPageIndex = pageIndex;
    state_->targetBlockID.reset();
    state_->targetBlockInsertionIndex.reset();
}

// ---- Its end

void ItemDrag::cancel() {
    host().hideApplicationDragDock();
    host().cancelPreparedOpening();
    if (!state_) {
        candidate_.reset();
        return;
    }
    // A preview in the strip along the panel lands above it, at its own size.
    host().overlays().leaveCompactDockStrip();
    const BlockDragState state = *state_;
    settle(state, {.target = state.originalFrame});
    clear(false);
    if (state.candidate.paletteBlock)
        if (auto bridge = host().paletteDragBridge(); bridge && bridge->onCancelled) {
            // A copy: the palette may drop its handler while it runs.
            const auto onCancelled = bridge->onCancelled;
            onCancelled();
        }
}

void ItemDrag::clear(bool keepingLayout) {
    host().layout().cancelPendingDisplacement();
    // A merge landing has taken the merge glass over; anything else shown goes.
    host().merge().clearPreview(false);
    host().dropPreviews().restoreInsertion(keepingLayout, false);
    host().dropPreviews().restoreExtraction(keepingLayout);
    {
        layers::ScopedTransaction transaction(true);
        host().endDragPreview(keepingLayout);
        host().stopObservingResignKeyUnlessResizing();
        state_.reset();
        candidate_.reset();
    }
    host().resetCursor();
}

}  // namespace vintrel
