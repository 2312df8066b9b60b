// Applications arriving on the pages from outside the grid: found by the expanded block's drag
// code, targeted like an in-grid drag, dropped straight from an expanded block.
#include <algorithm>
#include <utility>

#include "document/BlockKinds.h"
#include "document/BlockSourceDescriptor.h"
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationSystemDrag.h"
#include "pager/BlockDrag.h"
#include "pager/DropSettlements.h"
#include "pager/ExpandedApplicationDragScene.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {
// The drop indicator and the edge indicator sit above every preview in the drag overlay.
constexpr double kIncomingDropIndicatorDepth = 900;
constexpr double kIncomingEdgeIndicatorDepth = 800;
}  // namespace

// Searches depth first and returns the first pager that does not show search results. A search
// results pager is passed over, but its subviews are still searched.
std::shared_ptr<ApplicationPagerView> ApplicationPagerView::dashboardPager(const std::shared_ptr<ui::View>& view) {
    if (!view) return nullptr;
    if (auto pager = std::dynamic_pointer_cast<ApplicationPagerView>(view); pager && !pager->isSearchResultsPager())
        return pager;
    for (const auto& subview : view->subviews())
        if (auto found = dashboardPager(subview)) return found;
    return nullptr;
}

ui::DragOperation ApplicationPagerView::incomingDragOperation(const ApplicationDragPayload& payload) {
    // An automatic block or a search keeps its application, so those drags copy. All others,
    // including a payload without a source, move.
    const bool copies = payload.source && (payload.source->kind() == ApplicationDragSource::Case::automaticBlock ||
                                           payload.source->isSearch());
    return copies ? ui::DragOperations::copy : ui::DragOperations::move;
}

// ---- From an expanded block

void ApplicationPagerView::updateExpandedBlockApplicationDrag(const std::shared_ptr<ExpandedApplicationDragSource>& cell,
                                                              Point screenPoint) {
    // Only the cell its coordinator connected: once the presentation has ended, a late call
    // from the block's drag changes nothing.
    if (!cell || cell->isSettling() || expandedApplicationDragSource_.lock() != cell) return;
    const auto context = cell->dragContext();
    const auto w = window();
    const auto dragged = cell->dragApplication();
    // Until the context reports that the application is being extracted, the drag still belongs to
    // the block and the pages stay as they are.
    if (!context || !context->isExtracting().value() || !w || !dragged) return;

    // The Dock is followed before the bounds check, because the pointer has usually left the pager
    // by the time it nears the Dock.
    outgoing_->updateDockApproach(screenPoint);
    const Point p = convertPointFrom(w->convertPointFromScreen(screenPoint), nullptr);
    if (!bounds().contains(p)) {
        // Leaving the pager ends the incoming drag entirely; coming back begins a new one below,
        // with a fresh baseline.
        clearIncomingApplicationDrag(false);
        return;
    }
    // The drag begins on the first position inside the pager. An automatic block's application is
    // identified by its block, any other by its placement, which is what lets the drop move that
    // placement.
    if (!incomingApplicationDrag_) {
        const ApplicationDragPayload payload{dragged->resolved.id,
                                             cell->isAutomatic() ? ApplicationDragSource::automaticBlock(cell->blockID())
                                                                 : ApplicationDragSource::placement(dragged->id())};
        beginIncomingApplicationDrag(payload, cell, nullptr);
    }
    // Targeting comes before paging: it records the point that a page turn replays.
    updateIncomingApplicationDrag(p);
    updateDragEdgePaging(p);
}

