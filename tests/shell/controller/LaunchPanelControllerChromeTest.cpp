/*
 * Drives a launcher controller on simulated screens and a simulated clock, and checks how its
 * desktop chrome, trackpad pinch, paging and editing press react. The tests change the store, feed
 * in events or hand frames, then advance time with frame() or settle() and read the controller
 * back. Order matters: fixture flags, screens and the pointer are set before makeController(), and
 * show() comes before whatever needs a launcher at rest. Progress ties the parts together: 0 is
 * hidden, 1 is fully shown, and either a spring or the pinch writes it.
 */
#include <gtest/gtest.h>

#include "platform/ui/PressGestureRecognizer.h"
#include "shell/controller/ControllerTestSupport.h"
#include "shell/LauncherTestSupport.h"
#include "platform/ui/GestureRecognizer.h"
#include "shell/DashboardChromePanel.h"
#include "shell/DashboardViewportView.h"
#include "shell/TouchTestSupport.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;

// The gesture is off unless asked for, so the chrome tests run without the pinch and the pinch
// tests must pass true.
DashboardDocument styled(DashboardBackgroundStyle style, bool gesture = false) {
    auto d = document({reference(1, "Mail"), reference(2, "Notes")}, {});
    d.settings.backgroundStyle = style;
    d.settings.opensWithTrackpadGesture = gesture;
    return d;
}

// ---- Edit-mode chrome ------------------------------------------------------------------------

class ChromeTest : public ControllerTest {
protected:
    // Writes the mode to the store alone. The controller is not told directly, so these tests also
    // depend on it following the store.
    void setEditing(bool editing) {
        model->dashboardStore().setInteractionMode(editing ? DashboardInteractionMode::editing
                                                           : DashboardInteractionMode::browsing);
    }
    // Main-queue turns (and a frame of time for the fades) until the chrome settles.
    void settleChrome() {
        // The cap of 40 frames, about 1.3 s, keeps a transition that never settles from hanging
        // the test; the expectations after the call then fail instead.
        for (int i = 0; i < 40 && controller->isLayerTransitionInFlight(); ++i) frame(1.0 / 30);
    }
    int level() const { return controller->panel().level(); }
    bool curtain() const { return controller->dockCurtain().isVisible(); }
    bool cover() const { return controller->menuBarCover().isVisible(); }
};

