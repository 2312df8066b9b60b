/*
 * Checks what a hosted pager ties itself to outside its own view, and that it lets go again.
 * Setting a new value on the host updates the drag types and the palette bridge, and taking the
 * host out of its superview undoes the links. The drag overlay panel is tested alone, as created.
 */
#include "PagerFixture.h"
#include "pager/DashboardDragOverlayPanel.h"
#include "shell/DashboardViewportView.h"

namespace vintrel {
namespace {

using testing::PagerTest;

TEST_F(PagerTest, JoinsTheViewportOfItsWindowAndLeavesIt) {
    show(testing::threePages());
    auto launcher = ui::Window::create({0, 0, 1512, 982});
    auto viewport = DashboardViewportView::create(ui::View::create({0, 0, 1512, 982}));
    launcher->setContentView(viewport);
    // The host goes under the hosted view, not straight into the viewport, so the pager has to
    // find the viewport further up.
    viewport->hostedView()->addSubview(host);
    EXPECT_EQ(viewport->overflowPagerCount(), 1u);
    host->setPager(value(testing::threePages()));  // registering again is harmless
    EXPECT_EQ(viewport->overflowPagerCount(), 1u);
    host->removeFromSuperview();
    EXPECT_EQ(viewport->overflowPagerCount(), 0u);
    EXPECT_FALSE(host->pagerView());  // leaving the tree dismantled the pager
}

TEST_F(PagerTest, OnlyTheMainGridIsADropTarget) {
    show(testing::threePages());
    const std::vector<std::string> payload{"tessival.vintrel.application"};
    EXPECT_EQ(pager().registeredDraggedTypes(), payload);
    auto v = value(testing::threePages());
    // An empty handler is enough: its presence alone makes the pager give up its drop types.
    v.onSearchDragBegan = [] {};
    host->setPager(v);
    EXPECT_TRUE(pager().registeredDraggedTypes().empty());
    host->setPager(value(testing::threePages()));
    EXPECT_EQ(pager().registeredDraggedTypes(), payload);
}

TEST_F(PagerTest, TheDragOverlayPanelStaysOutOfTheWay) {
    auto panel = DashboardDragOverlayPanel::create();
    EXPECT_EQ(panel->level(), 103);
    EXPECT_TRUE(panel->ignoresMouseEvents());
    EXPECT_FALSE(panel->canBecomeKey());
    EXPECT_FALSE(panel->canBecomeMain());
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(PagerTest, APaletteBridgeFollowsItsPagerUntilItIsDismantled) {
    auto bridge = std::make_shared<BlockPaletteDragBridge>();
    auto v = value(testing::threePages());
    v.paletteDragBridge = bridge;
    host->setPager(v);
    EXPECT_EQ(bridge->pager.lock(), host->pagerView());
    // A bridge linked to another pager since is left alone.
    auto other = ApplicationPagerView::create();
    // The bridge holds its pager weakly, so the local pointer keeps this second pager alive for
    // the last check.
    bridge->pager = other;
    host->removeFromSuperview();
    EXPECT_EQ(bridge->pager.lock(), other);
}

}  // namespace
}  // namespace vintrel
