// The end of an in-grid drag: the target proposed to the owner, whose answer decides whether
// the preview lands on its cell or flies back, and the preview landing there.
#include <algorithm>

#include "pager/ApplicationPagerView.h"
#include "pager/BlockDrag.h"
#include "pager/DragPreviewArtwork.h"
#include "pager/DropSettlements.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Rect;

namespace {
// The resting depth of a block's glass. beginBlockDrag raises a dragged glass to kPreviewDepth, so
// the settle completion and setDraggedSourceVisible must both put it back here, or it would go on
// covering its neighbours.
constexpr double kBlockZPosition = 100;

using Landing = ApplicationPagerView::DropLanding;
}  // namespace

// Works out a landing first and animates it last. Each kind of target has its own branch, which
// asks the owner and replaces the default flight back only when the answer allows it. Owner
// callbacks can end the drag, so the state is checked again after each of them.
void ApplicationPagerView::finishBlockDrag() {
    if (!itemDrag_->state()) {
        itemDrag_->cancel();
        return;
    }
    const std::vector<DashboardPage> pages = dragLayout_->shownPages();
    const std::int64_t targetPage = itemDrag_->state()->targetPageIndex;
    const auto payload = itemDrag_->state()->candidate.applicationPayload();
    const bool isApplication = itemDrag_->state()->candidate.hit.action.kind() == Action::Case::application;
    // The index is tested while still signed, before the cast to size_t. An application hit
    // without a payload stops here, because the branches below take a missing payload to mean a
    // block.
    if (targetPage < 0 || targetPage >= static_cast<std::int64_t>(pages.size()) || !gridGeometry_ ||
        (isApplication && !payload)) {
        itemDrag_->cancel();
        return;
    }
    paging_->cancelEdgeDwell();
    dragLayout_->cancelPendingDisplacement();
    const PageID pageID = pages[static_cast<std::size_t>(targetPage)].id;
    const BlockDragState& state = *itemDrag_->state();
    const GridPlacement& placement = state.candidate.hit.placement;
    // An application takes one cell whatever its placement says, while a block keeps its own span.
    const GridSpan span = payload ? GridSpan{1, 1} : placement.span;
    const Rect cellFrame = gridGeometry_->frame(state.targetOrigin, span).value_or(state.originalFrame);
    // A page change alone counts as a move: the same origin on page 1 after starting on page 0
    // still has to be proposed.
    const bool moved = targetPage != state.candidate.pageIndex || !(state.targetOrigin == placement.origin);
    // The refusal case: back to where the drag began, opaque, not committed. Branches that get no
    // acceptance leave it untouched.
    Landing landing{state.originalFrame, 1, false};

    if (state.candidate.paletteBlock) {
        // Cleared before the owner is asked, so an invalid target also ends with the flag false.
        paletteDrag_->setDropCommitted(false);
        if (state.isValid) {
            // A copy: the owner hands the pager new callbacks while it answers.
            const auto create = owner_.onCreateBlock;
            const bool created = create && create(*state.candidate.paletteBlock, placement.id, placement.span, pageID,
                                                  state.targetOrigin, dragLayout_->committedPageIDs());
            // Recorded ahead of the state check, so the answer is kept even when the owner ended
            // the drag while giving it.
            paletteDrag_->setDropCommitted(created);
            if (!itemDrag_->state()) return;  // the owner ended the drag while it answered
            if (created) {
                paletteDrag_->handOff({state.candidate.paletteBlock.value(), state.candidate.hit});
                landing = {cellFrame, 1, true};
            }
        }
    } else if (!payload) {
        // An invalid target matches neither arm and flies back. A valid one is proposed only if
        // page or origin changed.
        if (state.isValid && moved) {
            const auto move = owner_.callbacks.onMovePlacement;
            const bool accepted = move && move(placement.id, pageID, state.targetOrigin, dragLayout_->committedPageIDs());
            if (!itemDrag_->state()) return;
            if (accepted) landing = {cellFrame, 1, true};
        } else if (state.isValid) {
            landing = {cellFrame, 1, false};  // its own cell: nothing to propose
        }
    } else if (state.targetMergePlacementID) {
        landing = commitApplicationMerge(*payload);
        // When the drag ended during the call, the helper returned an empty landing that must not
        // be animated.
        if (!itemDrag_->state()) return;
    } else if (const HitRect* block = state.targetBlockID ? renderedBlockHit(targetPage, *state.targetBlockID) : nullptr) {
        landing = commitBlockInsertion(*payload, *block);
        if (!itemDrag_->state()) return;
    } else if (!state.candidate.sourceBlockID && !moved) {
        // A tile released on its own cell; one picked out of a block is always proposed.
        if (state.isValid) landing = {cellFrame, 1, false};
    } else if (state.isValid) {
        // Out of a block onto the grid, the block cell's picture turns into the page tile's.
        std::optional<ApplicationDropArtwork> tile;
        // Built before the owner is asked, from the snapshot held at that moment, and passed on
        // only if the move is accepted.
        if (state.candidate.sourceBlockID) tile = pageTileArtwork(payload->applicationID, cellFrame, pageID);
        // The layout the owner is asked for is the one shown when the item lands.
        dragLayout_->preview(placement, pageID, state.targetOrigin);
        // Laying out the preview can itself end the drag, and the call below reads the origin from
        // the state again.
        if (!itemDrag_->state()) return;
        const auto move = owner_.callbacks.onMoveApplication;
        const bool accepted = move && move(*payload, ApplicationDropDestination::page(pageID, itemDrag_->state()->targetOrigin,
                                                                                       dragLayout_->committedPageIDs()));
        if (!itemDrag_->state()) return;
        if (accepted) landing = {cellFrame, 1, true, std::move(tile)};
    }

    // The snapshot is fetched after the owner's answer, not taken from snapshot_, which only the
    // merge path has refreshed by now.
    if (landing.committed && payload && owner_.currentSnapshot) {
        const auto committed = owner_.currentSnapshot();
        trackEmptyBlockExtraction(*payload, committed);
    }
    // A copy, because clear() below ends the drag while the settling animation still needs its
    // frames, layers and candidate.
    const BlockDragState settling = *itemDrag_->state();
    std::optional<DragPreviewArtwork::SettleMorph> morph;
    if (payload && landing.destinationArtwork) {
        const bool ontoBlockOrMerge = settling.targetMergePlacementID || settling.targetBlockID;
        // If no source picture can be made, no morph is passed on. The last field is true for an
        // application taken out of a block and dropped on a cell or a merge target, and false when
        // it goes into a block.
        if (auto source = dragSourceArtwork(settling, ontoBlockOrMerge))
            morph = DragPreviewArtwork::SettleMorph{
                std::move(*source), std::move(*landing.destinationArtwork),
                settling.candidate.sourceBlockID.has_value() && !settling.targetBlockID.has_value()};
    }
    settleDraggedPreview(settling, landing.frame, landing.opacity, landing.committed, std::move(morph));
    itemDrag_->clear(landing.committed);
}

