/*
 * Keeps one pager view filling the host and feeds it each value the owner hands over. The first
 * value builds the view together with a coordinator that stores the owner's bindings and
 * callbacks; later values refill the coordinator without connecting it again. A user action runs
 * from the view through a forwarder to whichever callback was stored last, while page reports go
 * by way of the main queue. Dismantling lets go of both objects, after which a forwarder finds no
 * coordinator and does nothing, or answers false where an answer is due.
 */
#include "pager/ApplicationPagerHost.h"

#include "pager/ApplicationPager.h"
#include "pager/BlockExpansionSource.h"
#include "pager/SearchPageRendering.h"
#include "platform/foundation/MainQueue.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"

namespace vintrel {

// Lives as long as the pager view: holds the owner's latest bindings and proposal callbacks,
// which the view reaches through forwarders that hold it weakly.
class PagerCoordinator {
public:
    PageBinding currentPage;
    PageBinding pageCount;
    std::function<void(const foundation::FileUrl&)> onLaunch;
    std::function<void(std::shared_ptr<const BlockExpansionSource>)> onOpenBlock;
    std::function<void(std::shared_ptr<const BlockExpansionSource>)> onPrepareBlock;
    std::function<void()> onCancelPreparedBlock;
    std::function<bool(const PlacementID&, const PageID&, const GridPoint&, const std::vector<PageID>&)> onMovePlacement;
    std::function<bool(const BlockID&, const GridPoint&, const GridSpan&)> onResizeBlock;
    std::function<bool(const ApplicationDragPayload&, const ApplicationDropDestination&)> onMoveApplication;
    std::function<void()> onDismiss;

    // Replaces the whole set, empty callbacks included, so one the owner has dropped stops being
    // reached at the next action. The forwarders look these fields up when they are called, which
    // is why a later value needs no new connect().
    void take(const ApplicationPager& pager) {
        currentPage = pager.currentPage;
        pageCount = pager.pageCount;
        onLaunch = pager.onLaunch;
        onOpenBlock = pager.onOpenBlock;
        onPrepareBlock = pager.onPrepareBlock;
        onCancelPreparedBlock = pager.onCancelPreparedBlock;
        onMovePlacement = pager.onMovePlacement;
        onResizeBlock = pager.onResizeBlock;
        onMoveApplication = pager.onMoveApplication;
        onDismiss = pager.onDismiss;
    }

    // Page reports reach the owner's binding on a later turn of the main queue, and only when
    // they differ from what it holds then, so the owner is never written while it updates.
    static void queueWrite(std::weak_ptr<PagerCoordinator> weak, PageBinding PagerCoordinator::*binding,
                           std::int64_t value) {
        // The comparison runs inside the posted block, not at the time of the report. With the
        // owner at 1 and page 2 reported twice, the first block writes 2 and the second finds 2
        // and stops, provided the setter shows in get() at once.
        foundation::MainQueue::post([weak, binding, value] {
            // Holding the coordinator to the end of the block keeps the storage behind `b` alive
            // even if set() makes the owner dismantle the host.
            auto coordinator = weak.lock();
            if (!coordinator) return;
            const PageBinding& b = (*coordinator).*binding;
            if (!b.get || !b.set || b.get() == value) return;
            b.set(value);
        });
    }

