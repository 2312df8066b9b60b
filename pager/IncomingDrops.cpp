// Applications arriving on the pages from outside the grid: found by the expanded block's drag
// code, targeted like an in-grid drag, dropped straight from an expanded block.
#include "pager/IncomingDrops.h"

#include <algorithm>
#include <utility>

#include "document/BlockKinds.h"
#include "document/BlockSourceDescriptor.h"
#include "pager/ApplicationSystemDrag.h"
#include "pager/BlockDrag.h"
#include "pager/CompactBlockDropPreviews.h"
#include "pager/DragLayout.h"
#include "pager/DragOverlays.h"
#include "pager/DropSettlements.h"
#include "pager/ExpandedApplicationDragScene.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {
// The drop indicator and the edge indicator sit above every preview in the drag overlay.
constexpr double kIncomingDropIndicatorDepth = 900;
// Lower than the 900 of the drop indicator, so that one stays in front where the two overlap.
constexpr double kIncomingEdgeIndicatorDepth = 800;
}  // namespace

// The pager owns its host for its whole life, and every method below reaches the pages through it.
IncomingDrops::IncomingDrops(std::unique_ptr<Host> host) : host_(std::move(host)) {}

IncomingDrops::~IncomingDrops() = default;

ui::DragOperation IncomingDrops::operationFor(const ApplicationDragPayload& payload) {
    // An automatic block and a search result keep what they show, so their applications are
    // copied. A payload without a source counts as a move. The payload check, the answers to the
    // system and the landings all use this one rule.
    const bool copies = payload.source && (payload.source->kind() == ApplicationDragSource::Case::automaticBlock ||
                                           payload.source->isSearch());
    return copies ? ui::DragOperations::copy : ui::DragOperations::move;
}

// ---- From an expanded block

void IncomingDrops::endPresentation() {
    // The cell is held weakly and may be gone already. The link is dropped in either case, after
    // which updateExpandedCellDrag ignores late calls from that cell.
    if (auto source = expandedSource_.lock())
        if (auto context = source->dragContext()) context->endPresentation();
    expandedSource_.reset();
}

void IncomingDrops::reshowHeldExtraction() {
    const auto cell = expandedSource_.lock();
    // A settling cell has finished its drag, and an automatic block has no gap to show again,
    // since begin previews an extraction only for a payload with a placement.
    if (!cell || cell->isSettling() || cell->isAutomatic()) return;
    const auto context = cell->dragContext();
    const auto dragged = cell->dragApplication();
    if (!context || !context->isExtracting().value() || !dragged) return;
    host().dropPreviews().reshowExtraction(cell->blockID(), dragged->id());
}

void IncomingDrops::updateExpandedCellDrag(const std::shared_ptr<ExpandedApplicationDragSource>& cell,
                                           Point screenPoint) {
    // Only the cell its coordinator connected: once the presentation has ended, a late call
    // from the block's drag changes nothing.
    if (!cell || cell->isSettling() || expandedSource_.lock() != cell) return;
    const auto context = cell->dragContext();
    const ui::View& view = host().view();
    const auto w = view.window();
    const auto dragged = cell->dragApplication();
    if (!context || !context->isExtracting().value() || !w || !dragged) return;

    // This comes before the bounds test, so the dock follows the pointer outside the pages too.
    host().updateApplicationDragDock(screenPoint);
    const Point p = view.convertPointFrom(w->convertPointFromScreen(screenPoint), nullptr);
    if (!view.bounds().contains(p)) {
        // Leaving the view ends the drag for the pages but keeps expandedSource_. When the pointer
        // comes back, drag_ is empty and the code below begins again with the same cell.
        clear(false);
        return;
    }
    if (!drag_) {
        // The payload is built here because no pasteboard is involved. An automatic block is named
        // by its block id, any other source by the id of the dragged placement, which is also what
        // decides between copy and move.
        const ApplicationDragPayload payload{dragged->resolved.id,
                                             cell->isAutomatic() ? ApplicationDragSource::automaticBlock(cell->blockID())
                                                                 : ApplicationDragSource::placement(dragged->id())};
        begin(payload, cell, nullptr);
    }
    update(p);
    host().updateDragEdgePaging(p);
}