// Artwork carried by the candidate wins. Otherwise a picture is drawn only for a drop onto a block
// or a merge target, at the size the tile had when lifted; a plain move between cells gets none.
std::optional<ApplicationDropArtwork> ApplicationPagerView::dragSourceArtwork(const BlockDragState& state,
                                                                            bool ontoBlockOrMerge) const {
    if (state.candidate.artwork) return state.candidate.artwork;
    if (!ontoBlockOrMerge) return std::nullopt;
    const auto id = state.candidate.hit.action.applicationID();
    const auto resolved = id ? resolvedApplication(*id) : std::nullopt;
    if (!resolved) return std::nullopt;
    // The rendered document comes first, so the picture follows the settings the tile on screen
    // was drawn with, even if the snapshot has moved on.
    const DashboardSettings& settings = rendered_.document ? rendered_.document->settings : snapshot_.signature.document.settings;
    return ApplicationDropArtwork::page({resolved->application, state.originalFrame.size, settings, std::nullopt});
}

// Draws the tile as it will look in the given cell. The caption width is measured for that cell
// and page, unlike dragSourceArtwork, which passes none.
std::optional<ApplicationDropArtwork> ApplicationPagerView::pageTileArtwork(const ApplicationID& applicationID,
                                                                          const Rect& cell, const PageID& pageID) {
    const auto resolved = resolvedApplication(applicationID);
    if (!resolved) return std::nullopt;
    const auto width = pageCaptions_->width({cell, resolved->application.name, pageID});
    return ApplicationDropArtwork::page({resolved->application, cell.size, snapshot_.signature.document.settings, width});
}

