// The pager's side of paging: the host its paging part asks, the tile rasters it draws and
// drops as the part keeps them near the current page, and the held item's page turn.
#include <cmath>
#include <unordered_map>

#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/GlassBackdrop.h"
#include "pager/BlockDrag.h"
#include "pager/Paging.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

namespace vintrel {

namespace {
// Caption widths this close are one (as the drag layouts compare them).
constexpr double kSameWidth = 0.00001;
}  // namespace

// ---- What the paging may ask

class ApplicationPagerView::Parts::PagingHost final : public Paging::Host {
public:
    explicit PagingHost(ApplicationPagerView& pager) : pager_(pager) {}

    const ui::View& view() const override { return pager_; }
    ui::View& strip() override { return *pager_.pagesView_; }
    std::int64_t currentPage() const override { return pager_.currentPage_; }
    void setCurrentPage(std::int64_t page) override { pager_.currentPage_ = page; }
    std::int64_t pageCount() const override { return pager_.numberOfPages_; }
    std::optional<PageID> pageID(std::int64_t page) const override {
        const auto& pages = pager_.snapshot_->pages;
        if (page < 0 || page >= static_cast<std::int64_t>(pages.size())) return std::nullopt;
        return pages[static_cast<std::size_t>(page)].id;
    }
    std::optional<std::int64_t> pageIndex(const PageID& id) const override {
        std::optional<std::int64_t> found;
        const auto& pages = pager_.snapshot_->pages;
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].id == id) found = static_cast<std::int64_t>(i);
        return found;
    }
    bool hasActiveItemDrag() const override { return pager_.hasActiveItemDrag(); }
    bool isResizingBlock() const override { return pager_.parts_->blockResize->isActive(); }
    void restStrip(double translation) override { pager_.synchronizePagesView(translation); }
    void positionGlassBackdrops() override { pager_.parts_->glassBackdrop->position(); }
    void refreshGlassBackdrop() override { pager_.parts_->glassBackdrop->refresh(); }
    void mirrorPageTurn(const layers::BasicAnimation& turn) override { pager_.parts_->glassBackdrop->mirrorPageTurn(turn); }
    void renderSearchPage(std::int64_t page) override { pager_.renderSearchPage(page); }
    void drawPageRasters(std::int64_t page) override { pager_.drawPageRasters(page); }
    void dropPageRasters(std::int64_t page) override { pager_.dropPageRasters(page); }
    void releaseUnshownRasters() override { pager_.tileRasters_.releaseUnshown(); }
    void pageComesOnScreen(std::int64_t page) override { pager_.refreshStaleLiveTiles(page); }
    void hideEditingHover() override { pager_.updateEditingHover(std::nullopt, true, false); }
    bool rebuildAfterTurn(const std::optional<PageID>& destination) override {
        if (!pager_.needsPageRebuild_ || pager_.hasActiveItemDrag()) return false;
        // Pages may have come or gone while the strip moved: land on the destination's page.
        if (destination)
            if (const auto index = pageIndex(*destination)) pager_.currentPage_ = *index;
        pager_.rebuildPages();
        return true;
    }
    void didSettleOnPage() override {
        pager_.parts_->applicationSelection->clearOutsideCurrentPage();
        if (pager_.owner_.callbacks.onPageChanged) pager_.owner_.callbacks.onPageChanged(pager_.currentPage_);
        if (pager_.hasActiveItemDrag()) {
            // What the drag asked for while the strip moved, then its targeting on the new page.
            pager_.parts_->dragLayout->applyPending();
            if (const auto point = pager_.parts_->itemDrag->latestPoint()) {
                pager_.parts_->itemDrag->update(*point);
                pager_.parts_->paging->updateDragEdge(*point);
            }
        }
        pager_.parts_->editMode->refreshHover(true, false);
    }
    std::int64_t dragPageCount() const override { return pager_.parts_->dragLayout->pageCount(); }
    void ensurePageCanvas(std::int64_t page) override {
        if (page < pager_.pageCanvasCapacity_) return;
        pager_.pageCanvasCapacity_ = page + 1;
        layers::ScopedTransaction transaction(true);
        pager_.updatePagesViewSize();
    }
    void turnDraggedItem(std::int64_t page) override { pager_.transitionDraggedItem(page); }
    void forgetLatestDragPoint() override { pager_.parts_->itemDrag->forgetLatestPoint(); }

