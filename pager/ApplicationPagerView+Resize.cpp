// The pager's side of a block resize: the host the resize part asks, and the key window's
// resignation that ends a resize or a drag. The drag layout both move the items with is here too.
#include <algorithm>
#include <cmath>

#include "pager/ApplicationPagerView.h"
#include "pager/BlockDrag.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/PlacementMotion.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

bool insideGrid(const GridPlacement& p, const GridSize& size) {
    return p.origin.column >= 0 && p.origin.row >= 0 && p.span.columns >= 1 && p.span.rows >= 1 &&
           p.origin.column + p.span.columns <= size.columns && p.origin.row + p.span.rows <= size.rows;
}

}  // namespace

// ---- What the resize may ask

class ApplicationPagerView::ResizeHost final : public BlockResize::Host {
public:
    explicit ResizeHost(ApplicationPagerView& pager) : pager_(pager) {}

    const std::optional<GridGeometry>& gridGeometry() const override { return pager_.gridGeometry_; }
    const DashboardRenderSnapshot& snapshot() const override { return pager_.snapshot_; }
    double displayScale() const override { return pager_.displayScale(); }
    double pageWidth() const override { return pager_.bounds().width(); }
    bool isAnimatingPage() const override { return pager_.paging_->isAnimatingPage(); }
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
    ui::View& dragOverlayView() override { return *pager_.dragOverlays_->localView(); }
    Rect overlayRectFromCanvas(const Rect& rect) const override {
        return pager_.dragOverlays_->localView()->convertRectFrom(rect, pager_.glassPagesView_.get());
    }
    void setContentOpacity(const HitRect& hit, double opacity) override {
        ApplicationPagerView::setContentOpacity(hit, opacity);
    }
    void applyDragLayout(const std::vector<DashboardPage>& pages) override { pager_.applyDragLayout(pages, false); }
    bool proposeResize(const BlockID& blockID, const GridPoint& origin, const GridSpan& span) override {
        const auto& onResize = pager_.callbacks_.onResizeBlock;
        return onResize && onResize(blockID, origin, span) && static_cast<bool>(pager_.currentSnapshot_);
    }
    void rebuildWithOwnerSnapshot() override {
        DashboardRenderSnapshot fresh = pager_.currentSnapshot_();
        layers::ScopedTransaction transaction(true);
        pager_.snapshot_ = std::move(fresh);
        pager_.needsPageRebuild_ = true;
        pager_.rebuildPages();
    }
    void rebuildIfStale() override {
        if (pager_.needsPageRebuild_) pager_.rebuildPages();
    }
    void glide(const std::shared_ptr<ui::View>& view, const Rect& target, double duration,
               std::function<void()> completion) override {
        GlassMotionOptions options;
        options.duration = duration;
        options.timing = GlassPlacementTiming::smooth;
        options.completion = std::move(completion);
        pager_.animateGlassPlacementView(view, target, std::move(options));
    }
    void stopGlides(const std::vector<const ui::View*>& views) override {
        for (const ui::View* view : views)
            if (view) pager_.glassMotions_->stop(view);
        pager_.glassMotions_->stopFramesIfIdle();
    }
    void requestGlassFrames() override { pager_.glassMotions_->requestFrames(); }
    void invalidateCursorRects() override {
        if (auto w = pager_.window()) w->invalidateCursorRectsForView(pager_);
    }
    void observeResignKey() override { pager_.observeResignKey(); }
    void stopObservingResignKey() override { pager_.stopObservingResignKey(); }
    void resizeDidEnd() override {
        pager_.paging_->forgetPress();
        pager_.searchDragCandidate_.reset();
        pager_.dragOverlays_->retireWindowLevel(false);
        if (auto w = pager_.window()) {
            w->invalidateCursorRectsForView(pager_);
            w->setCursor(ui::Cursor::arrow());
        }
    }

private:
    ApplicationPagerView& pager_;
};

std::shared_ptr<BlockResize> ApplicationPagerView::makeBlockResize() {
    return BlockResize::create(std::make_unique<ResizeHost>(*this));
}

// ---- The key window resigning

void ApplicationPagerView::observeResignKey() {
    auto w = window();
    if (!w || resignKeyConnection_) return;
    std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
    resignKeyConnection_ = w->didResignKey().connect([weak] {
        if (auto pager = weak.lock()) pager->draggedWindowDidResignKey();
    });
    resignKeyWindow_ = w;
}

void ApplicationPagerView::draggedWindowDidResignKey() {
    blockResize_->cancel(false);
    cancelBlockDrag();
    clearIncomingApplicationDrag(false);
    paging_->forgetPress();
    searchDragCandidate_.reset();
    dragOverlays_->retireWindowLevel(false);
}