TEST_F(ChromeTest, EnteringAndLeavingEditModeRevealsTheDesktopPanelsCaseByCase) {
    // settlesWithinTheCall separates the two forms of the transition: done when setInteractionMode
    // returns, or spread over later main-queue turns. Of these cases only wallpaper on the primary
    // display takes the second form, and only there does the curtain show during entry.
    struct Case {
        const char* name;
        DashboardBackgroundStyle style;
        bool secondary;
        bool settlesWithinTheCall;
        bool curtainDuringEntry;
    };
    const Case cases[] = {
        {"glass", DashboardBackgroundStyle::glass, false, true, false},
        {"wallpaper on the primary display", DashboardBackgroundStyle::wallpaper, false, false, true},
        {"wallpaper on a secondary display", DashboardBackgroundStyle::wallpaper, true, true, false},
    };
    for (const auto& c : cases) {
        const ui::Screen primary = fixtureScreen(70, 1);
        const ui::Screen secondary = fixtureScreen(70, 2, {800, 0, 800, 500});
        setScreens({primary, secondary});
        // The pointer picks the display: x = 1200 lies within the secondary's 800 to 1600. It has
        // to be placed before makeController(), which already lays the window out for the screen
        // under it.
        mouse = c.secondary ? graphics::Point{1200, 300} : graphics::Point{400, 300};
        makeController(styled(c.style));
        show();
        ASSERT_EQ(level(), LaunchPanel::launcherLevel) << c.name;

        setEditing(true);
        EXPECT_EQ(controller->isLayerTransitionInFlight(), !c.settlesWithinTheCall) << c.name;
        EXPECT_EQ(curtain(), c.curtainDuringEntry) << c.name;
        EXPECT_TRUE(cover()) << c.name;
        if (!c.settlesWithinTheCall) {
            // The curtain and the cover go on screen first; the launcher drops on the next turn.
            EXPECT_EQ(level(), LaunchPanel::launcherLevel) << c.name;
            // Runs the posted turn without advancing time, so the drop in level is shown to need a
            // turn of the queue and not the end of a fade.
            foundation::MainQueue::drain();
            EXPECT_EQ(level(), ui::WindowLevel::floating) << c.name;
        }
        settleChrome();
        EXPECT_TRUE(controller->layerTransitionSettledIsEditing()) << c.name;
        EXPECT_EQ(level(), ui::WindowLevel::floating) << c.name;
        // The curtain serves only the crossing and is gone once it settles, while the menu bar
        // cover stays for as long as edit mode lasts.
        EXPECT_FALSE(curtain()) << c.name;
        EXPECT_TRUE(cover()) << c.name;
        const double coverHeight = controller->menuBarCover().frame().height();
        // Over glass the cover reaches 16 points further down than over wallpaper, 40 against 24.
        EXPECT_EQ(coverHeight, c.style == DashboardBackgroundStyle::glass ? 24 + 16 : 24) << c.name;

        setEditing(false);
        if (c.style == DashboardBackgroundStyle::wallpaper) {
            // The curtain comes back over the Dock before the launcher rises.
            EXPECT_TRUE(curtain()) << c.name;
            EXPECT_EQ(level(), ui::WindowLevel::floating) << c.name;
        }
        settleChrome();
        EXPECT_FALSE(controller->isLayerTransitionInFlight()) << c.name;
        EXPECT_FALSE(controller->layerTransitionSettledIsEditing()) << c.name;
        EXPECT_EQ(level(), LaunchPanel::launcherLevel) << c.name;
        EXPECT_FALSE(curtain()) << c.name;
        EXPECT_FALSE(cover()) << c.name;
        // Each case builds its own controller, so no chrome or transition state carries over to
        // the next display and style.
        controller.reset();
    }
}

TEST_F(ChromeTest, ANewerRequestOrAHideAbandonsTheStepsOfAnOlderTransition) {
    makeController(styled(DashboardBackgroundStyle::wallpaper));
    show();
    setEditing(true);
    // Each request raises the generation, which lets a turn posted by an older request be told
    // from the current one. Entry's turn is still queued here, since nothing has drained the
    // queue.
    const int entering = controller->layerTransitionGeneration();
    // Normal again before the entry's next turn: that turn no longer lowers the launcher.
    setEditing(false);
    EXPECT_GT(controller->layerTransitionGeneration(), entering);
    // This runs the stale turn as well. If it still acted, the launcher would end at the floating
    // level although the mode is browsing.
    settleChrome();
    EXPECT_EQ(level(), LaunchPanel::launcherLevel);
    EXPECT_FALSE(curtain());
    EXPECT_FALSE(cover());

    // Edit mode ended by a hide: the finished hide resets the chrome, the next show is normal.
    setEditing(true);
    settleChrome();
    ASSERT_EQ(level(), ui::WindowLevel::floating);
    controller->toggle();
    settle();
    EXPECT_FALSE(controller->isWindowVisible());
    EXPECT_FALSE(cover());
    show();
    EXPECT_EQ(level(), LaunchPanel::launcherLevel);
    // The show must start with the transition aimed at browsing; a target left over from the
    // hidden session would drop the launcher below its level again.
    EXPECT_FALSE(controller->layerTransitionTargetIsEditing());
    EXPECT_FALSE(cover());
}

