// The pager's side of the applications arriving on its pages: the hosts its arrivals and landings
// parts ask, and the destination callbacks the view receives, which the parts answer.
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/BlockDrag.h"
#include "pager/DragLayout.h"
#include "pager/DropSettlements.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "pager/IncomingDrops.h"
#include "pager/IncomingLandings.h"
#include "pager/OutgoingApplicationDrag.h"
#include "platform/ui/Window.h"
#include "shell/LaunchPanel.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

// ---- What the arrivals may ask

class ApplicationPagerView::Parts::IncomingDropsHost final : public IncomingDrops::Host {
public:
    // The host keeps a bare reference to the pager and owns nothing of it, so it must not be
    // called once the pager is destroyed. That matters because the arrivals part holding this host
    // is a shared pointer, and pagerDrops hands that pointer to others.
    explicit IncomingDropsHost(ApplicationPagerView& pager) : pager_(pager) {}

    ui::View& view() override { return pager_; }
    const ui::View& view() const override { return pager_; }
    const DashboardRenderSnapshot& snapshot() const override { return pager_.snapshot_; }
    std::int64_t currentPage() const override { return pager_.currentPage_; }
    const std::optional<GridGeometry>& gridGeometry() const override { return pager_.gridGeometry_; }
    const std::vector<std::vector<HitRect>>& pageHitRects() const override { return pager_.pageHitRects_; }
    std::optional<ResolvedDashboardApplication> resolvedApplication(const ApplicationID& id) const override {
        return pager_.resolvedApplication(id);
    }
    // The result points into the pager's page hit rects, so it goes stale as soon as those vectors
    // are rebuilt. Look it up again after a rebuild instead of keeping it. A block that is on no
    // page gives null.
    const HitRect* blockHit(const BlockID& blockID) const override { return pager_.blockHitOnAnyPage(blockID); }
    std::optional<graphics::Image> renderLayerImage(const layers::Layer& layer) const override {
        return pager_.renderLayerImage(layer);
    }
    std::optional<double> pageCaptionWidth(const Rect& cell, const std::string& name, const PageID& pageID) override {
        return pager_.parts_->pageCaptions->width({cell, name, pageID});
    }
    // The parts are looked up through parts_ on each call rather than stored at construction. The
    // host can therefore be built before the other parts exist, but each part has to be in place
    // by the time its accessor is called, because the pointer is dereferenced unchecked.
    ApplicationMerge& merge() override { return *pager_.parts_->applicationMerge; }
    CompactBlockDropPreviews& dropPreviews() override { return *pager_.parts_->dropPreviews; }
    DragOverlays& dragOverlays() override { return *pager_.parts_->dragOverlays; }
    DragLayout& dragLayout() override { return *pager_.parts_->dragLayout; }
    DropSettlements& settlements() override { return *pager_.parts_->dropSettlements; }
    IncomingLandings& landings() override { return *pager_.parts_->incomingLandings; }
    void finishDropSettlement() override { pager_.finishDropSettlement(); }

    // The point goes into the item drag's record even though the application may come from outside
    // this pager, so code that reads the latest drag point from there sees arrivals as well.
    void setLatestDragPoint(Point point) override { pager_.parts_->itemDrag->recordPoint(point); }
    std::optional<HitRect> blockDropTarget(std::int64_t pageIndex, Point point, Point draggedCenter,
                                           const GridPoint& targetOrigin) const override {
        return pager_.parts_->dropTargets->block(pageIndex, point, draggedCenter, targetOrigin);
    }
    std::optional<HitRect> mergeTarget(std::int64_t pageIndex, Point point, const PlacementID& excluding) const override {
        return pager_.parts_->dropTargets->merge(pageIndex, point, excluding);
    }
    std::optional<std::int64_t> blockInsertionIndex(const HitRect& hit, const ApplicationDragPayload& payload, Point point,
                                                    std::optional<Point> draggedCenter) const override {
        return pager_.parts_->dropTargets->insertionIndex(hit, payload, point, draggedCenter);
    }
    void endDragPreview(bool keepingLayout) override { pager_.endDragPreview(keepingLayout); }
    void updateDragEdgePaging(Point point) override { pager_.parts_->paging->updateDragEdge(point); }

