/*
 * Follows a merge preview through the places its view can be held: shown, shrinking away after
 * clear(false), or taken over by a landing through stage. Views sit under a real superview because
 * a shrinking preview can come back only while its view is still shown. The calls that report the
 * end of a motion name a view, so a late report for another view must change nothing. The last
 * test fills these places together and expects removeAll to empty them.
 */
#include <gtest/gtest.h>

#include "pager/ApplicationMergeGlass.h"
#include "platform/ui/Application.h"
#include "support/DocumentBuilders.h"

namespace vintrel {
namespace {

using testing::placementID;

class ApplicationMergeGlassTest : public ::testing::Test {
protected:
    void SetUp() override { ui::Application::shared(); }
    // A preview of `n` whose view is shown in the pages.
    ApplicationMergeGlass::Preview shown(int n) {
        auto view = ui::View::create({0, 0, 126, 126});
        pages->addSubview(view);
        return {placementID(n), view, {20, 20, 10, 10}, {5, 5, 40, 40}};
    }
    std::shared_ptr<ui::View> pages = ui::View::create({0, 0, 1000, 600});
    ApplicationMergeGlass glass;
};

TEST_F(ApplicationMergeGlassTest, AShrinkingPreviewIsTakenBackOnlyForItsTargetWhileItsViewIsShown) {
    const auto first = shown(1);
    glass.show(first);
    EXPECT_EQ(glass.clear(false)->view, first.view);
    EXPECT_FALSE(glass.preview());
    ASSERT_TRUE(glass.exiting());
    // A request for another target must leave the record in place, or the next call would have
    // nothing to return.
    EXPECT_EQ(glass.takeBack(placementID(2)), nullptr);
    const auto* again = glass.takeBack(placementID(1));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->view, first.view);
    EXPECT_FALSE(glass.exiting());

    // Its view gone, nothing comes back; a kept view leaves no shrinking record.
    glass.clear(false);
    first.view->removeFromSuperview();
    EXPECT_EQ(glass.takeBack(placementID(1)), nullptr);
    glass.show(shown(3));
    // Ends any record still left for the first view, so the check after clear(true) can only fail
    // on one made for the third.
    glass.exitEnded(first.view.get());
    EXPECT_FALSE(glass.exiting());
    glass.clear(true);
    EXPECT_FALSE(glass.preview());
    EXPECT_FALSE(glass.exiting());
}

TEST_F(ApplicationMergeGlassTest, AnEarlierShrinkEndingLeavesTheLaterRecord) {
    const auto first = shown(1), second = shown(2);
    glass.show(first);
    glass.clear(false);
    glass.show(second);
    glass.clear(false);
    // The second clear(false) has replaced the first record, so this late ending must be matched
    // by view and ignored.
    glass.exitEnded(first.view.get());
    ASSERT_TRUE(glass.exiting());
    EXPECT_EQ(glass.exiting()->view, second.view);
    glass.exitEnded(second.view.get());
    EXPECT_FALSE(glass.exiting());
}

TEST_F(ApplicationMergeGlassTest, TheLandingTakesTheViewUntilTheRebuildOrTheEnd) {
    const auto preview = shown(1);
    const auto surface = ui::View::create({5, 5, 40, 40});
    const auto other = ui::View::create({0, 0, 1, 1});
    glass.show(preview);
    glass.stage({testing::blockID(7), placementID(70), preview.view, {}}, surface);
    EXPECT_FALSE(glass.preview());
    // Staging moved the view out of the preview, so there is nothing left to shrink.
    EXPECT_FALSE(glass.clear(false));
    EXPECT_FALSE(glass.exiting());
    EXPECT_EQ(glass.settlingGlass(), surface);
    glass.landingMotionEnded(other);
    EXPECT_EQ(glass.settlingGlass(), surface);
    glass.landingMotionEnded(surface);
    // The glass settles on its own; the landing record outlives it until takeLanding.
    EXPECT_FALSE(glass.settlingGlass());
    const auto landing = glass.takeLanding();
    ASSERT_TRUE(landing);
    EXPECT_EQ(landing->view, preview.view);
    EXPECT_FALSE(glass.landing());

    // The end of the presentation removes every view it holds.
    const auto exiting = shown(2), current = shown(3), staged = shown(4);
    // The order fills each place in turn: clear(false) and stage each use up the shown preview, so
    // the current one has to come last.
    glass.show(exiting);
    glass.clear(false);
    glass.show(staged);
    glass.stage({testing::blockID(8), placementID(80), staged.view, {}}, surface);
    glass.show(current);
    glass.removeAll();
    for (const auto& view : {exiting.view, current.view, staged.view}) EXPECT_FALSE(view->superview());
    EXPECT_FALSE(glass.preview() || glass.exiting() || glass.landing() || glass.settlingGlass());
}

}  // namespace
}  // namespace vintrel
