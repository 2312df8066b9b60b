#pragma once
#include <memory>
#include <optional>

#include "pager/ApplicationPager.h"
#include "pager/ApplicationPagerView.h"
#include "platform/ui/View.h"

namespace vintrel {

class PagerCoordinator;

// The view the panel puts where its grid host holds the pager. The first setPager() makes the
// pager view (which fills the host); every later one updates it in place. Leaving the
// superview, or destruction, dismantles the pager once; a later setPager() makes it anew.
class ApplicationPagerHost : public ui::View {
public:
    static std::shared_ptr<ApplicationPagerHost> create(const graphics::Rect& frame = {}) {
        return make<ApplicationPagerHost>(frame);
    }
    ~ApplicationPagerHost() override;

    void setPager(const ApplicationPager& pager);
    // The pager view, while one is made.
    const std::shared_ptr<ApplicationPagerView>& pagerView() const { return view_; }

    void layout() override;
    void viewDidMoveToSuperview() override;

protected:
    using ui::View::View;
    friend class ui::View;

private:
    void dismantle();

    std::shared_ptr<ApplicationPagerView> view_;
    std::shared_ptr<PagerCoordinator> coordinator_;
};

}  // namespace vintrel