void IncomingDrops::begin(const ApplicationDragPayload& payload,
                          const std::shared_ptr<ExpandedApplicationDragSource>& expandedSource,
                          const std::shared_ptr<IncomingDrops>& pagerSource) {
    {
        layers::ScopedTransaction transaction(true);
        // The former drag has to go first: clear also resets pagerSource_, so a source assigned
        // before this call would be lost.
        clear(false);
        pagerSource_ = pagerSource;
        host().holdPagesForArrival();

        auto drag = std::make_unique<IncomingApplicationDrag>();
        drag->payload = payload;
        const auto sourcePlacement = payload.source ? payload.source->placementID() : std::nullopt;
        // An application that has a placement is previewed under its own id, so the layout can
        // treat it as the same item. One without gets a random id, which names it in the layout,
        // the block previews and the merge until the drag ends.
        drag->previewPlacementID = sourcePlacement ? *sourcePlacement : PlacementID(foundation::Uuid::random());
        // The drag aims at the page in view until turnToPage names another.
        drag->targetPageIndex = host().currentPage();
        drag_ = std::move(drag);
        host().hideEditingHover();

        if (expandedSource) {
            host().connectCell(*expandedSource);
            // Only an application with a placement is shown as taken out of its block; others
            // leave the block as it was.
            if (sourcePlacement) host().dropPreviews().previewExtraction(expandedSource->blockID(), *sourcePlacement);
        }

        host().dragOverlays().mountIndicators({.dropDepth = kIncomingDropIndicatorDepth,
                                               .dropCornerRadius = 12,
                                               .edgeDepth = kIncomingEdgeIndicatorDepth});
    }
    // Released again in clear, which is why each drag that begins here has to end there.
    host().observeResignKey();
}

void IncomingDrops::clear(bool keepingLayout) {
    // Done even when no drag is followed, so a prepared transition cannot outlast the drag it was
    // made for. Everything after the next line runs once for each drag, and calling clear again
    // does no harm.
    prepared_.reset();
    if (!drag_) return;
    // A displacement still waiting would otherwise move items aside for a drag that has ended.
    host().dragLayout().cancelPendingDisplacement();
    host().merge().clearPreview(false);
    host().dropPreviews().restoreInsertion(keepingLayout, false);
    layers::ScopedTransaction transaction(true);
    host().endDragPreview(keepingLayout);
    // The drag is dropped only after its previews have been taken down, so the calls above still
    // find it. expandedSource_ is left alone, because its cell may bring the drag back.
    drag_.reset();
    pagerSource_.reset();
    host().releaseResignKeyUnlessHeld();
}

void IncomingDrops::turnToPage(std::int64_t pageIndex) {
    if (!drag_) return;
    // A block preview belongs to the page being left, and so does the destination reset below.
    // Until the next update chooses a target on the new page there is none.
    host().dropPreviews().restoreInsertion(false, false);
    drag_->targetPageIndex = pageIndex;
    drag_->destination.reset();
}

// ---- Targeting

std::optional<Rect> IncomingDrops::draggedRect(Point p) const {
    const ui::View& view = host().view();
    const auto w = view.window();
    // The sources are tried from the most exact to the least. The picture in the scene's panel is
    // on screen, so its frame is used as it stands, wherever the pointer holds it.
    if (const auto cell = expandedSource_.lock(); cell && w)
        if (const auto scene = cell->dragScene(); scene && scene->artwork() && scene->panel()) {
            const Rect onScreen = scene->panel()->convertRectToScreen(scene->artwork()->frame());
            return view.convertRectFrom(w->convertRectFromScreen(onScreen), nullptr);
        }
    if (const auto source = pagerSource_.lock(); source && w)
        if (const auto& native = source->host().nativeApplicationDrag()) {
            // A system drag gives no live frame, so the frame at its start is moved as far as the
            // pointer has gone. With a start point of (100, 100) and the pointer now at (130, 90),
            // a frame at (80, 80) moves to (110, 70).
            const Point pointer = w->convertPointToScreen(view.convertPointTo(p, nullptr));
            const Rect moved = native->startScreenFrame.offsetBy(pointer.x - native->startScreenPoint.x,
                                                                 pointer.y - native->startScreenPoint.y);
            return view.convertRectFrom(w->convertRectFromScreen(moved), nullptr);
        }
    // The same shift, made in the view's own coordinates, where the original frame and the start
    // point were recorded.
    if (const BlockDragState* own = host().leavingDragState())
        return own->originalFrame.offsetBy(p.x - own->candidate.startPoint.x, p.y - own->candidate.startPoint.y);
    // No picture is known, so update goes by the pointer alone.
    return std::nullopt;
}

