// The end of an in-grid drag: the target proposed to the owner, whose answer decides whether
// the preview lands on its cell or flies back, and the preview landing there.
#include <algorithm>

#include "pager/ApplicationMerge.h"
#include "pager/BlockDrag.h"
#include "pager/CompactBlockDropPreviews.h"
#include "pager/DragLayout.h"
#include "pager/DropSettlements.h"
#include "pager/GlassMotions.h"
#include "pager/ItemDrag.h"
#include "pager/PaletteBlockDrag.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/View.h"
#include "pager/PagerTileMetrics.h"

namespace vintrel {

using graphics::Rect;
using Action = PagerAction;

namespace {

using pager_tile::kBlockZPosition;
}  // namespace

// Picks a landing first, then animates it: the landing starts as a flight back to the original
// frame, and a branch below replaces it when the drop stands. Calls to the owner can end the drag,
// so state_ is tested again after them before anything else is read from it.
void ItemDrag::finish() {
    if (!state_) {
        cancel();
        return;
    }
    DragLayout& layout = host().layout();
    const auto& geometry = host().gridGeometry();
    const std::vector<DashboardPage> pages = layout.shownPages();
    const std::int64_t targetPage = state_->targetPageIndex;
    const auto payload = state_->candidate.applicationPayload();
    const bool isApplication = state_->candidate.hit.action.kind() == Action::Case::application;
    // Both ends of the range are checked because the shown pages can differ from those the target
    // was chosen on: with three pages, index 3 cancels. An application without a payload could not
    // be proposed to the owner.
    if (targetPage < 0 || targetPage >= static_cast<std::int64_t>(pages.size()) || !geometry ||
        (isApplication && !payload)) {
        cancel();
        return;
    }
    host().cancelEdgeDwell();
    layout.cancelPendingDisplacement();
    const PageID pageID = pages[static_cast<std::size_t>(targetPage)].id;
    // These references point into state_ and die with it, which is why the tests after the owner's
    // answers return at once instead of reading on.
    const BlockDragState& state = *state_;
    const GridPlacement& placement = state.candidate.hit.placement;
    const GridSpan span = payload ? GridSpan{1, 1} : placement.span;
    const Rect cellFrame = geometry->frame(state.targetOrigin, span).value_or(state.originalFrame);
    // The page counts as well as the origin: the same cell on another page is a move.
    const bool moved = targetPage != state.candidate.pageIndex || !(state.targetOrigin == placement.origin);
    DropLanding landing{state.originalFrame, 1, false};

    if (state.candidate.paletteBlock) {
        PaletteBlockDrag& palette = host().paletteDrag();
        // Cleared first, so an invalid target leaves the palette with a drop that was not
        // committed.
        palette.setDropCommitted(false);
        if (state.isValid) {
            const bool created = host().createBlock(
                {*state.candidate.paletteBlock, placement, pageID, state.targetOrigin, layout.committedPageIDs()});
            // Recorded before the test of state_, so the palette learns the answer even when the
            // owner ended the drag while giving it.
            palette.setDropCommitted(created);
            if (!state_) return;  // the owner ended the drag while it answered
            if (created) {
                palette.handOff({state.candidate.paletteBlock.value(), state.candidate.hit});
                landing = {cellFrame, 1, true};
            }
        }
    } else if (!payload) {
        if (state.isValid && moved) {
            const bool accepted = host().movePlacement(placement.id, pageID, state.targetOrigin, layout.committedPageIDs());
            if (!state_) return;
            if (accepted) landing = {cellFrame, 1, true};
        } else if (state.isValid) {
            landing = {cellFrame, 1, false};  // its own cell: nothing to propose
        }
    } else if (state.targetMergePlacementID) {
        // A merge target is looked at before a block target, and both before the grid cell, since
        // the cell under the pointer is no destination while either is set.
        landing = commitApplicationMerge(*payload);
        if (!state_) return;
    } else if (const PagerHitRect* block = state.targetBlockID ? renderedBlockHit(targetPage, *state.targetBlockID) : nullptr) {
        landing = commitBlockInsertion(*payload, *block);
        if (!state_) return;
    } else if (!state.candidate.sourceBlockID && !moved) {
        // A tile released on its own cell; one picked out of a block is always proposed.
        if (state.isValid) landing = {cellFrame, 1, false};
    } else if (state.isValid) {
        // Out of a block onto the grid, the block cell's picture turns into the page tile's.
        std::optional<ApplicationDropArtwork> tile;
        if (state.candidate.sourceBlockID) tile = pageTileArtwork(payload->applicationID, cellFrame, pageID);
        // The layout the owner is asked for is the one shown when the item lands.
        layout.preview(placement, pageID, state.targetOrigin);
        // Showing the layout can itself end the drag. The origin is read from state_ again for the
        // proposal.
        if (!state_) return;
        const bool accepted = host().moveApplication(
            *payload, ApplicationDropDestination::page(pageID, state_->targetOrigin, layout.committedPageIDs()));
        if (!state_) return;
        if (accepted) landing = {cellFrame, 1, true, std::move(tile)};
    }

    if (landing.committed && payload)
        if (const auto committed = host().currentSnapshot()) host().trackEmptyBlockExtraction(*payload, *committed);
    // A copy, because clear() below destroys state_ while the landing still needs these values.
    const BlockDragState settling = *state_;
    std::optional<DragPreviewArtwork::SettleMorph> morph;
    // A morph needs both pictures. A dragged block has no payload and a refused drop has no
    // destination picture, so both land without one.
    if (payload && landing.destinationArtwork) {
        const bool ontoBlockOrMerge = settling.targetMergePlacementID || settling.targetBlockID;
        auto source = dragSourceArtwork(settling, ontoBlockOrMerge);
        // Dropped onto another application, the dragged caption stood over the target's while
        // that fades, then where the new block's title comes: it leaves with the drop.
        if (source && settling.targetMergePlacementID) source->caption.reset();
        // The last value is true when the application leaves a block and does not enter one: block
        // to grid cell gives true, block to block or page to block gives false.
        if (source)
            morph = DragPreviewArtwork::SettleMorph{
                std::move(*source), std::move(*landing.destinationArtwork),
                settling.candidate.sourceBlockID.has_value() && !settling.targetBlockID.has_value()};
    }
    // The landing starts before the drag is cleared. A committed landing then passes true to
    // clear() as keepingLayout, and one that flies back passes false.
    settle(settling, {landing.frame, landing.opacity, landing.committed, std::move(morph)});
    clear(landing.committed);
}

// Artwork carried by the candidate wins. Otherwise a picture is built at the original size just
// for a block or merge target; a page tile moved to another cell gets none and so does not morph.
std::optional<ApplicationDropArtwork> ItemDrag::dragSourceArtwork(const BlockDragState& state, bool ontoBlockOrMerge) const {
    if (state.candidate.artwork) return state.candidate.artwork;
    if (!ontoBlockOrMerge) return std::nullopt;
    const auto id = state.candidate.hit.action.applicationID();
    const auto resolved = id ? host().resolvedApplication(*id) : std::nullopt;
    if (!resolved) return std::nullopt;
    return ApplicationDropArtwork::page({resolved->application, state.originalFrame.size, host().renderedSettings(), std::nullopt});
}

// Draws the application as it will look in the destination cell, with the caption width of that
// page. An application that cannot be resolved gives no picture, and the drop lands without a
// morph.
std::optional<ApplicationDropArtwork> ItemDrag::pageTileArtwork(const ApplicationID& applicationID, const Rect& cell,
                                                                const PageID& pageID) const {
    const auto resolved = host().resolvedApplication(applicationID);
    if (!resolved) return std::nullopt;
    const auto width = host().pageCaptionWidth(cell, resolved->application.name, pageID);
    return ApplicationDropArtwork::page({resolved->application, cell.size, host().snapshot().signature.document.settings, width});
}

// The result points into the host's hit rectangles, so it must not be kept past a change to them.
// Null means the page has no rectangles or the block is not drawn there.
const PagerHitRect* ItemDrag::renderedBlockHit(std::int64_t pageIndex, const BlockID& blockID) const {
    const auto& hits = host().pageHitRects();
    // The list of rectangles is indexed by page but checked against its own size, which need not
    // match the number of shown pages.
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(hits.size())) return nullptr;
    for (const auto& hit : hits[static_cast<std::size_t>(pageIndex)])
        if (hit.action.kind() == Action::Case::openBlock && hit.action.blockID() == blockID) return &hit;
    return nullptr;
}