// The result points into pageHitRects_, so it must not be held once those records are replaced.
// Null, for a bad page or a block not drawn there, sends finishBlockDrag on to its grid branches.
const ApplicationPagerView::HitRect* ApplicationPagerView::renderedBlockHit(std::int64_t pageIndex,
                                                                           const BlockID& blockID) const {
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pageHitRects_.size())) return nullptr;
    for (const auto& hit : pageHitRects_[static_cast<std::size_t>(pageIndex)])
        if (hit.action.kind() == Action::Case::openBlock && hit.action.blockID() == blockID) return &hit;
    return nullptr;
}

// Needs a live drag with a merge target, as both are dereferenced unchecked. The result is a
// flight back when refused, a landing on the staged block when one can be prepared, or a committed
// landing at the original frame.
ApplicationPagerView::DropLanding ApplicationPagerView::commitApplicationMerge(const ApplicationDragPayload& payload) {
    const BlockDragState& state = *itemDrag_->state();
    // Copied, since it is used again after the callback, when the drag state may have changed.
    const PlacementID target = *state.targetMergePlacementID;
    // Where the dragged application stands in the layout shown, if a layout is shown.
    const auto [draggedPage, draggedOrigin] = dragLayout_->previewPosition(state.candidate.hit.placement.id);
    const auto move = owner_.callbacks.onMoveApplication;
    const bool accepted =
        move && move(payload, ApplicationDropDestination::newBlock(target, draggedPage, draggedOrigin, dragLayout_->committedPageIDs()));
    if (!itemDrag_->state()) return {};
    if (!accepted) {
        applicationMerge_->clearPreview(false);
        return {itemDrag_->state()->originalFrame, 1, false};
    }
    // The new block exists only in the owner's newer snapshot, so that is adopted before
    // stageLanding looks for the target. The page rebuild is only marked here and waits for
    // finishDropSettlement.
    if (owner_.currentSnapshot) {
        snapshot_ = owner_.currentSnapshot();
        needsPageRebuild_ = true;
    }
    const BlockDragState& landed = *itemDrag_->state();
    if (auto staged = applicationMerge_->stageLanding(
            {target, landed.targetPageIndex, landed.targetOrigin, landed.candidate.hit.placement.id}))
        return {staged->targetFrame, 0, true, std::move(staged->artwork)};
    // The store's change stands; the rebuilt page shows the new block.
    applicationMerge_->clearPreview(false);
    return {itemDrag_->state()->originalFrame, 1, true};
}

// The landing is worked out before the owner is asked, then kept, dropped or marked committed by
// the answer. The caller guarantees a live drag and an openBlock hit.
ApplicationPagerView::DropLanding ApplicationPagerView::commitBlockInsertion(const ApplicationDragPayload& payload,
                                                                              const HitRect& block) {
    const BlockDragState& state = *itemDrag_->state();
    const BlockID blockID = *block.action.blockID();
    const PlacementID& dragged = state.candidate.hit.placement.id;
    const std::optional<std::int64_t> index = state.targetBlockInsertionIndex;
    const Rect& from = state.originalFrame;
    // Fallback when the application has no visible slot: shrink to 32% around the block's centre
    // and fade out. A 100 by 120 tile over a centre of (300, 200) ends at (284, 180.8), sized 32
    // by 38.4.
    DropLanding landing{Rect(block.rect.midX() - 0.16 * from.width(), block.rect.midY() - 0.16 * from.height(),
                             0.32 * from.width(), 0.32 * from.height()),
                        0, false};
    // Described as a placement with the dragged id, which is the id the search below looks for
    // among the rendered targets.
    const ApplicationDragPayload asPlaced{payload.applicationID, ApplicationDragSource::placement(dragged)};
    if (const auto rendering = dropPreviews_->insertionRendering(blockID, asPlaced, dragged, index, block.rect)) {
        const auto& targets = rendering->applicationTargets;
        const auto mine = std::find_if(targets.begin(), targets.end(), [&](const CompactBlockApplicationTarget& t) {
            return t.application.placement.id == dragged;
        });
        // With a slot of its own the preview lands opaque in it and carries the compact picture to
        // turn into.
        if (mine != targets.end()) landing = {mine->rect, 1, false, ApplicationDropArtwork::compact(*mine, displayScale())};
    }
    // This rendering uses the real payload, not asPlaced, and moves the block's other
    // applications; it is skipped for an invalid target.
    if (state.isValid)
        if (const auto rendering = dropPreviews_->insertionRendering(blockID, payload, dragged, index, block.rect))
            dropPreviews_->animateApplications(block, *rendering, false);
    if (!itemDrag_->state()) return {};
    // Kept from before the call for the comparison below. An application put back at its old place
    // may be accepted yet leave the document equal, and then it settles as uncommitted, so its
    // source is restored.
    const DashboardDocument before = snapshot_.signature.document;
    const auto destination = ApplicationDropDestination::blockInsertion(blockID, index);
    const auto move = owner_.callbacks.onMoveApplication;
    const bool accepted = move && move(payload, destination);
    if (!itemDrag_->state()) return {};
    if (!accepted) return {itemDrag_->state()->originalFrame, 1, false};
    dropSettlements_->recordBlockLanding(payload.applicationID, destination);
    landing.committed = true;
    // Dropped back into its own block where the store changed nothing: no move was made.
    if (itemDrag_->state()->candidate.sourceBlockID == blockID && owner_.currentSnapshot &&
        owner_.currentSnapshot().signature.document == before)
        landing.committed = false;
    return landing;
}