void IncomingDrops::update(Point p) {
    // Recorded before the test for a drag, so the latest point is known even when nothing is being
    // followed.
    host().setLatestDragPoint(p);
    if (!drag_ || !host().gridGeometry()) return;
    const std::vector<DashboardPage> pages = host().dragLayout().shownPages();
    // A working copy, since the preview calls below may end the drag and destroy drag_. Only the
    // destination is written back, and only if the drag is still there.
    IncomingApplicationDrag drag = *drag_;
    const std::int64_t pageIndex = drag.targetPageIndex;
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pages.size())) return;
    // Starting from none means that a branch which accepts nothing needs no code of its own to
    // refuse.
    drag.destination.reset();
    const PageID pageID = pages[static_cast<std::size_t>(pageIndex)].id;
    const GridGeometry& geometry = *host().gridGeometry();
    const auto& pageHitRects = host().pageHitRects();
    auto& dropPreviews = host().dropPreviews();
    auto& overlays = host().dragOverlays();
    auto& merge = host().merge();
    auto& layout = host().dragLayout();

    // Where the dragged picture stands decides the cell; without one, the pointer does.
    Point centre = p;
    std::optional<GridPoint> cell;
    std::optional<PagerHitRect> blockTarget;
    if (const auto rect = draggedRect(p)) {
        // The offset stays zero unless a pager's own tile is dragged; it shifts the picture's
        // middle to the centre used for targeting.
        Point offset;
        if (const auto source = pagerSource_.lock(); source && source->host().leavingDragState())
            offset = source->host().leavingDragState()->candidate.dragCenterOffset;
        else if (const BlockDragState* own = host().leavingDragState())
            offset = own->candidate.dragCenterOffset;
        centre = {rect->midX() + offset.x, rect->midY() + offset.y};
        // Inside the view the picture's corner picks the nearest cell. With an item of 100 by 80
        // and a centre of (250, 300) that corner is (200, 340): half the height is added because y
        // grows upwards. Outside the view the cell under the pointer is taken instead.
        cell = host().view().bounds().contains(p)
                   ? geometry.nearestOrigin({centre.x - geometry.itemSize.width / 2,
                                             centre.y + geometry.itemSize.height / 2},
                                            {1, 1})
                   : geometry.gridPoint(p);
        if (cell) blockTarget = host().blockDropTarget(pageIndex, p, centre, *cell);
    } else {
        cell = geometry.gridPoint(p);
    }
    // A page the drag added has no records: nothing on it is a block.
    if (pageIndex >= static_cast<std::int64_t>(pageHitRects.size())) {
        blockTarget.reset();
    } else if (!blockTarget) {
        // Without a target from the picture, the pointer may still lie inside a block; the first
        // hit that contains it wins.
        for (const PagerHitRect& hit : pageHitRects[static_cast<std::size_t>(pageIndex)])
            if (hit.action.kind() == PagerAction::Case::openBlock && hit.rect.contains(p)) {
                blockTarget = hit;
                break;
            }
    }
    // Anything that does not open a block is left to the merge and cell branches. Past this line
    // the target is known to carry a block id.
    if (blockTarget && blockTarget->action.kind() != PagerAction::Case::openBlock) blockTarget.reset();

    if (blockTarget) {
        // Each branch first takes down the previews of the others, so one kind is shown at a time.
        // Over a block the shown displacement goes too, and the pages return to their places.
        merge.clearPreview(false);
        layout.cancelPendingDisplacement();
        layout.dropShown();
        const BlockID blockID = *blockTarget->action.blockID();
        const auto& blocks = host().snapshot().signature.document.blocks;
        const auto record =
            std::find_if(blocks.begin(), blocks.end(), [&](const BlockRecord& r) { return r.id == blockID; });
        // Only a manual block that is not the settings block takes applications. A block the
        // snapshot no longer lists takes nothing.
        const bool takes = record != blocks.end() &&
                           record->content.source.kind == BlockSourceDescriptor::manual().kind &&
                           record->kind != BlockKinds::settings;
        if (takes) {
            // An empty index is a valid answer and means the end of the block; perform relies on
            // that when it gathers the block's cells.
            const auto index = host().blockInsertionIndex(*blockTarget, drag.payload, p, centre);
            dropPreviews.previewInsertion(*blockTarget, {drag.payload, drag.previewPlacementID, index, true});
            drag.destination = ApplicationDropDestination::blockInsertion(blockID, index);
        } else {
            // A block that refuses still gets the indicator below, drawn as not accepted, while
            // the destination stays empty.
            dropPreviews.restoreInsertion(false, false);
        }
        overlays.updateDropIndicator(blockTarget->blockTransitionRect.value_or(blockTarget->rect),
                                     blockTarget->layer ? blockTarget->layer->cornerRadius() : 12, takes);
    } else if (const auto mergeTarget = host().mergeTarget(pageIndex, centre, drag.previewPlacementID)) {
        dropPreviews.restoreInsertion(false, false);
        layout.cancelPendingDisplacement();
        // The displacement is only cancelled above, not dropped as over a block, so the layout
        // already previewed stays while the merge is shown.
        merge.showPreview(*mergeTarget, pageIndex);
        // Where the arriving application stands in the preview layout, when it is shown there.
        const auto [draggedPageID, draggedOrigin] = layout.previewPosition(drag.previewPlacementID);
        // The destination carries the target's id, the position of the arriving application in the
        // preview and the ids of the pages, so the move can be proposed from it alone.
        drag.destination = ApplicationDropDestination::newBlock(mergeTarget->placement.id, draggedPageID, draggedOrigin,
                                                                layout.pageIDs(pageIndex));
        overlays.updateDropIndicator(mergeTarget->rect, 12, true);
    } else if (const auto frame = cell ? geometry.frame(*cell, {1, 1}) : std::nullopt) {
        merge.clearPreview(false);
        dropPreviews.restoreInsertion(false, false);
        const GridPlacement placement{drag.previewPlacementID, DashboardItemReference::application(drag.payload.applicationID),
                                      *cell, {1, 1}};
        // The layout may hold a cell other than the one just found. The displacement, the
        // destination and the indicator all use the held cell, so the drop goes where the preview
        // shows it.
        const GridPoint held = layout.heldTargetOrigin(*cell, pageID, drag.previewPlacementID, centre, geometry);
        // A refusal leaves no destination, and the indicator is then drawn as not accepted at the
        // same cell.
        const bool accepted = layout.scheduleDisplacement(placement, pageID, held, centre);
        if (accepted) drag.destination = ApplicationDropDestination::page(pageID, held, layout.pageIDs(pageIndex));
        overlays.updateDropIndicator(geometry.frame(held, {1, 1}).value_or(*frame), 12, accepted);
    } else {
        // There is no block, tile or cell at this point, so each preview is undone and the
        // indicator hidden.
        merge.clearPreview(false);
        layout.cancelPendingDisplacement();
        layout.dropShown();
        dropPreviews.restoreInsertion(false, false);
        layers::ScopedTransaction transaction(true);
        overlays.hideDropIndicator();
    }
    // A preview step may have ended the drag.
    if (drag_) drag_->destination = drag.destination;
}