private:
    ApplicationPagerView& pager_;
};

std::shared_ptr<Paging> ApplicationPagerView::Parts::makePaging(ApplicationPagerView& pager) {
    return Paging::create(std::make_unique<PagingHost>(pager));
}

void ApplicationPagerView::scrollWheel(const ui::Event& event) { parts_->paging->scroll(event); }

// ---- The tile rasters near the current page

void ApplicationPagerView::drawPageRasters(std::int64_t pageIndex) {
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pageHitRects_.size()) ||
        pageIndex >= static_cast<std::int64_t>(snapshot_->pages.size()))
        return;
    const auto& widths = parts_->pageCaptions->widths(pageIndex);
    std::unordered_map<PlacementID, const AppItem*> applications;
    for (const auto& item : snapshot_->pages[static_cast<std::size_t>(pageIndex)].items)
        if (const auto* resolved = item.content.applicationValue())
            applications.emplace(item.placement.id, &resolved->application);
    for (const HitRect& hit : pageHitRects_[static_cast<std::size_t>(pageIndex)]) {
        if (hit.glassView || !hit.layer) continue;
        const auto found = applications.find(hit.placement.id);
        if (found == applications.end() || !found->second->tileImage) continue;
        const AppItem& app = *found->second;
        if (const auto image = tileImage(app)) hit.layer->setContents(*image);
        // The caption keeps the frame the page's layout gave it; only its picture comes back,
        // drawn at the width the page's layout gave it. A frame read back from its layer is
        // that width give or take a rounding, and the raster is kept by its exact width.
        const auto caption = hit.layer->firstLayer("pageApplicationCaption");
        if (!caption) continue;
        double width = caption->frame().width();
        if (const auto laid = widths.find(hit.placement.id);
            laid != widths.end() && std::abs(laid->second - width) <= kSameWidth)
            width = laid->second;
        if (const auto raster = captionRaster(app, hit.rect.size, width)) caption->setContents(*raster);
    }
}

void ApplicationPagerView::dropPageRasters(std::int64_t pageIndex) {
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pageHitRects_.size()) ||
        pageIndex >= static_cast<std::int64_t>(pageLayers_.size()))
        return;
    const auto& pageLayer = pageLayers_[static_cast<std::size_t>(pageIndex)];
    for (const HitRect& hit : pageHitRects_[static_cast<std::size_t>(pageIndex)]) {
        // A tile lifted out of its page (dragged, or flying) shows wherever it is: it keeps its
        // pictures.
        if (hit.glassView || !hit.layer || hit.layer->superlayer() != pageLayer) continue;
        if (hit.layer->name() != "pageApplicationTile") continue;
        hit.layer->setContents(graphics::Image());
        if (const auto caption = hit.layer->firstLayer("pageApplicationCaption")) caption->setContents(graphics::Image());
    }
}

// ---- A held item turns the pages

void ApplicationPagerView::transitionDraggedItem(std::int64_t pageIndex) {
    if (!hasActiveItemDrag() || pageIndex == currentPage_) return;
    std::int64_t pageCount = parts_->dragLayout->pageCount();
    if (pageIndex == pageCount) {
        parts_->dragLayout->appendEmptyPage();
        ++pageCount;
    }
    if (pageIndex < 0 || pageIndex >= pageCount) return;
    const double from = parts_->paging->shownTranslation();
    parts_->itemDrag->turnToPage(pageIndex);
    parts_->incomingDrops->turnToPage(pageIndex);
    currentPage_ = pageIndex;
    // A held item turns the page from rest, whatever the pointer's last paging left behind.
    parts_->paging->startTurn(from, pageIndex, 0);
    if (const auto point = parts_->itemDrag->latestPoint()) {
        parts_->itemDrag->update(*point);
        parts_->incomingDrops->update(*point);
    }
    if (parts_->itemDrag->holdsPreviewThroughPageTurn()) parts_->glassMotions->requestFrames();
    if (auto w = window()) w->invalidateCursorRectsForView(*this);
}

}  // namespace vintrel