TEST_F(ChromeTest, TheDockRevealedForADragRevealsTheChromeOutsideEditModeButNotDuringAHide) {
    makeController(styled(DashboardBackgroundStyle::glass));
    show();
    // The panel's drag flag alone reveals the chrome here; the store stays in browsing. With glass
    // both directions finish inside the call, so no settling is needed before the checks.
    controller->panel().setApplicationDragDockVisible(true);
    EXPECT_EQ(model->dashboardStore().interactionMode(), DashboardInteractionMode::browsing);
    EXPECT_EQ(level(), ui::WindowLevel::floating);
    EXPECT_TRUE(cover());
    controller->panel().setApplicationDragDockVisible(false);
    EXPECT_EQ(level(), LaunchPanel::launcherLevel);
    EXPECT_FALSE(cover());

    controller->toggle();
    // One frame leaves the hide still running. A drag reveal arriving now must not change the
    // level of a launcher on its way out.
    frame();
    controller->panel().setApplicationDragDockVisible(true);
    EXPECT_EQ(level(), LaunchPanel::launcherLevel);
}

TEST_F(ChromeTest, ChromeDimmingSwitchesTheOverflowControlsAndDimsTheCover) {
    makeController();
    show();
    controller->panelCallbacks().onChromeDimmingChanged(0.6);
    EXPECT_DOUBLE_EQ(controller->chromeDimmingOpacity(), 0.6);
    // Any dimming tried above zero turns the overflow controls off, and zero turns them on again.
    // The opacity is held to at most 1, so the 7 below reads back as 1.
    EXPECT_FALSE(controller->viewport()->overflowControlsEnabled());
    controller->panelCallbacks().onChromeDimmingChanged(0);
    EXPECT_TRUE(controller->viewport()->overflowControlsEnabled());
    controller->panelCallbacks().onChromeDimmingChanged(7);
    EXPECT_EQ(controller->chromeDimmingOpacity(), 1);
}

// ---- The pinch ---------------------------------------------------------------------------------

class PinchTest : public ControllerTest {
protected:
    // The spread whose amount against 0.2 is `amount`.
    static double spreadFor(double amount) { return 0.2 * std::pow(0.55, amount); }
    void touch(double amount, double t) { controller->handle(test::frame(test::hand(spreadFor(amount)), t)); }
    // Lifts one finger, then the rest 0.01 s later. The short hand sits at the amount-0 spread,
    // yet the tests expect the release to be decided from the moves before it.
    void lift(double t) {
        auto three = test::hand(spreadFor(0));
        three.pop_back();
        controller->handle(test::frame(three, t));
        controller->handle(test::frame({}, t + 0.01));
    }
};

TEST_F(PinchTest, ThePinchDrivesTheProgressAndItsReleaseProjectionDecides) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> moves;  // amount, time
        double target;
    };
    // Repeating the last amount a second later brings the speed to zero, so position alone
    // decides: 0.3 goes back to 0 and 0.6 goes on to 1. The flick stops at only 0.2 but ends at
    // 0.06 in 0.01 s, 6 per second, which carries it past half.
    const Case cases[] = {
        {"slow, stopping below half", {{0.1, 1.0}, {0.3, 2.0}, {0.3, 3.0}}, 0},
        {"slow, past half", {{0.1, 1.0}, {0.6, 2.0}, {0.6, 3.0}}, 1},
        {"a fast inward flick", {{0.1, 1.0}, {0.14, 1.01}, {0.2, 1.02}}, 1},
    };
    makeController(styled(DashboardBackgroundStyle::glass, true));
    for (const auto& c : cases) {
        // Puts progress back to 0 and the window off screen, since an earlier case may have ended
        // fully shown.
        controller->completeDismissal();
        // The first frame only sets the spread that later ones are measured against, so nothing is
        // shown yet.
        touch(0, 0);
        EXPECT_FALSE(controller->isWindowVisible()) << c.name;
        for (const auto& [amount, t] : c.moves) touch(amount, t);
        EXPECT_TRUE(controller->isWindowVisible()) << c.name;
        EXPECT_NEAR(model->progress.value(), c.moves.back().first, 1e-9) << c.name;
        // While the fingers hold the progress no spring may exist, or two writers would compete
        // for it. The release below creates one.
        EXPECT_FALSE(controller->spring()) << c.name;
        EXPECT_TRUE(controller->defersCatalogChanges()) << c.name;
        lift(c.moves.back().second + 0.001);
        ASSERT_TRUE(controller->spring()) << c.name;
        EXPECT_EQ(controller->spring()->target, c.target) << c.name;
        settle();
    }
}