// Needs a running drag with a merge target set. An empty landing comes back when the drag ended
// meanwhile, which the caller detects through state_ and not through the result.
ItemDrag::DropLanding ItemDrag::commitApplicationMerge(const ApplicationDragPayload& payload) {
    const BlockDragState& state = *state_;
    // Copied, because it is used again after the owner's answer, when the state it came from may
    // have been replaced.
    const PlacementID target = *state.targetMergePlacementID;
    // Where the dragged application stands in the layout shown, if a layout is shown.
    DragLayout& layout = host().layout();
    const auto [draggedPage, draggedOrigin] = layout.previewPosition(state.candidate.hit.placement.id);
    const bool accepted = host().moveApplication(
        payload, ApplicationDropDestination::newBlock(target, draggedPage, draggedOrigin, layout.committedPageIDs()));
    if (!state_) return {};
    // Refused: the merge preview goes and the dragged item returns to its original frame at full
    // opacity.
    if (!accepted) {
        host().merge().clearPreview(false);
        return {state_->originalFrame, 1, false};
    }
    // The accepted change is adopted before the landing is staged, and the state is read afresh
    // afterwards.
    host().adoptCurrentSnapshot();
    const BlockDragState& landed = *state_;
    if (auto staged = host().merge().stageLanding(
            {target, landed.targetPageIndex, landed.targetOrigin, landed.candidate.hit.placement.id}))
        return {staged->targetFrame, 0, true, std::move(staged->artwork)};
    // The store's change stands; the rebuilt page shows the new block.
    host().merge().clearPreview(false);
    return {state_->originalFrame, 1, true};
}

