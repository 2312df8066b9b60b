// The pager's side of a block resize: the host the resize part asks, and the key window's
// resignation that ends a resize or a drag.
#include <algorithm>

#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/BlockDrag.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Rect;

// ---- What the resize may ask

class ApplicationPagerView::Parts::ResizeHost final : public BlockResize::Host {
public:
    explicit ResizeHost(ApplicationPagerView& pager) : pager_(pager) {}

    const std::optional<GridGeometry>& gridGeometry() const override { return pager_.gridGeometry_; }
    const DashboardRenderSnapshot& snapshot() const override { return pager_.snapshot_; }
    double displayScale() const override { return pager_.displayScale(); }
    double pageWidth() const override { return pager_.bounds().width(); }
    bool isAnimatingPage() const override { return pager_.parts_->paging->isAnimatingPage(); }
    bool isEditing() const override { return pager_.isEditing_; }
    std::int64_t currentPage() const override { return pager_.currentPage_; }
    const std::optional<BlockID>& hiddenBlockID() const override { return pager_.hiddenBlockID_; }
    std::shared_ptr<ui::Window> hostWindow() const override { return pager_.window(); }
    const DashboardBlockSnapshot* blockAt(std::int64_t pageIndex, const PlacementID& placement) const override {
        return pager_.blockAt(pageIndex, placement);
    }
    std::shared_ptr<ui::View> makeBlockView(const Rect& frame, const CompactBlockRenderResult& rendering) override {
        return pager_.makeBlockView(frame, rendering);
    }
    ui::View& dragOverlayView() override { return *pager_.parts_->dragOverlays->localView(); }
    // The rect comes in the coordinates of the glass canvas, where each page is offset by its
    // index times the page width, and leaves in the overlay's own.
    Rect overlayRectFromCanvas(const Rect& rect) const override {
        return pager_.parts_->dragOverlays->localView()->convertRectFrom(rect, pager_.glassPagesView_.get());
    }
    void setContentOpacity(const HitRect& hit, double opacity) override {
        ApplicationPagerView::setContentOpacity(hit, opacity);
    }
    void applyDragLayout(const std::vector<DashboardPage>& pages) override { pager_.parts_->dragLayout->apply(pages, false); }
    // The checks run in order: without a callback nothing is proposed, and a refusal by the owner
    // ends it. The last one makes sure a snapshot can be fetched, because rebuildWithOwnerSnapshot
    // calls currentSnapshot without testing it.
    bool proposeResize(const BlockID& blockID, const GridPoint& origin, const GridSpan& span) override {
        const auto& onResize = pager_.owner_.callbacks.onResizeBlock;
        return onResize && onResize(blockID, origin, span) && static_cast<bool>(pager_.owner_.currentSnapshot);
    }
    void rebuildWithOwnerSnapshot() override {
        DashboardRenderSnapshot fresh = pager_.owner_.currentSnapshot();
        layers::ScopedTransaction transaction(true);
        pager_.snapshot_ = std::move(fresh);
        // The flag goes up before the build. Should it still be up afterwards, rebuildIfStale
        // builds the pages later.
        pager_.needsPageRebuild_ = true;
        pager_.rebuildPages();
    }
    void rebuildIfStale() override {
        if (pager_.needsPageRebuild_) pager_.rebuildPages();
    }
    // The completion is handed to the glass motion along with the smooth timing, so what follows
    // the glide belongs in it and not after this call.
    void glide(const std::shared_ptr<ui::View>& view, const Rect& target, double duration,
               std::function<void()> completion) override {
        GlassMotionOptions options;
        options.duration = duration;
        options.timing = GlassPlacementTiming::smooth;
        options.completion = std::move(completion);
        pager_.parts_->glassMotions->animate(view, target, std::move(options));
    }
    // Null entries are skipped, so a caller can pass views it may not have. The idle check comes
    // once, after all the stops, when no glide in the list can still be asking for frames.
    void stopGlides(const std::vector<const ui::View*>& views) override {
        for (const ui::View* view : views)
            if (view) pager_.parts_->glassMotions->stop(view);
        // Stopping no glide still lets frames nothing needs go.
        pager_.parts_->glassMotions->stopFramesIfIdle();
    }
    void requestGlassFrames() override { pager_.parts_->glassMotions->requestFrames(); }
    void invalidateCursorRects() override {
        if (auto w = pager_.window()) w->invalidateCursorRectsForView(pager_);
    }
    void observeResignKey() override { pager_.observeResignKey(); }
    void stopObservingResignKey() override { pager_.resignKeyWatch_.stop(); }
    // Clears what the gesture left behind: the presses remembered by paging and by outgoing, and
    // the raised window level. The cursor is reset only if the pager is still in a window.
    void resizeDidEnd() override {
        pager_.parts_->paging->forgetPress();
        pager_.parts_->outgoing->forgetSearchPress();
        pager_.parts_->dragOverlays->retireWindowLevel(false);
        if (auto w = pager_.window()) {
            w->invalidateCursorRectsForView(pager_);
            w->setCursor(ui::Cursor::arrow());
        }
    }

private:
    ApplicationPagerView& pager_;
};

std::shared_ptr<BlockResize> ApplicationPagerView::Parts::makeBlockResize(ApplicationPagerView& pager) {
    return BlockResize::create(std::make_unique<ResizeHost>(pager));
}

// ---- The key window resigning

void ApplicationPagerView::observeResignKey() {
    // The pager owns the watch and the watch owns this closure, so a strong pointer here would
    // keep the pager alive through itself. With a weak one, a late notice finds no pager and does
    // nothing.
    std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
    // The window is read once, now; a pager moved to another window has to observe again.
    resignKeyWatch_.watch(window(), [weak] {
        if (auto pager = weak.lock()) pager->draggedWindowDidResignKey();
    });
}

// The watch doesn't record which gesture it was started for, so resize, item drag and incoming
// drop are all ended here.
void ApplicationPagerView::draggedWindowDidResignKey() {
    parts_->blockResize->cancel(false);
    parts_->itemDrag->cancel();
    parts_->incomingDrops->clear(false);
    // These calls match those in resizeDidEnd. Making them here as well means the cleanup does not
    // depend on a resize having been active.
    parts_->paging->forgetPress();
    parts_->outgoing->forgetSearchPress();
    parts_->dragOverlays->retireWindowLevel(false);
}

}  // namespace vintrel