// Starts a settlement that finishDropSettlement closes. A glass view that is its own preview goes
// to settleDraggedGlassView, another preview animates as a layer, and with no preview the
// settlement finishes at once.
void ApplicationPagerView::settleDraggedPreview(const BlockDragState& state, const Rect& target, double targetOpacity,
                                                bool didCommitMove,
                                                std::optional<DragPreviewArtwork::SettleMorph> morph) {
    dropSettlements_->begin(state);
    // Captured so that a completion arriving after interactionGeneration_ has changed does nothing
    // to the newer interaction.
    const std::int64_t generation = interactionGeneration_;
    if (didCommitMove) rebuildAnimations_->addRemovalReveal(state.candidate.hit.placement.id);
    if (state.previewView && state.previewView == state.candidate.hit.glassView) {
        settleDraggedGlassView(state.previewView, state, target, didCommitMove);
        return;
    }
    if (!state.previewLayer) {
        finishDropSettlement();
        return;
    }
    // The completion below removes only uncommitted previews, so a committed one is handed to
    // dropSettlements_ instead.
    if (didCommitMove) dropSettlements_->keepPreview(state.previewLayer);

    std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
    const bool isApplication = state.candidate.applicationPayload().has_value();
    layers::ScopedTransaction transaction(true);
    transaction.setCompletionBlock([weak, state, generation, didCommitMove] {
        auto pager = weak.lock();
        if (!pager || pager->interactionGeneration_ != generation) return;
        if (!didCommitMove) {
            if (state.usesSourceLayer) {
                pager->restoreDraggedApplicationLayer(state, 1);
            } else {
                layers::ScopedTransaction restore(true);
                if (state.previewView) state.previewView->removeFromSuperview();
                else state.previewLayer->removeFromSuperlayer();
                pager->setDraggedSourceVisible(true, state.candidate.hit);
            }
        }
        pager->finishDropSettlement();
        pager->editMode_->refreshHover(true, true);
    });
    DragPreviewArtwork::Settle settle;
    settle.target = target;
    settle.targetOpacity = targetOpacity;
    // A lifted tile keeps its size when it lands whole: the rebuilt page takes over anyway.
    settle.keepsSize = state.usesSourceLayer && targetOpacity == 1;
    // Application layers are moved by bounds and position, as in placeDraggedPreview, so a scale
    // on them survives; views and blocks are set by frame.
    settle.setsFrame = state.previewView != nullptr || !isApplication;
    // Only a landing that stands turns into its destination's picture.
    if (didCommitMove) settle.morph = std::move(morph);
    DragPreviewArtwork::animateSettle(*state.previewLayer, settle);
}