void ApplicationPagerView::beginIncomingApplicationDrag(const ApplicationDragPayload& payload,
                                                        const std::shared_ptr<ExpandedApplicationDragSource>& expandedSource,
                                                        const std::shared_ptr<ApplicationPagerView>& pagerSource) {
    {
        layers::ScopedTransaction transaction(true);
        // An earlier incoming drag is cleared before any new state is set, or its clean-up would
        // undo what is set up here.
        clearIncomingApplicationDrag(false);
        incomingApplicationPagerSource_ = pagerSource;
        clearApplicationSelection();
        stopPageAnimation();
        // The strip is put exactly on the current page once its animation has stopped: page 2 at a
        // width of 1000 gives -2000. Cells would otherwise be worked out against a half-turned
        // page.
        setPagesTranslation(-static_cast<double>(currentPage_) * bounds().width());
        paging_->forgetPress();
        outgoing_->forgetSearchPress();
        dragOverlays_->retireWindowLevel(false);
        // The committed pages become the baseline from which previews are worked out, so this must
        // precede the first targeting.
        dragLayout_->begin(snapshot_.signature.document.pages);

        auto drag = std::make_unique<IncomingApplicationDrag>();
        drag->payload = payload;
        const auto sourcePlacement = payload.source ? payload.source->placementID() : std::nullopt;
        // A moved application keeps its placement's identifier; any other gets a random one. It is
        // chosen once for the whole drag, so each preview and the final landing find the same
        // placement.
        drag->previewPlacementID = sourcePlacement ? *sourcePlacement : PlacementID(foundation::Uuid::random());
        drag->targetPageIndex = currentPage_;
        incomingApplicationDrag_ = std::move(drag);
        updateEditingHover(std::nullopt, false, true);

        // Connecting the context ties the cell to this pager. Only a real placement leaves a gap
        // in its block; an application from an automatic block has none to take out.
        if (expandedSource) {
            if (auto context = expandedSource->dragContext()) context->connect(sharedAs<ApplicationPagerView>());
            if (sourcePlacement) dropPreviews_->previewExtraction(expandedSource->blockID(), *sourcePlacement);
        }

        dragOverlays_->mountIndicators({.dropDepth = kIncomingDropIndicatorDepth,
                             .dropCornerRadius = 12,
                             .edgeDepth = kIncomingEdgeIndicatorDepth});
    }
    observeResignKey();
}

// ---- Targeting

std::optional<Rect> ApplicationPagerView::incomingDraggedRect(Point p) const {
    // Tries three sources in turn: the picture in an expanded block's scene, the system drag of
    // another pager, then this pager's own drag. With none of them there is no rectangle, and
    // targeting falls back on the pointer.
    const auto w = window();
    if (const auto cell = expandedApplicationDragSource_.lock(); cell && w)
        if (const auto scene = cell->dragScene(); scene && scene->artwork() && scene->panel()) {
            // The artwork lives in the scene's own panel, so its frame goes through screen
            // coordinates to reach this view.
            const Rect onScreen = scene->panel()->convertRectToScreen(scene->artwork()->frame());
            return convertRectFrom(w->convertRectFromScreen(onScreen), nullptr);
        }
    if (const auto source = incomingApplicationPagerSource_.lock(); source && w)
        if (const auto& native = source->outgoing().nativeDrag()) {
            const Point pointer = w->convertPointToScreen(convertPointTo(p, nullptr));
            // The start frame is moved by as far as the pointer has travelled on screen: a frame
            // at x 100 grabbed at 120 stands at 150 once the pointer is at 170.
            const Rect moved = native->startScreenFrame.offsetBy(pointer.x - native->startScreenPoint.x,
                                                                 pointer.y - native->startScreenPoint.y);
            return convertRectFrom(w->convertRectFromScreen(moved), nullptr);
        }
    if (const BlockDragState* own = outgoing_->sourceState())
        return own->originalFrame.offsetBy(p.x - own->candidate.startPoint.x, p.y - own->candidate.startPoint.y);
    return std::nullopt;
}

