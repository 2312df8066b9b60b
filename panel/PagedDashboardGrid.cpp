/*
 * Stacks the pager's host above its row of dots and reports the area the host fills. setInputs()
 * feeds both children from the same pager value, while layout() sizes them and then reports the
 * viewport if it changed.
 */
#include "panel/PagedDashboardGrid.h"

#include <algorithm>

namespace vintrel {

void PagedDashboardGrid::viewDidCreate() {
    setFlipped(true);
    indicator_ = PageIndicator::create();
    addSubview(indicator_);
    host_ = ApplicationPagerHost::create();
    // Above the dots, so a page's overhanging badges stay clickable over them.
    addSubview(host_);
}

void PagedDashboardGrid::setInputs(const Inputs& inputs) {
    if (showsPageIndicator_ != inputs.showsPageIndicator) {
        showsPageIndicator_ = inputs.showsPageIndicator;
        setNeedsLayout();
    }
    host_->setPager(inputs.pager);
    // A pager without page bindings counts as one page, shown at index 0.
    const std::int64_t count = inputs.pager.pageCount.get ? inputs.pager.pageCount.get() : 1;
    const std::int64_t page = inputs.pager.currentPage.get ? inputs.pager.currentPage.get() : 0;
    indicator_->setHidden(!showsPageIndicator_);
    indicator_->update(count, page);
    // With fewer than two pages the dots turn transparent but keep their room; only
    // showsPageIndicator gives the height back to the pager.
    indicator_->setAlphaValue(count < 2 ? 0 : 1);
    indicator_->setAccessibilityHidden(count < 2);
}

void PagedDashboardGrid::layout() {
    const graphics::Size size = bounds().size;
    // A height of 600 leaves 558 for the pager; below 42 it stops at zero.
    const double pagerHeight =
        std::max(0.0, showsPageIndicator_ ? size.height - indicatorHeight - indicatorSpacing : size.height);
    host_->setFrame({0, 0, size.width, pagerHeight});
    indicator_->setFrame({0, pagerHeight + indicatorSpacing, size.width, indicatorHeight});
    reportViewport();
}

void PagedDashboardGrid::reportViewport() {
    MainGridViewport viewport{host_->frame().size, host_->frame()};
    if (auto space = coordinateSpace_.lock()) viewport.frame = convertRectTo(host_->frame(), space.get());
    // An unchanged viewport is not reported again, so a listener that causes another layout does
    // not loop.
    if (viewport == viewport_) return;
    viewport_ = viewport;
    if (onViewportChanged) onViewportChanged(viewport_);
}

}  // namespace vintrel
