#pragma once
#include <functional>
#include <memory>

#include "pager/ApplicationPager.h"
#include "pager/ApplicationPagerHost.h"
#include "panel/MainGridViewport.h"
#include "panel/PageIndicator.h"
#include "platform/ui/View.h"

namespace vintrel {

// Hosts one pager with its page dots below it (20 points apart, the row 22 points high). It
// adds no behaviour to the pager: every value and callback passes through unchanged. The area
// the pager fills is reported as the viewport after each layout. Main thread only.
class PagedDashboardGrid : public ui::View {
public:
    static constexpr double indicatorHeight = 22;
    static constexpr double indicatorSpacing = 20;

    struct Inputs {
        // The pager's value; its page bindings are the grid's visible page and page count.
        ApplicationPager pager;
        bool showsPageIndicator = true;
    };

    static std::shared_ptr<PagedDashboardGrid> create() { return make<PagedDashboardGrid>(graphics::Rect{}); }

    // Hands the pager its value (making it the first time) and updates the dots.
    void setInputs(const Inputs& inputs);
    // The view whose bounds are the "dashboard-root" space the frame is reported in.
    void setCoordinateSpace(std::weak_ptr<ui::View> space) { coordinateSpace_ = std::move(space); }
    // Told after a layout that moved or resized the pager's area.
    std::function<void(const MainGridViewport&)> onViewportChanged;
    // The last reported viewport (zero before the first layout).
    const MainGridViewport& viewport() const { return viewport_; }

    const std::shared_ptr<ApplicationPagerHost>& host() const { return host_; }
    const std::shared_ptr<PageIndicator>& indicator() const { return indicator_; }
    bool showsPageIndicator() const { return showsPageIndicator_; }

    void layout() override;

protected:
    explicit PagedDashboardGrid(const graphics::Rect& frame) : ui::View(frame) {}
    friend class ui::View;
    void viewDidCreate() override;

private:
    void reportViewport();
    std::shared_ptr<ApplicationPagerHost> host_;
    std::shared_ptr<PageIndicator> indicator_;
    bool showsPageIndicator_ = true;
    std::weak_ptr<ui::View> coordinateSpace_;
    MainGridViewport viewport_;
};

}  // namespace vintrel