void ApplicationPagerView::updateIncomingApplicationDrag(Point p) {
    // The point is kept even when targeting cannot go on, since transitionDraggedItem reads it
    // after a page turn.
    latestDragPoint_ = p;
    if (!incomingApplicationDrag_ || !gridGeometry_) return;
    const std::vector<DashboardPage> pages = dragLayout_->shownPages();
    // Works on a copy, because the preview steps below may end the drag and destroy the original.
    // The destination is cleared here and written back at the end, so an old one does not survive
    // a position that accepts nothing.
    IncomingApplicationDrag drag = *incomingApplicationDrag_;
    const std::int64_t pageIndex = drag.targetPageIndex;
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pages.size())) return;
    drag.destination.reset();
    const PageID pageID = pages[static_cast<std::size_t>(pageIndex)].id;
    const GridGeometry& geometry = *gridGeometry_;

    // Where the dragged picture stands decides the cell; without one, the pointer does.
    Point centre = p;
    std::optional<GridPoint> cell;
    std::optional<HitRect> blockTarget;
    // A picture's centre, corrected by the offset stored when the drag began, stands for the
    // application. The pointer still matters for whether the drag is inside the pager and for
    // finding blocks.
    if (const auto rect = incomingDraggedRect(p)) {
        Point offset;
        if (const auto source = incomingApplicationPagerSource_.lock(); source && source->outgoing().sourceState())
            offset = source->outgoing().sourceState()->candidate.dragCenterOffset;
        else if (const BlockDragState* own = outgoing_->sourceState())
            offset = own->candidate.dragCenterOffset;
        centre = {rect->midX() + offset.x, rect->midY() + offset.y};
        // The grid is asked with the corner of an item centred on the picture. For a centre of
        // (300, 400) and an item of 100 × 120 that is (250, 460), half a width to the left and
        // half a height up in y.
        cell = bounds().contains(p) ? geometry.nearestOrigin({centre.x - geometry.itemSize.width / 2,
                                                              centre.y + geometry.itemSize.height / 2},
                                                             {1, 1})
                                    : geometry.gridPoint(p);
        if (cell) blockTarget = dropTargets_->block(pageIndex, p, centre, *cell);
    } else {
        cell = geometry.gridPoint(p);
    }
    // A page the drag added has no records: nothing on it is a block.
    if (pageIndex >= static_cast<std::int64_t>(pageHitRects_.size())) {
        blockTarget.reset();
    } else if (!blockTarget) {
        // When the drop targets name no block, one directly under the pointer still counts.
        for (const HitRect& hit : pageHitRects_[static_cast<std::size_t>(pageIndex)])
            if (hit.action.kind() == Action::Case::openBlock && hit.rect.contains(p)) {
                blockTarget = hit;
                break;
            }
    }
    // What the drop targets return may be a record of another kind, and only an open-block record
    // is handled as a block below.
    if (blockTarget && blockTarget->action.kind() != Action::Case::openBlock) blockTarget.reset();

    if (blockTarget) {
        // From here exactly one of four cases applies: a block, a merge with another item, a free
        // cell, or nothing. Each clears the previews of the others, so that two targets are never
        // shown together.
        applicationMerge_->clearPreview(false);
        dragLayout_->cancelPendingDisplacement();
        dragLayout_->dropShown();
        const BlockID blockID = *blockTarget->action.blockID();
        // A block that takes no applications still gets the indicator, marked as refusing, but the
        // destination stays empty and a drop there is turned down.
        const bool takes = dropTargets_->takesApplications(blockID);
        if (takes) {
            // The same index goes into the preview and the destination, so the application lands
            // in the gap that was shown.
            const auto index = dropTargets_->insertionIndex(*blockTarget, drag.payload, p, centre);
            dropPreviews_->previewInsertion(*blockTarget, {drag.payload, drag.previewPlacementID, index, true});
            drag.destination = ApplicationDropDestination::blockInsertion(blockID, index);
        } else {
            dropPreviews_->restoreInsertion(false, false);
        }
        dragOverlays_->updateDropIndicator(blockTarget->blockTransitionRect.value_or(blockTarget->rect),
                            blockTarget->layer ? blockTarget->layer->cornerRadius() : 12, takes);
    } else if (const auto merge = dropTargets_->merge(pageIndex, centre, drag.previewPlacementID)) {
        // A merge leaves the shown layout in place and only stops a displacement still to come;
        // otherwise the item being merged with could move away from under the picture.
        dropPreviews_->restoreInsertion(false, false);
        dragLayout_->cancelPendingDisplacement();
        applicationMerge_->showPreview(*merge, pageIndex);
        // Where the arriving application stands in the preview layout, when it is shown there.
        std::optional<PageID> draggedPageID;
        std::optional<GridPoint> draggedOrigin;
        if (dragLayout_->previewPages())
            for (const DashboardPage& page : *dragLayout_->previewPages()) {
                const auto found = std::find_if(page.placements.begin(), page.placements.end(),
                                                [&](const GridPlacement& g) { return g.id == drag.previewPlacementID; });
                if (found == page.placements.end()) continue;
                draggedPageID = page.id;
                draggedOrigin = found->origin;
                break;
            }
        // The destination carries the dragged item's place in the preview, if it has one, and the
        // page's identifiers, so the commit can refer to the layout seen on screen.
        drag.destination = ApplicationDropDestination::newBlock(merge->placement.id, draggedPageID, draggedOrigin,
                                                                dragLayout_->pageIDs(pageIndex));
        dragOverlays_->updateDropIndicator(merge->rect, 12, true);
    } else if (const auto frame = cell ? geometry.frame(*cell, {1, 1}) : std::nullopt) {
        applicationMerge_->clearPreview(false);
        dropPreviews_->restoreInsertion(false, false);
        const GridPlacement placement{drag.previewPlacementID, DashboardItemReference::application(drag.payload.applicationID),
                                      *cell, {1, 1}};
        // The held origin can differ from the cell just worked out. The destination and the
        // indicator both use the held one, so the application lands where the indicator stands;
        // the plain cell's frame is only the fallback for drawing.
        const GridPoint held = dragLayout_->heldTargetOrigin(*cell, pageID, drag.previewPlacementID, centre, geometry);
        const bool accepted = dragLayout_->scheduleDisplacement(placement, pageID, held, centre);
        // A refused displacement leaves the destination empty, and the indicator shows the
        // refusal.
        if (accepted) drag.destination = ApplicationDropDestination::page(pageID, held, dragLayout_->pageIDs(pageIndex));
        dragOverlays_->updateDropIndicator(geometry.frame(held, {1, 1}).value_or(*frame), 12, accepted);
    } else {
        // No block, merge or cell was found, so the shown layout and all previews are taken back.
        applicationMerge_->clearPreview(false);
        dragLayout_->cancelPendingDisplacement();
        dragLayout_->dropShown();
        dropPreviews_->restoreInsertion(false, false);
        layers::ScopedTransaction transaction(true);
        dragOverlays_->hideDropIndicator();
    }
    // A preview step may have ended the drag.
    if (incomingApplicationDrag_) incomingApplicationDrag_->destination = drag.destination;
}

