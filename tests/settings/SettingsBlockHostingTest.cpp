// The block hosted on a page of the pager: its controls keep their clicks, while its title
// strip, its side margins and its page picture leave them to the pager; Tab walks its controls.
#include "SettingsBlockFixture.h"
#include "pager/PagerFixture.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/TextField.h"

namespace vintrel {
namespace {

class SettingsBlockHostingTest : public testing::SettingsBlockTest {
protected:
    void host() {
        makeFirstLaunchStore();
        window = ui::Window::create({0, 0, 1512, 982});
        pagerHost = ApplicationPagerHost::create({0, 0, 1512, 982});
        window->setContentView(pagerHost);
        harness = std::make_unique<ui::WindowTestHarness>(window);
        ApplicationPager value;
        value.snapshot = testing::threePages();
        value.currentPage = {[this] { return page; }, [this](std::int64_t p) { page = p; }};
        value.pageCount = {[this] { return pageCount; }, [this](std::int64_t c) { pageCount = c; }};
        value.settingsBlockContent = [this](const BlockID&) -> std::shared_ptr<DashboardSettingsBlockContent> {
            view = DashboardSettingsBlockView::create(inputs(), environment());
            return view;
        };
        pagerHost->setPager(value);
        settle();
        ASSERT_TRUE(view);
    }
    // What a click at `point` of the view (its own space) reaches.
    std::shared_ptr<ui::View> hitAt(graphics::Point point) {
        const auto inWindow = view->convertPointTo(point, nullptr);
        return window->contentView()->hitTest(inWindow);
    }
    std::shared_ptr<ui::View> hitOn(const ui::View& target) {
        const auto r = target.convertRectTo(target.bounds(), view.get());
        return hitAt({r.midX(), r.midY()});
    }

    std::shared_ptr<ApplicationPagerHost> pagerHost;
    std::int64_t page = 2;
    std::int64_t pageCount = 3;
};

TEST_F(SettingsBlockHostingTest, ControlsKeepTheirClicksAndTheHandleStripsGoToThePager) {
    host();
    ApplicationPagerView& pager = *pagerHost->pagerView();
    const auto& parts = view->parts();
    EXPECT_EQ(hitOn(*parts.loginSwitch), parts.loginSwitch);
    EXPECT_EQ(hitOn(*parts.doneButton), parts.doneButton);
    const auto title = parts.titleLabel->frame();
    EXPECT_EQ(hitAt({view->bounds().midX(), title.midY()}).get(), &pager);
    EXPECT_EQ(hitAt({6, view->bounds().midY()}).get(), &pager);
    EXPECT_EQ(hitAt({view->bounds().maxX() - 6, view->bounds().midY()}).get(), &pager);

    // While the page picture shows, the whole block is the pager's.
    view->prepareForPagePresentation();
    EXPECT_EQ(hitOn(*parts.loginSwitch).get(), &pager);
    view->finishPagePresentation();
    EXPECT_EQ(hitOn(*parts.loginSwitch), parts.loginSwitch);
}

// Tab walks the block's own controls: the pages hosting it are no stop (they would take the
// keyboard and show nothing), and every stop shows a ring, or a caret for a field.
TEST_F(SettingsBlockHostingTest, TabWalksTheBlocksControlsAndEveryStopShowsItsFocus) {
    host();
    const auto loop = window->keyViewLoop();
    const auto has = [&](const ui::View* view) {
        return std::any_of(loop.begin(), loop.end(), [&](const auto& stop) { return stop.get() == view; });
    };
    EXPECT_FALSE(has(pagerHost->pagerView().get()));
    EXPECT_TRUE(has(view->parts().loginSwitch.get()));
    for (const auto& stop : loop)
        EXPECT_TRUE(stop->focusRingShape() || std::dynamic_pointer_cast<ui::TextField>(stop))
            << "a stop without a ring: " << stop->accessibilityLabel();
}

}  // namespace
}  // namespace vintrel