// Works out where the item lands inside the block before asking the owner, because the block's
// rectangle belongs to the layout shown now. The landing becomes committed once the owner accepts.
ItemDrag::DropLanding ItemDrag::commitBlockInsertion(const ApplicationDragPayload& payload, const PagerHitRect& block) {
    const BlockDragState& state = *state_;
    const BlockID blockID = *block.action.blockID();
    const PlacementID& dragged = state.candidate.hit.placement.id;
    const std::optional<std::int64_t> index = state.targetBlockInsertionIndex;
    const Rect& from = state.originalFrame;
    // The fallback is a box of about a third of the item's size on the block's centre, fading out.
    // A 100 by 100 item over a block centred at (200, 150) ends at (184, 134), 32 by 32, with
    // opacity 0.
    DropLanding landing{Rect(block.rect.midX() - 0.16 * from.width(), block.rect.midY() - 0.16 * from.height(),
                             0.32 * from.width(), 0.32 * from.height()),
                        0, false};
    CompactBlockDropPreviews& previews = host().dropPreviews();
    // Presented as a placement under the dragged ID, so that the item's own slot can be found by
    // that ID in the rendering.
    const ApplicationDragPayload asPlaced{payload.applicationID, ApplicationDragSource::placement(dragged)};
    if (const auto rendering = previews.insertionRendering(blockID, asPlaced, dragged, index, block.rect)) {
        const auto& targets = rendering->applicationTargets;
        const auto mine = std::find_if(targets.begin(), targets.end(), [&](const CompactBlockApplicationTarget& t) {
            return t.application.placement.id == dragged;
        });
        // With a slot found, the item lands there at full opacity and carries the picture to morph
        // into; without one the fading box stays.
        if (mine != targets.end())
            landing = {mine->rect, 1, false, ApplicationDropArtwork::compact(*mine, host().displayScale())};
    }
    if (state.isValid)
        if (const auto rendering = previews.insertionRendering(blockID, payload, dragged, index, block.rect))
            previews.animateApplications(block, *rendering, false);
    if (!state_) return {};
    // Copied before the proposal, to tell afterwards whether the store changed anything.
    const DashboardDocument before = host().snapshot().signature.document;
    const auto destination = ApplicationDropDestination::blockInsertion(blockID, index);
    const bool accepted = host().moveApplication(payload, destination);
    if (!state_) return {};
    // A refusal discards the slot worked out above, its picture included.
    if (!accepted) return {state_->originalFrame, 1, false};
    host().dropSettlements().recordBlockLanding(payload.applicationID, destination);
    // An unchanged drop into the item's own block takes this back below. It keeps the slot as its
    // target, but settle() then drops the morph and restores the source at the end.
    landing.committed = true;
    // Dropped back into its own block where the store changed nothing: no move was made.
    if (state_->candidate.sourceBlockID == blockID)
        if (const auto current = host().currentSnapshot(); current && current->signature.document == before)
            landing.committed = false;
    return landing;
}

// ---- The landing