TEST_F(PinchTest, APinchDuringAHideFreezesItAndASpaceChangeCancelsItAndHides) {
    makeController(styled(DashboardBackgroundStyle::glass, true));
    show();
    bool ran = false;
    // The completion stands for work waiting on the hide. The pinch must drop it along with the
    // spring, or it would run after a hide the user had interrupted.
    controller->animate(0, 0, [&] { ran = true; });
    frame();
    frame();
    touch(0, 0);
    touch(-0.05, 1);  // spreading out closes
    EXPECT_FALSE(controller->spring());
    EXPECT_FALSE(controller->hasActionAfterDismiss());
    const double held = model->progress.value();
    EXPECT_LT(held, 1);
    EXPECT_GT(held, 0);
    // Time passes with no spring and no new touch, so the progress must stay exactly where the
    // fingers caught it.
    settle();
    EXPECT_EQ(model->progress.value(), held);

    // The desktop moves under the fingers: the pinch is cancelled and the launcher hides.
    workspace->onSpaceChanged();
    EXPECT_FALSE(controller->recognizer().ownsTouches());
    ASSERT_TRUE(controller->spring());
    EXPECT_EQ(controller->spring()->target, 0);
    // The fingers are still down, but the cancelled pinch may not take the progress back from the
    // hide that has begun.
    touch(-0.2, 2);  // the rest of the hand does nothing
    EXPECT_EQ(controller->spring()->target, 0);
    settle();
    EXPECT_FALSE(controller->isWindowVisible());
    EXPECT_FALSE(ran);
}

TEST_F(PinchTest, AToggleDuringAPinchRunsUntilTheReleaseDecidesInstead) {
    makeController(styled(DashboardBackgroundStyle::glass, true));
    touch(0, 0);
    touch(0.3, 1);
    // At 0.3 with no spring running, toggle goes by the progress: not past half, so it aims at 1.
    controller->toggle();
    ASSERT_TRUE(controller->spring());
    EXPECT_EQ(controller->spring()->target, 1);
    touch(0.4, 2);  // the pinch keeps writing the progress
    EXPECT_NEAR(model->progress.value(), 0.4, 1e-9);
    // From 0.3 to 0.4 in one second is too slow to carry past half, so the release replaces
    // toggle's target of 1 with 0.
    lift(2.001);
    ASSERT_TRUE(controller->spring());
    EXPECT_EQ(controller->spring()->target, 0);  // slow, below half: the release hides
    settle();
    EXPECT_FALSE(controller->isWindowVisible());
}

TEST_F(PinchTest, APinchOverTheShownDesktopIsRejectedWithoutHiding) {
    desktopShown = true;
    makeController(styled(DashboardBackgroundStyle::glass, true));
    touch(0, 0);
    touch(0.3, 1);
    EXPECT_EQ(model->progress.value(), 0);
    EXPECT_FALSE(controller->isWindowVisible());
    // Rejection also lets go of the touches, so the rest of the same hand cannot open the launcher
    // later.
    EXPECT_FALSE(controller->recognizer().ownsTouches());
}

TEST_F(PinchTest, FramesAreIgnoredWithTheGestureOffAndSwitchingItOffEndsAPinch) {
    makeController(styled(DashboardBackgroundStyle::glass, false));
    touch(0, 0);
    touch(0.3, 1);
    EXPECT_EQ(model->progress.value(), 0);
    EXPECT_FALSE(controller->isWindowVisible());

    auto settings = model->dashboardStore().document().settings;
    settings.opensWithTrackpadGesture = true;
    DashboardStoreTestAccess::commitSettings(model->dashboardStore(), settings);
    // Fresh frames at amount 0 and then 0.3 begin a new pinch; the ones sent while the gesture was
    // off must have left nothing behind.
    touch(0, 2);
    touch(0.3, 3);
    EXPECT_TRUE(controller->recognizer().ownsTouches());
    settings.opensWithTrackpadGesture = false;
    DashboardStoreTestAccess::commitSettings(model->dashboardStore(), settings);
    EXPECT_TRUE(controller->recognizer().isIdle());
    // Ending the pinch this way has no finger lift to clean up after it, so the cursor pin must be
    // released here too.
    EXPECT_FALSE(controller->cursorPin().location.has_value());
    // The launcher stays where the pinch left it, at rest.
    EXPECT_NEAR(model->progress.value(), 0.3, 1e-9);
    EXPECT_FALSE(controller->spring());
}

}  // namespace
}  // namespace vintrel