// ---- Dropped straight from an expanded block

std::optional<ApplicationPagerView::MergeLandingRequest> ApplicationPagerView::incomingMergeLanding() const {
    // Reads the drag and the shown pages, so it must run before the drop is committed and the drag
    // is cleared. It yields nothing unless the destination is a new block whose target placement
    // is still on the target page.
    if (!incomingApplicationDrag_ || !incomingApplicationDrag_->destination) return std::nullopt;
    const auto* merge = incomingApplicationDrag_->destination->newBlockValue();
    if (!merge) return std::nullopt;
    const std::vector<DashboardPage> pages = dragLayout_->shownPages();
    const std::int64_t pageIndex = incomingApplicationDrag_->targetPageIndex;
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pages.size())) return std::nullopt;
    const auto& placements = pages[static_cast<std::size_t>(pageIndex)].placements;
    const auto target = std::find_if(placements.begin(), placements.end(),
                                     [&](const GridPlacement& g) { return g.id == merge->targetPlacementID; });
    if (target == placements.end()) return std::nullopt;
    return MergeLandingRequest{merge->targetPlacementID, pageIndex, target->origin,
                               incomingApplicationDrag_->previewPlacementID};
}

void ApplicationPagerView::adoptCommittedSnapshot(const ApplicationDragPayload& payload) {
    if (!currentSnapshot_) return;
    DashboardRenderSnapshot committed = currentSnapshot_();
    // The old snapshot must still be in place here, because the emptied block is found by
    // comparing it with the committed one. Only then is it replaced.
    trackEmptyBlockExtraction(payload, committed);
    snapshot_ = std::move(committed);
}

bool ApplicationPagerView::performExpandedBlockApplicationDrop(const std::shared_ptr<ExpandedApplicationDragSource>& cell,
                                                               Point screenPoint) {
    // Targets once more at the release point, so the drop does not use the destination of an
    // earlier move.
    updateExpandedBlockApplicationDrag(cell, screenPoint);
    const auto w = window();
    if (!cell || !w || !incomingApplicationDrag_ || !incomingApplicationDrag_->destination) return false;
    const auto dragged = cell->dragApplication();
    if (!dragged) return false;
    // Both are copied, because the move callback and the clean-up below can end the drag that owns
    // them.
    const ApplicationDragPayload payload = incomingApplicationDrag_->payload;
    const ApplicationDropDestination destination = *incomingApplicationDrag_->destination;
    auto transition = makeIncomingDropTransition(dragged->resolved.application, cell->cellBounds().size, destination);
    if (!transition) return false;
    const auto mergeLanding = incomingMergeLanding();

    // The landing is counted before the owner is asked, as the callback may bring a new snapshot
    // at once. Each path from here must reach finishDropSettlement once: on refusal, at the end
    // without a flight, or through the cell's settlement.
    dropSettlements_->beginLanding();
    // Without a callback the move counts as refused, and nothing is committed.
    const bool accepted = callbacks_.onMoveApplication && callbacks_.onMoveApplication(payload, destination);
    if (!accepted) {
        finishDropSettlement();
        return false;
    }
    transition = commitIncomingDrop(payload, destination, std::move(transition), mergeLanding, cell.get());

    bool landing = false;
    // A flight needs a cell that is still dragging and has a scene; otherwise the drop stays
    // committed and settles at once.
    if (cell->isDragging() && !cell->isSettling() && cell->dragScene()) {
        std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
        DashboardLandingRequest request;
        // The target frame goes from this view through the window to the screen, because the
        // picture flies in the scene's panel and not in the pager.
        request.screenFrame = w->convertRectToScreen(convertRectTo(transition->targetFrame, nullptr));
        request.artwork = scaledToScreen(transition->artwork, transition->targetFrame, request.screenFrame);
        request.operation = incomingDragOperation(payload);
        request.usesDestinationCaptionImmediately = destination.kind() == ApplicationDropDestination::Case::page;
        // A landing that outlives the presentation finds its count already forgotten.
        beginCellLanding(*cell, std::move(request), [weak, generation = interactionGeneration_] {
            if (auto pager = weak.lock(); pager && pager->interactionGeneration_ == generation)
                pager->finishDropSettlement();
        });
        landing = true;
    }
    clearIncomingApplicationDrag(true);
    // The block is rebuilt with the drop: its gap stays until then.
    dropPreviews_->restoreExtraction(true);
    if (!landing) finishDropSettlement();
    return true;
}