    // Brings the pager to rest before an arrival is laid out: the selection is dropped, a page
    // turn in progress is stopped, and presses that had begun are forgotten so that they cannot
    // turn into a page drag or a search drag later.
    void holdPagesForArrival() override {
        pager_.parts_->applicationSelection->clear();
        pager_.parts_->paging->stopTurn();
        // Puts the strip exactly on the current page, since stopping a turn may leave it between
        // two pages. With page 2 and a width of 800 the translation is -1600.
        pager_.parts_->paging->setTranslation(-static_cast<double>(pager_.currentPage_) * pager_.bounds().width());
        pager_.parts_->paging->forgetPress();
        pager_.parts_->outgoing->forgetSearchPress();
        pager_.parts_->dragOverlays->retireWindowLevel(false);
        pager_.parts_->dragLayout->begin(pager_.snapshot_->signature.document.pages);
    }
    void hideEditingHover() override { pager_.updateEditingHover(std::nullopt, false, true); }
    // A cell that has no drag context is left unconnected, without any error.
    void connectCell(ExpandedApplicationDragSource& cell) override {
        if (auto context = cell.dragContext()) context->connect(pager_.sharedAs<ApplicationPagerView>());
    }
    void observeResignKey() override { pager_.observeResignKey(); }
    // The pager's own item drag and block resize rely on the same watch, so an arrival that ends
    // must leave it running while either of them still has state.
    void releaseResignKeyUnlessHeld() override {
        if (!pager_.parts_->itemDrag->state() && !pager_.parts_->blockResize->state()) pager_.resignKeyWatch_.stop();
    }
    void updateApplicationDragDock(Point screenPoint) override { pager_.parts_->outgoing->updateDockApproach(screenPoint); }
    void hideApplicationDragDock() override {
        // The window may be of another kind than LaunchPanel, or absent; the cast then gives null
        // and nothing happens. The visibility check avoids a second hide when the dock is already
        // hidden.
        if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(pager_.window());
            panel && panel->isApplicationDragDockVisible())
            panel->setApplicationDragDockVisible(false);
    }
    // An item drag counts from the moment it has a candidate, before it has any drag state, so a
    // press that may still become a drag is already treated as the pager's own interaction.
    bool holdsOwnInteraction() const override {
        return pager_.parts_->itemDrag->candidate() || pager_.parts_->itemDrag->state() || pager_.parts_->blockResize->isActive();
    }
    bool isSearchResultsPager() const override { return pager_.isSearchResultsPager(); }
    std::int64_t interactionGeneration() const override { return pager_.interactionGeneration_; }
    bool isAnimatingPage() const override { return pager_.parts_->paging->isAnimatingPage(); }

    // Without a move callback the answer is false, the same as a refusal by the owner, so the
    // caller needs no separate case for it.
    bool proposeMove(const ApplicationDragPayload& payload, const ApplicationDropDestination& destination) override {
        return pager_.owner_.callbacks.onMoveApplication && pager_.owner_.callbacks.onMoveApplication(payload, destination);
    }
    // Replaces the pager's snapshot with the owner's current one after a move. Without a snapshot
    // callback the old snapshot stays.
    void adoptCommittedSnapshot(const ApplicationDragPayload& payload) override {
        if (!pager_.owner_.currentSnapshot) return;
        DashboardRenderSnapshot committed = pager_.owner_.currentSnapshot();
        // Must run before the assignment below: at this point snapshot_ still holds the state
        // before the move while committed holds the one after it, and the move on the next line
        // empties committed.
        pager_.trackEmptyBlockExtraction(payload, committed);
        pager_.snapshot_ = std::move(committed);
    }
    void recordBlockApplicationLanding(const ApplicationID& applicationID,
                                       const ApplicationDropDestination& destination) override {
        pager_.parts_->dropSettlements->recordBlockLanding(applicationID, destination);
    }
    void revealWithoutGlide(const PlacementID& placementID) override {
        pager_.parts_->rebuildAnimations->addRemovalReveal(placementID);
    }
    bool needsPageRebuild() const override { return pager_.needsPageRebuild_; }
    // Sets a flag and draws nothing; the pages change when rebuildPages runs. A caller can thus
    // put off the rebuild and ask needsPageRebuild later.
    void markPagesForRebuild() override { pager_.needsPageRebuild_ = true; }
    void rebuildPages() override { pager_.rebuildPages(); }

    // Finds the arrivals part of the pager a drag started from, which may be this pager or another
    // one. A source that is not a pager gives null, so callers have to check.
    std::shared_ptr<IncomingDrops> pagerDrops(const std::shared_ptr<ui::DraggingSource>& source) const override {
        const auto pager = std::dynamic_pointer_cast<ApplicationPagerView>(source);
        return pager ? pager->parts_->incomingDrops : nullptr;
    }
    // This and the two payload accessors below return references to optionals held by the outgoing
    // part, so their content can change under a caller that keeps them during a drag.
    const std::optional<NativeApplicationDrag>& nativeApplicationDrag() const override {
        return pager_.parts_->outgoing->nativeDrag();
    }
    const BlockDragState* leavingDragState() const override { return pager_.parts_->outgoing->sourceState(); }
    const std::optional<ApplicationDragPayload>& leavingDragPayload() const override {
        return pager_.parts_->outgoing->externalPayload();
    }
    const std::optional<ApplicationDragPayload>& searchDragPayload() const override {
        return pager_.parts_->outgoing->searchPayload();
    }
    void setLeavingDropCommitted(bool committed) override { pager_.parts_->outgoing->setDropCommitted(committed); }