namespace vintrel {
namespace {

using namespace vintrel::testing;

// ---- Paging and the editing press ------------------------------------------------------------

class RecordingPager : public StubPager {
public:
    static std::shared_ptr<RecordingPager> create() { return make<RecordingPager>(graphics::Rect{0, 0, 100, 100}); }
    // Empty until the controller first calls, which tells a pager that was never told from one
    // told false.
    std::optional<bool> suppressed;
    void setPagePagingSuppressed(bool value) override { suppressed = value; }

protected:
    using StubPager::StubPager;
    // The inherited constructors are protected, so the make helper needs this friendship to build
    // the object.
    friend class ui::View;
};

TEST_F(ControllerTest, PagesTurnOnlyWhileTheLauncherRestsFullyShown) {
    makeController();
    auto pager = RecordingPager::create();
    controller->rootView()->addSubview(pager);
    controller->animate(1, 0);
    frame();
    EXPECT_EQ(pager->suppressed, true);  // opening
    settle();
    EXPECT_EQ(pager->suppressed, false);
    // Sets a progress just short of 1 and checks straight after animate(), with no frame between:
    // nearly shown still counts as moving, and paging is suppressed within the call.
    model->progress.set(0.99);
    controller->animate(1, 0);
    EXPECT_EQ(pager->suppressed, true);  // 0.99, still moving
    settle();
    controller->toggle();
    EXPECT_EQ(pager->suppressed, true);  // a hide runs
    settle();
}

TEST_F(ControllerTest, ALongPressEntersEditModeOnlyWhenTheLauncherRestsAndAcceptsIt) {
    struct Case {
        const char* name;
        std::function<void()> before;
        double movement;
        bool enters;
    };
    const Case cases[] = {
        {"a still press", [] {}, 0, true},
        {"moving 4 points", [] {}, 4, true},
        {"moving 5 points", [] {}, 5, false},
        {"while hiding", [this] { controller->toggle(); }, 0, false},
        {"blocked by a view", [this] { model->isEditingGestureBlocked.set(true); }, 0, false},
        {"during the first-launch setup", [] {}, 0, false},
    };
    for (const auto& c : cases) {
        // Compares the text through std::string, as two const char pointers would compare
        // addresses. The flag has to be set before makeController(), which builds the setup state.
        firstLaunch = c.name == std::string("during the first-launch setup");
        makeController();
        show();
        c.before();
        auto& press = *controller->editingPress();
        // All the events carry this one time; only frame(0.56) moves the clock, so the press must
        // fire from time passing and not from event timestamps.
        const double t = clock->uptime();
        press.mouseDown(ui::Event::mouse(ui::EventType::leftMouseDown, {100, 100}, 0, t, panel));
        // The drag comes before the hold time is up: a shift from 100 to 104 is tolerated, while
        // 105 ends the attempt.
        press.mouseDragged(ui::Event::mouse(ui::EventType::leftMouseDragged, {100 + c.movement, 100}, 0, t, panel));
        frame(0.56);
        EXPECT_EQ(model->dashboardStore().interactionMode() == DashboardInteractionMode::editing, c.enters) << c.name;
        press.mouseUp(ui::Event::mouse(ui::EventType::leftMouseUp, {100, 100}, 0, t, panel));
        // Its release is the press's own: the tile under it is not launched.
        EXPECT_TRUE(static_cast<ui::PressGestureRecognizer&>(press).consumesRelease());
        controller.reset();
    }
}

}  // namespace
}  // namespace vintrel