    void connect(ApplicationPagerView& view, const std::shared_ptr<PagerCoordinator>& self) {
        // A strong capture would let the view keep the coordinator alive after dismantle(), and
        // late calls would still reach the owner.
        std::weak_ptr<PagerCoordinator> weak = self;
        ApplicationPagerView::Callbacks callbacks;
        callbacks.onLaunch = [weak](const foundation::FileUrl& url) {
            if (auto c = weak.lock(); c && c->onLaunch) c->onLaunch(url);
        };
        callbacks.onOpenBlock = [weak](std::shared_ptr<const BlockExpansionSource> source) {
            if (auto c = weak.lock(); c && c->onOpenBlock) c->onOpenBlock(std::move(source));
        };
        callbacks.onPrepareBlock = [weak](std::shared_ptr<const BlockExpansionSource> source) {
            if (auto c = weak.lock(); c && c->onPrepareBlock) c->onPrepareBlock(std::move(source));
        };
        callbacks.onCancelPreparedBlock = [weak] {
            if (auto c = weak.lock(); c && c->onCancelPreparedBlock) c->onCancelPreparedBlock();
        };
        callbacks.onDismiss = [weak] {
            if (auto c = weak.lock(); c && c->onDismiss) c->onDismiss();
        };
        callbacks.onMovePlacement = [weak](const PlacementID& p, const PageID& page, const GridPoint& o,
                                           const std::vector<PageID>& added) {
            // A missing coordinator or an empty callback gives false, so the view sees the
            // proposal as refused.
            auto c = weak.lock();
            return c && c->onMovePlacement && c->onMovePlacement(p, page, o, added);
        };
        callbacks.onResizeBlock = [weak](const BlockID& b, const GridPoint& o, const GridSpan& s) {
            auto c = weak.lock();
            return c && c->onResizeBlock && c->onResizeBlock(b, o, s);
        };
        callbacks.onMoveApplication = [weak](const ApplicationDragPayload& p, const ApplicationDropDestination& d) {
            auto c = weak.lock();
            return c && c->onMoveApplication && c->onMoveApplication(p, d);
        };
        // The pointer to member picks the binding, so the page and the page count share one queued
        // path.
        callbacks.onPageChanged = [weak](std::int64_t page) { queueWrite(weak, &PagerCoordinator::currentPage, page); };
        callbacks.onPageCountChanged = [weak](std::int64_t count) {
            queueWrite(weak, &PagerCoordinator::pageCount, count);
        };
        view.setCallbacks(std::move(callbacks));
    }
};

ApplicationPagerHost::~ApplicationPagerHost() { dismantle(); }

void ApplicationPagerHost::setPager(const ApplicationPager& pager) {
    const bool making = !view_;
    if (making) {
        view_ = ApplicationPagerView::create(bounds());
        view_->setAutoresizingMask(ui::AutoresizingMask::width | ui::AutoresizingMask::height);
        coordinator_ = std::make_shared<PagerCoordinator>();
        // Filled before connect() and before the view joins the hierarchy, so a callback set off
        // by either step already finds the owner's values.
        coordinator_->take(pager);
        view_->setTransitionCoordinateScale(pager.windowToCanvasScale);
        coordinator_->connect(*view_, coordinator_);
        addSubview(view_);
    } else {
        view_->setTransitionCoordinateScale(pager.windowToCanvasScale);
        coordinator_->take(pager);
    }
    view_->configureSearchDrag(pager.onSearchDragBegan, pager.onSearchDragEnded);
    view_->searchRendering().setPaused(pager.searchRenderingPaused);
    view_->setOwnerValues(pager);
    // A bridge shared by two hosts points to the pager updated last; dismantle() compares before
    // it clears the link for that reason.
    if (pager.paletteDragBridge) pager.paletteDragBridge->pager = view_;
    // Without a getter the pager shows page 0.
    const std::int64_t page = pager.currentPage.get ? pager.currentPage.get() : 0;
    view_->update(pager.snapshot, pager.isEditing, page, pager.hiddenBlockID, pager.applicationSelectionRevision);
}

void ApplicationPagerHost::layout() {
    if (view_) view_->setFrame(bounds());
}

void ApplicationPagerHost::viewDidMoveToSuperview() {
    // This runs on joining a superview as well as on leaving one; only leaving finds none.
    if (!superview()) dismantle();
}

void ApplicationPagerHost::dismantle() {
    if (!view_) return;
    // Emptying the member first makes a nested dismantle() return at its guard, while the local
    // keeps the view alive through the last call below.
    auto view = std::move(view_);
    view_.reset();
    // Done while the coordinator still exists, so anything the view reports as it ends can still
    // reach the owner.
    view->endPresentation();
    // A bridge already linked to another pager is left alone.
    if (auto bridge = view->paletteDragBridge(); bridge && bridge->pager.lock() == view) bridge->pager.reset();
    // Page writes still waiting in the queue now find nothing to lock and are dropped.
    coordinator_.reset();
    view->removeFromSuperview();
}

}  // namespace vintrel