private:
    ApplicationPagerView& pager_;
};

// The arrivals part takes sole ownership of its host, so the host lives exactly as long as the
// part does.
std::shared_ptr<IncomingDrops> ApplicationPagerView::Parts::makeIncomingDrops(ApplicationPagerView& pager) {
    return std::make_shared<IncomingDrops>(std::make_unique<IncomingDropsHost>(pager));
}

// ---- What the landings may ask

class ApplicationPagerView::Parts::IncomingLandingsHost final : public IncomingLandings::Host {
public:
    explicit IncomingLandingsHost(ApplicationPagerView& pager) : pager_(pager) {}

    ui::View& view() override { return pager_; }
    DropSettlements& settlements() override { return *pager_.parts_->dropSettlements; }
    void finishDropSettlement() override { pager_.finishDropSettlement(); }
    DragOverlays& dragOverlays() override { return *pager_.parts_->dragOverlays; }
    // Same lookup as pagerDrops, for the landings part: null when the drag did not start from a
    // pager.
    std::shared_ptr<IncomingLandings> pagerLandings(const std::shared_ptr<ui::DraggingSource>& source) const override {
        const auto pager = std::dynamic_pointer_cast<ApplicationPagerView>(source);
        return pager ? pager->parts_->incomingLandings : nullptr;
    }
    const std::optional<NativeApplicationDrag>& nativeApplicationDrag() const override {
        return pager_.parts_->outgoing->nativeDrag();
    }
    const BlockDragState* leavingDragState() const override { return pager_.parts_->outgoing->sourceState(); }

private:
    ApplicationPagerView& pager_;
};

std::shared_ptr<IncomingLandings> ApplicationPagerView::Parts::makeIncomingLandings(ApplicationPagerView& pager) {
    return std::make_shared<IncomingLandings>(std::make_unique<IncomingLandingsHost>(pager));
}

// ---- The view's own share

std::shared_ptr<ApplicationPagerView> ApplicationPagerView::dashboardPager(const std::shared_ptr<ui::View>& view) {
    if (!view) return nullptr;
    // A search results pager is not accepted as an answer, but the search still goes on into its
    // subviews.
    if (auto pager = std::dynamic_pointer_cast<ApplicationPagerView>(view); pager && !pager->isSearchResultsPager())
        return pager;
    // Depth first, in subview order, so the first dashboard pager found wins even if a later
    // sibling holds one nearer the root.
    for (const auto& subview : view->subviews())
        if (auto found = dashboardPager(subview)) return found;
    return nullptr;
}

bool ApplicationPagerView::isSettlingNativeDrop(int sequenceNumber) const {
    return parts_->dropSettlements->isSettlingNativeDrop(sequenceNumber);
}

ui::DragOperation ApplicationPagerView::draggingEntered(ui::DraggingInfo& info) { return parts_->incomingDrops->entered(info); }
ui::DragOperation ApplicationPagerView::draggingUpdated(ui::DraggingInfo& info) { return parts_->incomingDrops->updated(info); }
// Leaving and ending carry no information the arrivals need, so the dragging info is dropped in
// both callbacks.
void ApplicationPagerView::draggingExited(ui::DraggingInfo&) { parts_->incomingDrops->exited(); }
bool ApplicationPagerView::prepareForDragOperation(ui::DraggingInfo& info) { return parts_->incomingDrops->prepare(info); }
bool ApplicationPagerView::performDragOperation(ui::DraggingInfo& info) { return parts_->incomingDrops->perform(info); }
// The one destination callback answered by the landings part: by now perform has run in the
// arrivals part, and what remains is the landing.
void ApplicationPagerView::concludeDragOperation(ui::DraggingInfo& info) { parts_->incomingLandings->conclude(info); }
void ApplicationPagerView::draggingEnded(ui::DraggingInfo&) { parts_->incomingDrops->ended(); }

}  // namespace vintrel