// ---- Dropped straight from an expanded block

std::optional<ApplicationMerge::LandingRequest> IncomingDrops::mergeLanding() const {
    // Only a drop that makes a new block has a merge to land; for any other kind commit keeps the
    // transition it was given.
    if (!drag_ || !drag_->destination) return std::nullopt;
    const auto* merge = drag_->destination->newBlockValue();
    if (!merge) return std::nullopt;
    // The target's origin is read from the previewed pages, where it may stand in another cell
    // than in the document. This is why callers ask before they commit.
    const std::vector<DashboardPage> pages = host().dragLayout().shownPages();
    const std::int64_t pageIndex = drag_->targetPageIndex;
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pages.size())) return std::nullopt;
    const auto& placements = pages[static_cast<std::size_t>(pageIndex)].placements;
    const auto target = std::find_if(placements.begin(), placements.end(),
                                     [&](const GridPlacement& g) { return g.id == merge->targetPlacementID; });
    // A target that is not on the page the drag aims at has no place for the merge to start from.
    if (target == placements.end()) return std::nullopt;
    return ApplicationMerge::LandingRequest{merge->targetPlacementID, pageIndex, target->origin,
                                            drag_->previewPlacementID};
}

bool IncomingDrops::performExpandedCellDrop(const std::shared_ptr<ExpandedApplicationDragSource>& cell,
                                            Point screenPoint) {
    // Targets the point of release first. If that point lies outside the view, the call clears
    // drag_ and the test below refuses the drop.
    updateExpandedCellDrag(cell, screenPoint);
    const ui::View& view = host().view();
    const auto w = view.window();
    if (!cell || !w || !drag_ || !drag_->destination) return false;
    const auto dragged = cell->dragApplication();
    if (!dragged) return false;
    // Copies of both are kept, since the drag is cleared before this method has finished.
    const ApplicationDragPayload payload = drag_->payload;
    const ApplicationDropDestination destination = *drag_->destination;
    auto transition = makeTransition(dragged->resolved.application, cell->cellBounds().size, destination);
    // Given up before anything has been proposed, so the document is unchanged and no settlement
    // is open.
    if (!transition) return false;
    const auto merge = mergeLanding();

    // Opened before the move and to be closed exactly once: after a refused move, by the landing's
    // completion, or at the end when no landing was started.
    host().settlements().beginLanding();
    if (!host().proposeMove(payload, destination)) {
        host().finishDropSettlement();
        return false;
    }
    // The transition stays set, because commit may replace its contents but does not empty it.
    transition = commit(payload, destination, std::move(transition), merge, cell.get());

    bool landing = false;
    // The picture can fly only while the cell is still being dragged and has a scene. Otherwise
    // the move stands and the settlement is closed below.
    if (cell->isDragging() && !cell->isSettling() && cell->dragScene()) {
        // Held weakly, so a landing still under way does not keep the pager alive.
        std::weak_ptr<IncomingDrops> weak = weak_from_this();
        DashboardLandingRequest request;
        request.screenFrame = w->convertRectToScreen(view.convertRectTo(transition->targetFrame, nullptr));
        // The artwork was laid out for the frame on the page and has to be scaled to the same
        // frame on the screen.
        request.artwork = IncomingLandings::scaledToScreen(transition->artwork, transition->targetFrame, request.screenFrame);
        request.operation = operationFor(payload);
        request.usesDestinationCaptionImmediately = destination.kind() == ApplicationDropDestination::Case::page;
        // A landing that outlives the presentation finds its count already forgotten.
        IncomingLandings::beginCellLanding(*cell, std::move(request), [weak, generation = host().interactionGeneration()] {
            if (auto self = weak.lock(); self && self->host().interactionGeneration() == generation)
                self->host().finishDropSettlement();
        });
        landing = true;
    }
    clear(true);
    // The block is rebuilt with the drop: its gap stays until then.
    host().dropPreviews().restoreExtraction(true);
    // With no landing there is no completion to call this, and the settlement would stay open.
    if (!landing) host().finishDropSettlement();
    return true;
}

void IncomingDrops::finishExpandedCellDrag(bool committed) {
    host().hideApplicationDragDock();
    // After a committed drop the layout stays as previewed until the rebuild; otherwise the items
    // go back to their places.
    clear(committed);
    host().dropPreviews().restoreExtraction(committed);
    // Released last, after the previews are restored. From here on updateExpandedCellDrag refuses
    // this cell.
    expandedSource_.reset();
    if (committed) host().markPagesForRebuild();
    // A rebuild has to wait while a drop is settling or a page is animating. In that case the mark
    // stays set and nothing is rebuilt here.
    if (host().needsPageRebuild() && host().settlements().active() == 0 && !host().isAnimatingPage())
        host().rebuildPages();
}

}  // namespace vintrel
