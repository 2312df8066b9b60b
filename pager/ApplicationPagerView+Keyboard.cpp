// The pager's side of the keyboard selection: what the selection may ask of the pages.
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/ApplicationSelection.h"
#include "pager/PagerAccessibility.h"

namespace vintrel {

// Answers what the keyboard selection wants to know by reading the pager at the moment of asking,
// and carries its requests back to the pager and its owner. It keeps no copies, so two questions
// asked at different times can get different answers. Showing a page is the request with several
// steps, and their order matters. The host holds a plain reference, so the pager has to outlive
// the selection that owns this host.
class ApplicationPagerView::Parts::SelectionHost final : public ApplicationSelection::Host {
public:
    explicit SelectionHost(ApplicationPagerView& pager) : pager_(pager) {}

    const DashboardRenderSnapshot& snapshot() const override { return pager_.snapshot_; }
    bool isEditing() const override { return pager_.isEditing_; }
    bool isSearchResultsPager() const override { return pager_.isSearchResultsPager(); }
    std::int64_t currentPage() const override { return pager_.currentPage_; }
    bool hasActiveItemDrag() const override { return pager_.hasActiveItemDrag(); }
    bool isInteractionBusy() const override {
        // Busy is wider than hasActiveItemDrag(): a block being resized, pages in motion or
        // suppressed paging also count.
        const Paging& paging = *pager_.parts_->paging;
        return pager_.hasActiveItemDrag() || pager_.parts_->blockResize->isActive() || paging.isMoving() ||
               paging.isPagingSuppressed();
    }
    bool isSearchRenderingPaused() const override { return pager_.parts_->searchRendering->isPaused(); }
    const std::optional<GridGeometry>& gridGeometry() const override { return pager_.gridGeometry_; }
    const std::vector<std::shared_ptr<layers::Layer>>& pageLayers() const override { return pager_.pageLayers_; }
    const std::unordered_map<PlacementID, double>& captionWidths(std::int64_t page) override {
        return pager_.parts_->pageCaptions->widths(page);
    }
    double displayScale() const override { return pager_.displayScale(); }
    void launch(const foundation::FileUrl& url) override {
        if (pager_.owner_.callbacks.onLaunch) pager_.owner_.callbacks.onLaunch(url);
    }
    // The page is taken from currentPage_, not looked up from the placement.
    bool showMenu(const PlacementID& placement) override { return pager_.showMenu(pager_.currentPage_, placement); }
    void showPage(std::int64_t page) override {
        // The turn is stopped first, so that it does not go on moving the pages after the
        // translation is set below.
        pager_.parts_->paging->stopTurn();
        // Set before the page is rendered and reported, so that code reading currentPage_ from
        // there already sees the new page.
        pager_.currentPage_ = page;
        pager_.renderSearchPage(page);
        // Pages lie side by side and the row moves left: page 2 at a width of 1000 gives a
        // translation of -2000.
        pager_.parts_->paging->setTranslation(-static_cast<double>(page) * pager_.bounds().width());
        if (pager_.owner_.callbacks.onPageChanged) pager_.owner_.callbacks.onPageChanged(page);
    }
    void selectionShown(const std::optional<PlacementID>& placement) override {
        pager_.parts_->accessibility->selectionShown(placement);
    }

private:
    ApplicationPagerView& pager_;
};

std::unique_ptr<ApplicationSelection> ApplicationPagerView::Parts::makeApplicationSelection(ApplicationPagerView& pager) {
    return std::make_unique<ApplicationSelection>(std::make_unique<SelectionHost>(pager));
}

}  // namespace vintrel
