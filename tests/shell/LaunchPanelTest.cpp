/*
 * Checks the launcher panel's Dock thresholds for dragged applications, the timed hold that keeps
 * the Dock visible after a drop, and the clean-up when the panel is ordered out. Screens and dock
 * panels come from providers that the tests replace, so the results do not depend on the real
 * desktop. The hold tests share a fixture whose harness steps the time and whose pointer position
 * is set by hand. Providers are global and must be reset after use.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "LauncherTestSupport.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/DockPanels.h"
#include "platform/ui/Event.h"
#include "platform/ui/WindowTestHarness.h"
#include "shell/DashboardBackgroundView.h"
#include "shell/DashboardViewportView.h"
#include "shell/LaunchPanel.h"

namespace vintrel {
namespace {

using graphics::Rect;
using namespace vintrel::testing;

// The Dock takes its height from the bottom, where y is 0. A height of 70 on a 982 point screen
// leaves a visible frame that starts at y 70 and is 912 high.
ui::Screen screen(std::uint32_t number, Rect frame, double dockHeight) {
    ui::Screen s;
    s.name = "S" + std::to_string(number);
    s.number = number;
    s.frame = frame;
    s.visibleFrame = {frame.minX(), frame.minY() + dockHeight, frame.width(), frame.height() - dockHeight};
    return s;
}

// The expected numbers follow a pattern. On the primary screen reveal lies 160 above the boundary:
// 70 + 160 = 230 and 96 + 160 = 256. On a secondary screen or a full-screen Space it is a fifth of
// the screen height, 0.2 * 1000 = 200 or 0.2 * 982 = 196.4, and the handoff equals it instead of
// the boundary. Exit is 30 above reveal in every row that has one.
TEST(LaunchPanelTest, DockThresholdsFollowTheScreenTheDockAndTheSpace) {
    ui::Application::shared();
    auto panel = LaunchPanel::create();
    const ui::Screen primary = screen(1, {0, 0, 1512, 982}, 70);
    struct Case {
        const char* name;
        std::vector<ui::Screen> screens;
        Rect frame;
        bool fullscreenSpace;
        std::optional<double> boundary, reveal, exit, handoff;
        // The desktop's dock-type panels; none: the window system cannot tell.
        std::optional<std::vector<Rect>> panels = std::nullopt;
    };
    // With no space reserved, the list of panels decides. An unknown list or a panel at the bottom
    // of this screen gives the boundary 96, while a known list without such a panel gives no
    // thresholds at all.
    const ui::Screen noStrut = screen(1, {0, 0, 1512, 982}, 0);
    const std::nullopt_t none = std::nullopt;
    const Case cases[] = {
        {"primary, Dock 70", {primary}, primary.frame, false, 70, 230, 260, 70},
        {"Dock 70, no panel told", {primary}, primary.frame, false, 70, 230, 260, 70, std::vector<Rect>{}},
        {"Dock hidden", {noStrut}, primary.frame, false, 96, 256, 286, 96},
        {"a bottom panel that reserves nothing", {noStrut}, primary.frame, false, 96, 256, 286, 96, std::vector<Rect>{{0, 0, 1512, 30}}},
        {"no dock-type panel", {noStrut}, primary.frame, false, none, none, none, none, std::vector<Rect>{}},
        {"a panel at the top only", {noStrut}, primary.frame, false, none, none, none, none, std::vector<Rect>{{0, 952, 1512, 30}}},
        {"a panel on another screen only", {noStrut, screen(2, {1512, 0, 1600, 1000}, 0)}, primary.frame, false, none, none, none, none,
         std::vector<Rect>{{1512, 0, 1600, 30}}},
        {"secondary 1000 high", {primary, screen(2, {1512, 0, 1600, 1000}, 70)}, {1512, 0, 1600, 1000}, false, 70, 200, 230, 200},
        {"full-screen Space", {primary}, primary.frame, true, 70, 196.4, 226.4, 196.4},
        {"no screen", {primary}, {5000, 5000, 100, 100}, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        ui::Screen::setProvider([&] { return c.screens; });
        ui::setDockPanelProvider([&] { return c.panels; });
        panel->setFrame(c.frame, false);
        panel->setOnFullscreenSpace(c.fullscreenSpace);
        // Two missing values match and a missing one never equals a number. The tolerance is there
        // because 196.4 has no exact binary form.
        auto near = [](std::optional<double> a, std::optional<double> b) {
            return a.has_value() == b.has_value() && (!a || std::abs(*a - *b) < 1e-9);
        };
        EXPECT_TRUE(near(panel->applicationDragDockBoundaryY(), c.boundary)) << c.name;
        EXPECT_TRUE(near(panel->applicationDragDockRevealY(), c.reveal)) << c.name;
        EXPECT_TRUE(near(panel->applicationDragDockExitY(), c.exit)) << c.name;
        EXPECT_TRUE(near(panel->applicationDragNativeHandoffY(), c.handoff)) << c.name;
    }
    ui::Screen::setProvider([&] { return std::vector<ui::Screen>{primary, screen(2, {1512, 0, 1600, 1000}, 70)}; });
    panel->setFrame({1512, 0, 1600, 1000}, false);
    EXPECT_TRUE(panel->isOnSecondaryDisplay());
    panel->setFrame(primary.frame, false);
    EXPECT_FALSE(panel->isOnSecondaryDisplay());
    // Both providers refer to locals of this test and must not outlive it.
    ui::Screen::setProvider(nullptr);
    ui::setDockPanelProvider(nullptr);
}

class LaunchPanelHoldTest : public ::testing::Test {
protected:
    // The harness comes first because it brings its own screen, which the provider then replaces.
    // The pointer starts at 500, far above the Dock, so that it does not prolong a hold by
    // accident.
    void SetUp() override {
        ui::Application::shared();
        panel = LaunchPanel::create();
        panel->setFrame({0, 0, 1512, 982}, false);
        harness = std::make_unique<ui::WindowTestHarness>(panel);
        // The harness's screen has no Dock; give it one 70 points high.
        ui::Screen::setProvider([] { return std::vector<ui::Screen>{screen(1, {0, 0, 1512, 982}, 70)}; });
        panel->onApplicationDragDockVisibilityChanged = [this](bool visible) { changes.push_back(visible); };
        pointerAt(500);
    }
    // Work still queued is run here, while the panel and the list of changes that its callback
    // writes to exist.
    void TearDown() override {
        harness.reset();
        ui::Screen::setProvider(nullptr);
        foundation::MainQueue::drain();
    }
    // Records a pointer position without sending an event to the panel; x stays fixed because the
    // tests vary the height alone.
    void pointerAt(double y) { ui::Event::noteState({700, y}, 0); }

    std::shared_ptr<LaunchPanel> panel;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::vector<bool> changes;
};

// The first hold is still on at 3.4 s and over at 3.6 s. In the second part a new hold at 2 s
// moves the end to 5.5 s, so the Dock is visible at 4 s, past the first hold's end, and gone at
// 5.6 s.
TEST_F(LaunchPanelHoldTest, AHoldKeepsTheDockForItsTimeAndANewHoldStartsAgain) {
    panel->holdApplicationDragDockAfterDrop(3.5);
    harness->step(3.4);
    EXPECT_TRUE(panel->isApplicationDragDockVisible());
    harness->step(0.2);
    EXPECT_FALSE(panel->isApplicationDragDockVisible());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    changes.clear();
    panel->holdApplicationDragDockAfterDrop(3.5);
    harness->step(2);
    panel->holdApplicationDragDockAfterDrop(3.5);
    EXPECT_EQ(changes, std::vector<bool>{true});  // already shown: no second call
    harness->step(2);
    EXPECT_TRUE(panel->isApplicationDragDockVisible());
    harness->step(1.6);
    EXPECT_FALSE(panel->isApplicationDragDockVisible());
}

// The hold runs out after 1 s, but a pointer at 70 + 24 = 94 or lower keeps the Dock. At 95 it
// counts as gone, and the Dock must hide within the next 0.1 s.
TEST_F(LaunchPanelHoldTest, APointerNearTheDockKeepsItUntilItLeaves) {
    pointerAt(70 + 24);  // on the margin: still near
    panel->holdApplicationDragDockAfterDrop(1);
    harness->step(1.05);
    harness->step(0.5);
    EXPECT_TRUE(panel->isApplicationDragDockVisible());
    pointerAt(95);
    harness->step(0.1);
    EXPECT_FALSE(panel->isApplicationDragDockVisible());
}

TEST_F(LaunchPanelHoldTest, OrderingOutEndsTheHoldAtOnceAndForGood) {
    panel->holdApplicationDragDockAfterDrop(3.5);
    panel->orderOut();
    EXPECT_FALSE(panel->isApplicationDragDockVisible());
    EXPECT_FALSE(panel->hasDockDropHold());
    // Stepping past the 3.5 s shows that no leftover timer reports a second change.
    harness->step(5);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    // Cancelling alone leaves the flag as it is.
    panel->holdApplicationDragDockAfterDrop(3.5);
    panel->cancelDockDropHold();
    harness->step(5);
    EXPECT_TRUE(panel->isApplicationDragDockVisible());
}

// Builds a tree with pagers and cells at different depths. Ordering out has to find the outermost
// pagers and the cells beside them, and treat each according to its state.
TEST_F(LaunchPanelHoldTest, OrderingOutRetiresDragsAndClearsTheBackdrop) {
    auto viewport = DashboardViewportView::create(ui::View::create());
    panel->setContentView(viewport);
    auto outer = StubPager::create({0, 0, 100, 100});
    auto inner = StubPager::create({0, 0, 10, 10});
    auto cellInsidePager = StubSlot::create();
    outer->addSubview(inner);
    outer->addSubview(cellInsidePager);
    auto group = ui::View::create();
    auto dragging = StubSlot::create();
    dragging->dragging = true;
    auto lifted = StubSlot::create();
    lifted->scene = true;
    group->addSubview(dragging);
    group->addSubview(lifted);
    auto second = StubPager::create({0, 0, 10, 10});
    group->addSubview(second);
    viewport->hostedView()->addSubview(outer);
    viewport->hostedView()->addSubview(group);

    auto pagers = LaunchPanel::applicationPagers(viewport);
    // An assertion that stops the test, since the next lines index into the result.
    ASSERT_EQ(pagers.size(), 2u);  // a pager's own subviews are not searched
    EXPECT_EQ(pagers[0].get(), static_cast<ApplicationPagerInterface*>(outer.get()));
    EXPECT_EQ(pagers[1].get(), static_cast<ApplicationPagerInterface*>(second.get()));

    // Both values start at 1 so that the zeros checked after ordering out can only come from the
    // clean-up.
    viewport->backgroundView()->setDashboardProgress(1);
    viewport->backgroundView()->setAlphaValue(1);
    panel->orderOut();
    EXPECT_EQ(outer->calls, std::vector<std::string>{"endPresentation"});
    EXPECT_TRUE(inner->calls.empty());
    EXPECT_TRUE(cellInsidePager->calls.empty());
    EXPECT_EQ(second->calls, std::vector<std::string>{"endPresentation"});
    // A cell that is dragging finishes its drag, while one with just a drag scene is restored
    // first and forgotten afterwards, and then loses its mouse-down point.
    EXPECT_EQ(dragging->calls, std::vector<std::string>{"completeDrag"});
    EXPECT_EQ(lifted->calls, (std::vector<std::string>{"restore", "forget", "clearMouseDown"}));
    EXPECT_EQ(viewport->backgroundView()->dashboardProgress(), 0);
    EXPECT_EQ(viewport->backgroundView()->alphaValue(), 0);
}

}  // namespace
}  // namespace vintrel