void ItemDrag::settle(const BlockDragState& state, Landing landing) {
    // Opens a settlement that finishDropSettlement() closes: at once when there is nothing to
    // animate, otherwise when the flight completes.
    host().dropSettlements().begin(state);
    // A later interaction changes this number, and the completion of the older landing then does
    // nothing.
    const std::int64_t generation = host().interactionGeneration();
    if (landing.committed) host().addRemovalReveal(state.candidate.hit.placement.id);
    // The preview is the block's own glass view, so it moves among the pages and needs no swap
    // with a hidden source.
    if (state.previewView && state.previewView == state.candidate.hit.glassView) {
        settleGlassView(state.previewView, state, landing.target, landing.committed);
        return;
    }
    if (!state.previewLayer) {
        host().finishDropSettlement();
        return;
    }
    if (landing.committed) host().dropSettlements().keepPreview(state.previewLayer);

    const bool isApplication = state.candidate.applicationPayload().has_value();
    layers::ScopedTransaction transaction(true);
    transaction.setCompletionBlock(
        [this, pager = std::weak_ptr<const void>(host().sharedPager()), state, generation, committed = landing.committed] {
            // The pager is locked before host() is used, since this object may be gone with it.
            const auto alive = pager.lock();
            if (!alive || host().interactionGeneration() != generation) return;
            // An uncommitted landing gives the source back: a lifted tile's own layer is restored,
            // while a separate preview is removed and its source shown in one transaction, so the
            // two change together. A committed one leaves its preview in place.
            if (!committed) {
                if (state.usesSourceLayer) {
                    host().restoreDraggedApplicationLayer(state, 1);
                } else {
                    layers::ScopedTransaction restore(true);
                    if (state.previewView) state.previewView->removeFromSuperview();
                    else state.previewLayer->removeFromSuperlayer();
                    host().setDraggedSourceVisible(true, state.candidate.hit);
                }
            }
            host().finishDropSettlement();
            host().refreshHover();
        });
    DragPreviewArtwork::Settle settle;
    settle.target = landing.target;
    settle.targetOpacity = landing.opacity;
    // A lifted tile keeps its size when it lands whole: the rebuilt page takes over anyway.
    settle.keepsSize = state.usesSourceLayer && landing.opacity == 1;
    // Mirrors placePreview(): an application's layer is moved by bounds and position, a block or a
    // view by its frame.
    settle.setsFrame = state.previewView != nullptr || !isApplication;
    // Only a landing that stands turns into its destination's picture.
    if (landing.committed) settle.morph = std::move(landing.morph);
    // Started while the transaction is open, so that the completion block set above belongs to
    // this flight.
    DragPreviewArtwork::animateSettle(*state.previewLayer, settle);
}

void ItemDrag::settleGlassView(const std::shared_ptr<ui::View>& view, const BlockDragState& state, const Rect& target,
                               bool didCommitMove) {
    // A glass that flies back returns to the page it was lifted from, even if the drag had turned
    // to another.
    const std::int64_t pageIndex = didCommitMove ? state.targetPageIndex : state.candidate.pageIndex;
    const std::int64_t generation = host().interactionGeneration();
    const bool isPaletteBlock = state.candidate.paletteBlock.has_value();
    // Pages lie side by side in one strip: with a view 1000 wide, x 40 on page 2 becomes 2040.
    const Rect onPage = target.offsetBy(host().view().bounds().width() * static_cast<double>(pageIndex), 0);

    // Held weakly, so a pending completion does not keep a removed view alive.
    std::weak_ptr<ui::View> weakView = view;
    GlassMotionOptions settle;
    settle.duration = DragPreviewArtwork::kSettleDuration;
    settle.completion = [this, pager = std::weak_ptr<const void>(host().sharedPager()), weakView, generation,
                         isPaletteBlock, didCommitMove] {
        const auto alive = pager.lock();
        if (!alive || host().interactionGeneration() != generation) return;
        {
            layers::ScopedTransaction transaction(true);
            if (auto settled = weakView.lock()) {
                // A block the owner did not create has nowhere to land.
                if (isPaletteBlock && !didCommitMove) settled->removeFromSuperview();
                else if (settled->layer()) settled->layer()->setZPosition(kBlockZPosition);
            }
        }
        host().finishDropSettlement();
        host().refreshHover();
    };
    host().glassMotions().animate(view, onPage, std::move(settle));
}

}  // namespace vintrel
