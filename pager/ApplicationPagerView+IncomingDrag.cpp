// Applications arriving on the pages from outside the grid: found by the expanded block's drag
// code, targeted like an in-grid drag, dropped straight from an expanded block.
#include "pager/ApplicationPagerView.h"
#include "pager/BlockDrag.h"
#include "pager/ExpandedApplicationDragSource.h"

namespace vintrel {

std::shared_ptr<ApplicationPagerView> ApplicationPagerView::dashboardPager(const std::shared_ptr<ui::View>& view) {
    if (!view) return nullptr;
    if (auto pager = std::dynamic_pointer_cast<ApplicationPagerView>(view); pager && !pager->isSearchResultsPager())
        return pager;
    for (const auto& subview : view->subviews())
        if (auto found = dashboardPager(subview)) return found;
    return nullptr;
}

void ApplicationPagerView::clearApplicationSelection() {
    selectedApplicationPlacementID_.reset();
    preferredApplicationColumn_.reset();
    updateApplicationSelectionLayer();
}

void ApplicationPagerView::updateExpandedBlockApplicationDrag(const std::shared_ptr<ExpandedApplicationDragSource>&,
                                                              graphics::Point) {}

bool ApplicationPagerView::performExpandedBlockApplicationDrop(const std::shared_ptr<ExpandedApplicationDragSource>&,
                                                               graphics::Point) {
    return false;
}

void ApplicationPagerView::finishExpandedBlockApplicationDrag(bool) {}

}  // namespace vintrel
