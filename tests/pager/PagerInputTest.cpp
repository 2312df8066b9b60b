#include "PagerFixture.h"
#include "pager/ApplicationSelection.h"
#include "pager/Paging.h"
#include "platform/ui/KeyCodes.h"

namespace vintrel {
namespace {

using testing::PagerTest;
using testing::threePages;
namespace Phase = ui::EventPhase;

class PagerInputTest : public PagerTest {
protected:
    void SetUp() override {
        PagerTest::SetUp();
        show(threePages());
    }
    void scroll(double dx, double dy, std::uint32_t phase, bool precise = true, std::uint32_t momentum = Phase::none) {
        time += 0.016;
        pager().scrollWheel(ui::Event::scroll({700, 500}, dx, dy, precise, phase, momentum, 0, time, window));
    }
    // A two-finger swipe: began, `steps` changes of dx each, then ended.
    void swipe(double dx, int steps, double dy = 0) {
        scroll(0, 0, Phase::began);
        for (int i = 0; i < steps; ++i) scroll(dx, dy, Phase::changed);
        scroll(0, 0, Phase::ended);
    }
    void settle() {
        for (int i = 0; i < 20; ++i) harness->step(0.05);
    }
    bool key(std::uint16_t code, std::uint32_t modifiers = 0, bool repeat = false) {
        time += 0.05;
        return pager().applicationSelection().handleKeyDown(
            ui::Event::key(ui::EventType::keyDown, code, "", "", modifiers, time, window, repeat));
    }
    std::optional<PlacementID> selected() { return pager().applicationSelection().selectedPlacementID(); }
    double time = 100;
};

TEST_F(PagerInputTest, SwipesTurnPagesByDistanceOrSpeed) {
    struct Row {
        const char* name;
        std::int64_t startPage;
        double dx;
        int steps;
        double dy;
        std::int64_t expected;
    };
    const Row rows[] = {
        {"a long slow swipe left turns forward", 0, -20, 10, 0, 1},
        {"a short slow swipe springs back", 1, -2, 5, 0, 1},
        {"a short fast flick turns", 1, -15, 3, 0, 2},
        {"right on the first page rubber-bands back", 0, 40, 10, 0, 0},
        {"a vertical swipe never moves the strip", 1, 1, 10, -30, 1},
        {"left on the last page stays", 2, -40, 10, 0, 2},
        {"swipe right turns back", 2, 25, 10, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        page = row.startPage;
        host->setPager(value(threePages()));
        ASSERT_EQ(pager().currentPage(), row.startPage);
        swipe(row.dx, row.steps, row.dy);
        settle();
        EXPECT_EQ(pager().currentPage(), row.expected);
        EXPECT_FALSE(pager().paging().isAnimatingPage());
        EXPECT_DOUBLE_EQ(pager().paging().shownTranslation(), -1512.0 * static_cast<double>(row.expected));
        foundation::MainQueue::drain();
        EXPECT_EQ(page, row.expected);
    }
}

TEST_F(PagerInputTest, TheStripFollowsTheFingersWithResistanceAtTheEnds) {
    scroll(0, 0, Phase::began);
    scroll(100, 0, Phase::changed);  // first page, moving right: 18 %
    EXPECT_NEAR(pager().paging().shownTranslation(), 18, 1e-9);
    scroll(10000, 0, Phase::changed);  // never past 92 % of a page
    EXPECT_NEAR(pager().paging().shownTranslation(), 0.92 * 1512, 1e-9);
    scroll(0, 0, Phase::cancelled);
    settle();
    EXPECT_EQ(pager().currentPage(), 0);

    scroll(0, 0, Phase::began);
    scroll(-300, 0, Phase::changed);  // towards page 1: no resistance
    EXPECT_NEAR(pager().paging().shownTranslation(), -300, 1e-9);
    // Momentum after the fingers lift changes nothing.
    scroll(0, 0, Phase::ended);
    const double shown = pager().paging().shownTranslation();
    scroll(-500, 0, Phase::none, true, Phase::changed);
    EXPECT_DOUBLE_EQ(pager().paging().shownTranslation(), shown);
    settle();
    EXPECT_EQ(pager().currentPage(), 1);
}

TEST_F(PagerInputTest, AWheelWithoutPhasesEndsShortlyAfterItsLastClick) {
    scroll(-1, 0, Phase::none, false);
    EXPECT_TRUE(pager().isTrackingGesture());
    EXPECT_DOUBLE_EQ(pager().paging().shownTranslation(), 0) << "a mouse's notch does not drag the strip";
    harness->step(0.07);
    EXPECT_TRUE(pager().isTrackingGesture());
    harness->step(0.011);
    EXPECT_FALSE(pager().isTrackingGesture());
    settle();
    EXPECT_EQ(pager().currentPage(), 1);
}

// A mouse wheel has no phases and mostly turns vertically: each burst of notches (ending
// 0.08 s after its last) turns exactly one page, down or right forward, up or left back.
TEST_F(PagerInputTest, EachBurstOfAWheelWithoutPhasesTurnsOnePageOnEitherAxis) {
    struct Row {
        const char* name;
        std::int64_t startPage;
        double dx, dy;
        int notches;
        std::int64_t expected;
    };
    const Row rows[] = {
        {"one notch down", 0, 0, -1, 1, 1},
        {"twelve quick notches down", 0, 0, -1, 12, 1},
        {"one notch up", 2, 0, 1, 1, 1},
        {"one notch right", 1, -1, 0, 1, 2},
        {"one notch left", 1, 1, 0, 1, 0},
        {"up on the first page", 0, 0, 1, 3, 0},
        {"down on the last page", 2, 0, -1, 3, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        page = row.startPage;
        host->setPager(value(threePages()));
        ASSERT_EQ(pager().currentPage(), row.startPage);
        for (int i = 0; i < row.notches; ++i) scroll(row.dx, row.dy, Phase::none, false);
        harness->step(0.1);
        settle();
        EXPECT_EQ(pager().currentPage(), row.expected);
        EXPECT_DOUBLE_EQ(pager().paging().shownTranslation(), -1512.0 * static_cast<double>(row.expected));
    }

    // A burst while the last one's turn is still under way turns on from where that one heads.
    page = 0;
    host->setPager(value(threePages()));
    scroll(0, -1, Phase::none, false);
    harness->step(0.1);
    harness->step(0.03);
    ASSERT_TRUE(pager().paging().isAnimatingPage());
    scroll(0, -1, Phase::none, false);
    harness->step(0.1);
    settle();
    EXPECT_EQ(pager().currentPage(), 2);

    // A touchpad's vertical swipe, with phases, still turns nothing.
    swipe(0, 10, -30);
    settle();
    EXPECT_EQ(pager().currentPage(), 2);
}

TEST_F(PagerInputTest, SuppressionDropsTheSwipeUntilANewOneBegins) {
    scroll(0, 0, Phase::began);
    scroll(-400, 0, Phase::changed);
    pager().setPagePagingSuppressed(true);
    EXPECT_DOUBLE_EQ(pager().paging().shownTranslation(), 0);
    EXPECT_FALSE(pager().isTrackingGesture());
    pager().setPagePagingSuppressed(false);
    scroll(-400, 0, Phase::changed);  // the rest of that swipe is ignored
    scroll(0, 0, Phase::ended);
    settle();
    EXPECT_EQ(pager().currentPage(), 0);
    swipe(-40, 10);  // a new swipe works again
    settle();
    EXPECT_EQ(pager().currentPage(), 1);
}

TEST_F(PagerInputTest, ASwipeCatchesARunningPageAnimation) {
    pager().paging().animateToPage(2);
    harness->step(0.03);
    ASSERT_TRUE(pager().paging().isAnimatingPage());
    const double shown = pager().paging().shownTranslation();
    scroll(0, 0, Phase::began);
    EXPECT_FALSE(pager().paging().isAnimatingPage());
    EXPECT_NEAR(pager().paging().shownTranslation(), shown, 1e-6);
    scroll(0, 0, Phase::ended);
    settle();
    EXPECT_EQ(pager().currentPage(), std::llround(-shown / 1512));
}

TEST_F(PagerInputTest, ArrowKeysWalkApplicationsInReadingOrderAcrossPages) {
    using ui::KeyCode::downArrow;
    using ui::KeyCode::leftArrow;
    using ui::KeyCode::rightArrow;
    using ui::KeyCode::upArrow;
    // No selection: the first arrow selects the first application of the current page.
    EXPECT_TRUE(key(rightArrow));
    EXPECT_EQ(selected(), testing::placementID(10));
    EXPECT_TRUE(pager().applicationSelection().ringLayer()->superlayer());
    for (int i = 0; i < 5; ++i) key(rightArrow);
    EXPECT_EQ(selected(), testing::placementID(15));
    // At the end of the page, right goes to the first application of the next page.
    key(rightArrow);
    EXPECT_EQ(selected(), testing::placementID(30));
    EXPECT_EQ(pager().currentPage(), 1);
    EXPECT_EQ(pager().applicationSelection().ringLayer()->superlayer(), pager().pageLayers()[1]);
    // Down keeps the column (0 → row 1, column 0); right then down tries column 1.
    key(downArrow);
    EXPECT_EQ(selected(), testing::placementID(39));
    key(rightArrow);
    key(upArrow);
    EXPECT_EQ(selected(), testing::placementID(31));
    // Down from row 0 column 1 to row 1, then from the bottom row to the next page, nearest
    // the remembered column (page 2 has columns 4 and 5: 4 is nearer).
    key(downArrow);
    key(downArrow);
    EXPECT_EQ(selected(), testing::placementID(50));
    EXPECT_EQ(pager().currentPage(), 2);
    // Right at the very end keeps the selection.
    key(rightArrow);
    key(rightArrow);
    EXPECT_EQ(selected(), testing::placementID(51));
    // Up from page 2's top row goes to the bottom row of page 1, nearest column 5 (the last
    // horizontal move's): column 2.
    key(upArrow);
    EXPECT_EQ(pager().currentPage(), 1);
    EXPECT_EQ(selected(), testing::placementID(41));
    key(leftArrow);
    EXPECT_EQ(selected(), testing::placementID(40));
}

TEST_F(PagerInputTest, TiesGoToTheLeftColumn) {
    testing::SnapshotBuilder b;
    b.page(0).app(1, 1, {2, 0}).app(2, 2, {1, 1}).app(3, 3, {3, 1});
    show(b.snapshot);
    key(ui::KeyCode::rightArrow);
    ASSERT_EQ(selected(), testing::placementID(1));
    key(ui::KeyCode::downArrow);  // columns 1 and 3 are both one away from column 2
    EXPECT_EQ(selected(), testing::placementID(2));
}

TEST_F(PagerInputTest, ReturnLaunchesTheSelectionOnce) {
    EXPECT_FALSE(key(ui::KeyCode::returnKey));  // main pager without a selection: not consumed
    key(ui::KeyCode::rightArrow);
    key(ui::KeyCode::rightArrow);
    EXPECT_TRUE(key(ui::KeyCode::returnKey));
    EXPECT_TRUE(key(ui::KeyCode::returnKey, 0, true));  // auto-repeat: consumed, no launch
    EXPECT_TRUE(key(ui::KeyCode::keypadEnter));
    EXPECT_EQ(launches, (std::vector<std::string>{"/Applications/App1.app", "/Applications/App1.app"}));
    // Modified keys and other keys are not handled; edit mode handles none.
    EXPECT_FALSE(key(ui::KeyCode::rightArrow, ui::ModifierFlag::shift));
    EXPECT_FALSE(key(ui::KeyCode::space));
    host->setPager(value(threePages(), true));
    EXPECT_FALSE(key(ui::KeyCode::rightArrow));
    EXPECT_FALSE(selected());
}

TEST_F(PagerInputTest, ClicksLaunchAfterTheBounceDismissOrDoNothing) {
    const auto tile = pager().pageHitRects()[0][2];  // App 0
    harness->click(tile.rect.center());
    EXPECT_TRUE(tile.layer->animation("applicationLaunch"));
    EXPECT_TRUE(launches.empty());  // the launch waits for the bounce
    harness->click(tile.rect.center());  // a second click during the bounce launches nothing more
    harness->step(0.3);
    EXPECT_EQ(launches, (std::vector<std::string>{"/Applications/App0.app"}));

    // An application drawn in an interactive block launches it, its caption included.
    const auto block = pager().pageHitRects()[0][0];
    const auto& target = block.blockApplicationTargets[1];
    harness->click(target.transitionNameTarget->rect.center());
    harness->step(0.3);
    EXPECT_EQ(launches.back(), "/Applications/App101.app");

    // A release outside the pressed tile does nothing; a press that moved more than 4 points
    // is a drag, not a click; empty space dismisses.
    harness->mouseDown(tile.rect.center());
    harness->mouseUp({tile.rect.center().x, 20});
    const graphics::Point p = tile.rect.center();
    harness->mouseDown(p);
    harness->mouseDragged({p.x + 3, p.y + 3});
    harness->mouseUp({p.x + 3, p.y + 3});
    harness->step(0.3);
    EXPECT_EQ(launches.size(), 2u);
    harness->mouseDown(p);
    harness->mouseDragged({p.x + 5, p.y});
    harness->mouseUp({p.x + 5, p.y});
    harness->step(0.3);
    EXPECT_EQ(launches.size(), 2u);
    EXPECT_EQ(dismissals, 0);
    harness->click({700, 30});
    EXPECT_EQ(dismissals, 1);
    // A hidden window launches nothing.
    harness->click(tile.rect.center());
    window->orderOut();
    harness->step(0.3);
    EXPECT_EQ(launches.size(), 2u);
}

TEST_F(PagerInputTest, DraggingEmptySpacePagesByTheMouse) {
    harness->mouseDown({700, 30});
    for (int x = 690; x >= 300; x -= 30) {
        harness->step(0.01);
        harness->mouseDragged({double(x), 32});
    }
    EXPECT_NEAR(pager().paging().shownTranslation(), -(700 - 300), 1e-6);
    harness->mouseUp({300, 32});
    settle();
    EXPECT_EQ(pager().currentPage(), 1);
    EXPECT_EQ(dismissals, 0);
}

TEST_F(PagerInputTest, EndPresentationLeavesNoInteractionAndRereadsTheSnapshot) {
    key(ui::KeyCode::rightArrow);
    ASSERT_TRUE(selected());
    scroll(0, 0, Phase::began);
    scroll(-300, 0, Phase::changed);
    auto later = threePages();
    later.pages.pop_back();
    later.signature.document.pages.pop_back();
    auto v = value(threePages());
    v.currentSnapshot = [later] { return later; };
    host->setPager(v);
    pager().endPresentation();
    EXPECT_FALSE(selected());
    EXPECT_FALSE(pager().applicationSelection().ringLayer()->superlayer());
    EXPECT_FALSE(pager().isTrackingGesture());
    window->displayIfNeeded();
    EXPECT_EQ(pager().numberOfPages(), 2);
}

}  // namespace
}  // namespace vintrel