namespace {

// Settles a cell's landing once: when the cell reports that it ended, or, when the cell lets
// the landing go without a report, through `unreported`.
class CellLandingSettlement {
public:
    using Settle = std::function<void()>;
    CellLandingSettlement(Settle settle, std::function<void(Settle)> unreported)
        : settle_(std::move(settle)), unreported_(std::move(unreported)) {}
    ~CellLandingSettlement() {
        // Passes on a settlement that was never reported. After a report settle_ is empty, so the
        // destructor does nothing.
        if (settle_ && unreported_) unreported_(std::move(settle_));
    }
    CellLandingSettlement(const CellLandingSettlement&) = delete;
    CellLandingSettlement& operator=(const CellLandingSettlement&) = delete;
    void reported() {
        // The function is taken out before it is called, so a second report, or one made from
        // inside the call, finds nothing left to run.
        if (auto settle = std::exchange(settle_, nullptr)) settle();
    }

private:
    Settle settle_;
    std::function<void(Settle)> unreported_;
};

}  // namespace

void ApplicationPagerView::beginCellLanding(ExpandedApplicationDragSource& cell, DashboardLandingRequest request,
                                            std::function<void()> settle) {
    // The picture flies in the cell's scene; kept here, it flies on when the cell goes.
    auto scene = cell.dragScene();
    // The end is fixed as a point in time when the flight begins, so a settlement without a report
    // can wait just for what is left: if the cell lets go 0.1 seconds in, the wait is the
    // landing's duration less 0.1.
    const double endsAt = foundation::Clock::shared()->uptime() + ExpandedApplicationDragScene::kLandingDuration;
    auto settlement = std::make_shared<CellLandingSettlement>(
        std::move(settle), [scene = std::move(scene), endsAt](CellLandingSettlement::Settle settle) {
            // Posted: the cell is being taken apart now, and the settlement rebuilds the pages.
            const double remaining = std::max(0.0, endsAt - foundation::Clock::shared()->uptime());
            // The posted work also holds the scene, which keeps the picture alive until the
            // settlement has run. A flight that is already past its end waits 0 seconds but is
            // still posted.
            foundation::MainQueue::postAfter(remaining, [scene, settle = std::move(settle)] { settle(); });
        });
    // The completion holds the settlement. When the last copy is destroyed without being called,
    // the destructor takes the unreported way.
    request.settlementCompletion = [settlement] { settlement->reported(); };
    cell.beginDashboardLanding(std::move(request));
}

std::optional<ApplicationDropArtwork> ApplicationPagerView::scaledToScreen(const std::optional<ApplicationDropArtwork>& artwork,
                                                                           const Rect& frame, const Rect& screenFrame) {
    // An empty frame would mean dividing by zero, so the artwork is returned unscaled. Otherwise
    // each axis has its own factor: a 100 × 100 frame shown at 150 × 150 on screen gives 1.5 for
    // both.
    if (!artwork || frame.width() <= 0 || frame.height() <= 0) return artwork;
    return artwork->scaled({screenFrame.width() / frame.width(), screenFrame.height() / frame.height()});
}

}  // namespace vintrel