void ApplicationPagerView::settleDraggedGlassView(const std::shared_ptr<ui::View>& view, const BlockDragState& state,
                                                  const Rect& target, bool didCommitMove) {
    // Without a commit the glass belongs to the page it came from, even if the drag had turned to
    // another.
    const std::int64_t pageIndex = didCommitMove ? state.targetPageIndex : state.candidate.pageIndex;
    const std::int64_t generation = interactionGeneration_;
    const bool isPaletteBlock = state.candidate.paletteBlock.has_value();
    // The target is in the pager's coordinates but the glass lives among pages laid side by side.
    // With 800-wide bounds, x = 100 on page 2 becomes 1700.
    const Rect onPage = target.offsetBy(bounds().width() * static_cast<double>(pageIndex), 0);

    std::weak_ptr<ApplicationPagerView> weakPager = sharedAs<ApplicationPagerView>();
    std::weak_ptr<ui::View> weakView = view;
    GlassMotionOptions settle;
    settle.duration = DragPreviewArtwork::kSettleDuration;
    settle.completion = [weakPager, weakView, generation, isPaletteBlock, didCommitMove] {
        auto pager = weakPager.lock();
        if (!pager || pager->interactionGeneration_ != generation) return;
        {
            layers::ScopedTransaction transaction(true);
            // Depth is lowered only now, so the glass passes above the other blocks for its whole
            // flight.
            if (auto settled = weakView.lock()) {
                // A block the owner did not create has nowhere to land.
                if (isPaletteBlock && !didCommitMove) settled->removeFromSuperview();
                else if (settled->layer()) settled->layer()->setZPosition(kBlockZPosition);
            }
        }
        pager->finishDropSettlement();
        pager->editMode_->refreshHover(true, true);
    };
    animateGlassPlacementView(view, onPage, std::move(settle));
}

void ApplicationPagerView::finishDropSettlement() {
    // finish() comes first in the condition so that it runs on each call. While a page turn is
    // animating the rebuild is skipped and needsPageRebuild_ stays set.
    if (dropSettlements_->finish() && needsPageRebuild_ && !paging_->isAnimatingPage()) rebuildPages();
    dragOverlays_->retireWindowLevel(false);
}

// ---- Preview artwork

std::shared_ptr<layers::Layer> ApplicationPagerView::makeDragPreviewLayer(const layers::Layer& source,
                                                                          const Rect& frame) const {
    return DragPreviewArtwork::makeDragPreviewLayer(source, frame, displayScale());
}

std::optional<graphics::Image> ApplicationPagerView::renderLayerImage(const layers::Layer& layer) const {
    return DragPreviewArtwork::renderLayerImage(layer, displayScale());
}

// Searches page tiles and the cells inside blocks in snapshot order and returns a copy of the
// first match, or nothing if the id is absent.
std::optional<ResolvedDashboardApplication> ApplicationPagerView::resolvedApplication(const ApplicationID& id) const {
    for (const auto& page : snapshot_.pages)
        for (const auto& item : page.items) {
            if (const auto* application = item.content.applicationValue()) {
                if (application->id == id) return *application;
            } else if (const auto* block = item.content.blockValue()) {
                for (const auto& cell : block->applications)
                    if (cell.resolved.id == id) return cell.resolved;
            }
        }
    return std::nullopt;
}

void ApplicationPagerView::setDraggedSourceVisible(bool visible, const HitRect& hit) {
    // A block named by hiddenBlockID_ stays hidden even when asked to show, so ending a drag
    // cannot reveal it early.
    const bool keptHidden = hit.action.kind() == Action::Case::openBlock && hiddenBlockID_ &&
                            hit.action.blockID() == hiddenBlockID_;
    const double opacity = visible && !keptHidden ? 1 : 0;
    layers::ScopedTransaction transaction(true);
    setContentOpacity(hit, opacity);
    const auto& view = hit.glassView;
    if (!view) return;
    view->setAlphaValue(opacity);
    view->setHidden(opacity == 0);
    // Hiding also detaches the glass from its superview, which is why showing it again has to add
    // it back below.
    if (opacity == 0) {
        view->removeFromSuperview();
        return;
    }
    if (view->superview()) return;
    // Only a view the current pages still draw comes back.
    for (const auto& page : pageHitRects_)
        for (const auto& current : page)
            if (current.glassView == view) {
                // Added again among the pages, the view needs its resting depth set, as it may
                // still carry the one from the drag.
                glassPagesView_->addSubview(view);
                if (view->layer()) view->layer()->setZPosition(kBlockZPosition);
                return;
            }
}

}  // namespace vintrel