void ApplicationPagerView::stopObservingResignKey() {
    if (!resignKeyConnection_) return;
    if (auto w = resignKeyWindow_.lock()) w->didResignKey().disconnect(*resignKeyConnection_);
    resignKeyConnection_.reset();
    resignKeyWindow_.reset();
}

// ---- Drag layout

void ApplicationPagerView::applyDragLayout(const std::vector<DashboardPage>& pages, bool immediately) {
    if (paging_->isAnimatingPage() && hasActiveItemDrag() && !immediately) {
        pendingDragLayoutPages_ = pages;
        return;
    }
    if (!gridGeometry_) return;
    const GridGeometry& g = *gridGeometry_;
    const double W = bounds().width();
    const Rect b = bounds();

    std::unordered_map<PlacementID, std::pair<std::size_t, GridPlacement>> layout;
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const auto& placement : pages[p].placements) layout.insert_or_assign(placement.id, std::pair{p, placement});
    // What is held follows the pointer, never a cell: the drag in the grid, or the tile that
    // left as a system drag, also once it is back over the pages.
    std::optional<PlacementID> dragged;
    if (blockDragState_) dragged = blockDragState_->candidate.hit.placement.id;
    else if (activeExternalApplicationDragPayload_ && activeExternalApplicationDragPayload_->source)
        dragged = activeExternalApplicationDragPayload_->source->placementID();

    for (std::size_t i = 0; i < pageHitRects_.size(); ++i)
        for (const HitRect& hit : pageHitRects_[i]) {
            if (dragged && hit.placement.id == *dragged) continue;
            const auto found = layout.find(hit.placement.id);
            if (found == layout.end()) continue;
            const auto& [p, placement] = found->second;
            if (!insideGrid(placement, g.gridSize)) continue;
            // The same cell rectangle page building uses, so an unmoved item compares equal.
            const auto cell = g.frame(placement.origin, placement.span);
            if (!cell) continue;
            const Rect target = cell->offsetBy(W * static_cast<double>(p), 0);
            if (hit.glassView) {
                if (glassMotions_->target(*hit.glassView) == target) continue;
                glassMotions_->setTarget(*hit.glassView, target);
                if (hit.glassView->layer()) moveGlassPlacementView(hit.glassView, target);
            } else if (hit.layer) {
                const Rect local = target.offsetBy(-W * static_cast<double>(i), 0);
                const Rect current = hit.layer->frame();
                if (current == local) continue;
                if (hit.removalButton)
                    editMode_->moveRemovalControl(hit.removalButton, editMode_->originalCornerFrame(*hit.removalButton)
                                                              .offsetBy(local.minX() - current.minX(), local.minY() - current.minY()));
                const auto near = [](double a, double c) { return std::abs(a - c) <= 0.00001; };
                if (near(current.minX(), local.minX()) && near(current.minY(), local.minY()) &&
                    near(current.width(), local.width()) && near(current.height(), local.height()))
                    continue;
                const Point from = currentPlacementPosition(*hit.layer);
                {
                    layers::ScopedTransaction transaction(true);
                    hit.layer->setFrame(local);
                }
                animatePlacementLayer(*hit.layer, from);
            }
        }
    fitCaptionsToLayout(pages, dragged);

    const std::int64_t wanted = std::max<std::int64_t>(static_cast<std::int64_t>(pages.size()), 1);
    {
        layers::ScopedTransaction transaction(true);
        while (static_cast<std::int64_t>(pageLayers_.size()) < wanted) {
            const double index = static_cast<double>(pageLayers_.size());
            auto page = layers::Layer::create();
            page->setFrame(b.offsetBy(W * index - b.minX(), -b.minY()));
            auto grid = layers::Layer::create();
            grid->setName("editingGrid");
            grid->setFrame({0, 0, b.width(), b.height()});
            grid->setHidden(true);
            page->addSublayer(grid);
            pagesLayer_->addSublayer(page);
            pageLayers_.push_back(page);
        }
        while (static_cast<std::int64_t>(pageLayers_.size()) > wanted) {
            pageLayers_.back()->removeFromSuperlayer();
            pageLayers_.pop_back();
        }
    }
    if (wanted != numberOfPages_) {
        numberOfPages_ = wanted;
        {
            layers::ScopedTransaction transaction(true);
            updatePagesViewSize();
        }
        if (callbacks_.onPageCountChanged) callbacks_.onPageCountChanged(numberOfPages_);
    }
    if (currentPage_ >= wanted) {
        stopPageAnimation();
        currentPage_ = wanted - 1;
        {
            layers::ScopedTransaction transaction(true);
            setPagesTranslation(-static_cast<double>(wanted - 1) * W);
        }
        if (callbacks_.onPageChanged) callbacks_.onPageChanged(currentPage_);
    }
}

}  // namespace vintrel
