/*
 * Feeds hand-built dock and gesture events to the swipe monitor and checks which of them
 * shouldSuppress swallows. The fixture hands the monitor closures for the finger direction, the
 * desktop state, the permission and the tap, and these read or count in fixture fields, so a test
 * changes the surroundings by assigning a field between calls. Events have to come in gesture
 * order, because the answer given for one phase carries over to the following ones. Permission
 * checks run on a manual clock: a test advances it and then drains the main queue.
 */
#include "shell/SystemSpaceSwipeMonitor.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "shell/TouchTestSupport.h"

namespace vintrel {
namespace {

using foundation::MainQueue;

// Keeps its state in a bool of the fixture, so a test can read it or switch it off although the
// monitor owns the tap. The flag has to outlive the tap.
struct FakeTap final : SystemGestureTap {
    explicit FakeTap(bool* enabledFlag) : enabled(enabledFlag) {}
    bool isEnabled() const override { return *enabled; }
    void setEnabled(bool on) override { *enabled = on; }
    bool* enabled;
};

// The tests use motion 3 for a pinch and 1 for a swipe, with phase 1 to begin, 2 to continue and 4
// to end. The default HID type is the one the monitor examines.
SystemGestureEvent dock(std::int64_t motion, std::int64_t phase, double progress = 0, std::int64_t hidType = 23) {
    SystemGestureEvent e;
    e.type = SystemGestureEvent::dockType;
    e.hidType = hidType;
    e.motion = motion;
    e.phase = phase;
    e.progress = progress;
    return e;
}
SystemGestureEvent pinch(std::int64_t phase, double progress = 0) { return dock(3, phase, progress); }
SystemGestureEvent swipe(std::int64_t phase) { return dock(1, phase); }
// Carries no motion or phase, so the monitor can judge it only by the decision it made for the
// dock events around it.
SystemGestureEvent gesture(std::uint64_t timestamp = 0) {
    SystemGestureEvent e;
    e.type = SystemGestureEvent::gestureType;
    e.timestamp = timestamp;
    return e;
}

class SystemSpaceSwipeMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::Clock::setShared(clock);
        MainQueue::markMainThread();
        // Runs whatever an earlier test left in the queue, so that it cannot fire in the middle of
        // this one.
        MainQueue::drain();
        // The handler captures this, which is why TearDown has to remove it before the fixture is
        // destroyed.
        foundation::setLogHandler([this](std::string_view line) { logLines.emplace_back(line); });
        monitor = std::make_unique<SystemSpaceSwipeMonitor>(
            [this] { return raw; },
            [this] {
                ++desktopQueries;
                return desktopShown;
            },
            [this](bool prompt) {
                // Counts only the calls that ask for a prompt; silent checks leave it alone.
                prompts += prompt ? 1 : 0;
                return trusted;
            },
            [this]() -> std::unique_ptr<SystemGestureTap> {
                // Leaves before the count, so tapsCreated holds successful creations only.
                if (!tapAvailable)
                    return nullptr;
                ++tapsCreated;
                return std::make_unique<FakeTap>(&tapEnabled);
            });
        monitor->setOnSwipeBegan([this] { ++swipesBegan; });
        monitor->setOnDesktopGestureBegan([this] { ++desktopGestures; });
    }
    void TearDown() override {
        // The monitor goes first: its closures and its tap point into the fixture, and it was
        // built on the manual clock.
        monitor.reset();
        foundation::setLogHandler(nullptr);
        foundation::Clock::setShared(nullptr);
    }
    // Configures before starting, so start already finds the gesture switched on. With trusted and
    // tapAvailable at their defaults the tap is there on return, without a clock step.
    void enable(bool blocksSwipes = false) {
        monitor->configure(true, blocksSwipes);
        monitor->start();
    }

    std::shared_ptr<foundation::ManualClock> clock = std::make_shared<foundation::ManualClock>();
    std::optional<RawPinchDirection> raw;
    bool desktopShown = false;
    bool trusted = true;
    bool tapAvailable = true;
    // Starts false, so true after start shows that the monitor itself switched the tap on.
    bool tapEnabled = false;
    int tapsCreated = 0;
    int desktopQueries = 0;
    int prompts = 0;
    int swipesBegan = 0;
    int desktopGestures = 0;
    std::vector<std::string> logLines;
    std::unique_ptr<SystemSpaceSwipeMonitor> monitor;
};

TEST_F(SystemSpaceSwipeMonitorTest, GestureOffPassesEverythingAndInstallsNoTap) {
    EXPECT_FALSE(monitor->hasStarted());
    monitor->start();
    EXPECT_TRUE(monitor->hasStarted());  // started even with the gesture off
    raw = RawPinchDirection::inward;
    monitor->setPinchOwnsTouches(true);
    // With the gesture on, owned touches alone would get this pinch swallowed; off, they count for
    // nothing.
    for (const auto& e : {pinch(1, 0.3), swipe(1), gesture()})
        EXPECT_FALSE(monitor->shouldSuppress(e));
    EXPECT_EQ(tapsCreated, 0);

    enable();
    ASSERT_TRUE(monitor->tapIsEnabled());
    monitor->configure(false, false);
    EXPECT_TRUE(monitor->hasTap()) << "kept";
    EXPECT_FALSE(monitor->tapIsEnabled()) << "but disabled";
    EXPECT_FALSE(monitor->isWatchingPermission());
}

TEST_F(SystemSpaceSwipeMonitorTest, OnlyHIDType23PinchesAndSwipesAreExamined) {
    enable(true);
    monitor->setDashboardProgress(1);  // shown: every examined pinch would be swallowed
    // Each passing event differs from the swallowed one in a single field: HID type 22 instead of
    // 23, then motion 2 instead of 3.
    EXPECT_FALSE(monitor->shouldSuppress(dock(3, 1, 0.2, 22)));
    EXPECT_FALSE(monitor->shouldSuppress(dock(2, 1, 0.2)));
    EXPECT_TRUE(monitor->shouldSuppress(dock(3, 1, 0.2)));
}

TEST_F(SystemSpaceSwipeMonitorTest, SpaceSwipesPassUnlessAskedToBlockThem) {
    enable(false);
    monitor->setPinchOwnsTouches(true);
    // With blocking off, even owned touches do not stop a swipe, and the swipe is not reported
    // either.
    EXPECT_FALSE(monitor->shouldSuppress(swipe(1)));
    EXPECT_EQ(swipesBegan, 0);

    monitor->configure(true, true);
    monitor->setPinchOwnsTouches(false);
    // The previous swipe never got its phase 4, yet a new phase 1 is decided afresh.
    EXPECT_FALSE(monitor->shouldSuppress(swipe(1)));
    EXPECT_FALSE(monitor->shouldSuppress(swipe(2)));
    EXPECT_FALSE(monitor->shouldSuppress(swipe(4)));
    EXPECT_EQ(swipesBegan, 1) << "reported once, when it began";

    monitor->setPinchOwnsTouches(true);
    // A swallowed swipe is not reported: swipesBegan is still 1 at the end.
    EXPECT_TRUE(monitor->shouldSuppress(swipe(1)));
    monitor->setPinchOwnsTouches(false);
    EXPECT_TRUE(monitor->shouldSuppress(swipe(2))) << "the decision holds through the swipe";
    EXPECT_TRUE(monitor->shouldSuppress(gesture())) << "and covers the gesture events meanwhile";
    EXPECT_TRUE(monitor->shouldSuppress(swipe(4)));
    EXPECT_TRUE(monitor->shouldSuppress(gesture())) << "the companion of the last swallowed event";
    EXPECT_FALSE(monitor->shouldSuppress(gesture()));
    EXPECT_EQ(swipesBegan, 1);
}

// One row of the table: the state set before the pinch begins and the expected answer. The sign of
// progressField settles the direction only when raw is empty.
struct PinchCase {
    const char* name;
    std::optional<RawPinchDirection> raw;
    double progressField;
    double dashboardProgress;
    bool dismissing;
    bool desktopShown;
    bool pinchOwnsTouches;
    bool swallowed;
};

// Each row runs on a fixture and monitor of its own, so no decision carries over from the row
// before.
class PinchDecision : public SystemSpaceSwipeMonitorTest, public ::testing::WithParamInterface<PinchCase> {};

TEST_P(PinchDecision, FollowsTheDecisionTable) {
    const auto& c = GetParam();
    enable();
    raw = c.raw;
    desktopShown = c.desktopShown;
    // The state is complete before phase 1 is sent, because that event makes the decision the next
    // two only repeat.
    monitor->setDashboardProgress(c.dashboardProgress);
    monitor->setDashboardIsDismissing(c.dismissing);
    monitor->setPinchOwnsTouches(c.pinchOwnsTouches);
    EXPECT_EQ(monitor->shouldSuppress(pinch(1, c.progressField)), c.swallowed);
    EXPECT_EQ(monitor->shouldSuppress(pinch(2, c.progressField)), c.swallowed) << "held through the gesture";
    EXPECT_EQ(monitor->shouldSuppress(gesture()), c.swallowed);
}

constexpr auto in = RawPinchDirection::inward;
constexpr auto out = RawPinchDirection::outward;

// Owned touches win over everything else, even with the desktop shown. Next comes a visible
// launcher: progress 0.4 swallows an outward pinch, while 0.6 during dismissal counts as hidden
// and lets it pass. For a hidden launcher an inward pinch is swallowed unless the desktop is
// shown. Without a raw direction 0.2 reads as inward and -0.2 as outward.
INSTANTIATE_TEST_SUITE_P(
    Table, PinchDecision,
    ::testing::Values(PinchCase{"LauncherPinchOwnsTouches", out, 0.2, 0, false, true, true, true},
                      PinchCase{"LauncherShownSwallowsOutward", out, 0.2, 1, false, false, false, true},
                      PinchCase{"LauncherShownSwallowsWithDesktop", out, 0.2, 0.4, false, true, false, true},
                      PinchCase{"DismissingIsJudgedAsHidden", out, 0.2, 0.6, true, false, false, false},
                      PinchCase{"ShowDesktopPassesInward", in, 0.2, 0, false, true, false, false},
                      PinchCase{"HiddenInwardSwallowed", in, 0.2, 0, false, false, false, true},
                      PinchCase{"HiddenOutwardPasses", out, 0.2, 0, false, false, false, false},
                      PinchCase{"NoRawPositiveProgressIsInward", std::nullopt, 0.2, 0, false, false, false, true},
                      PinchCase{"NoRawNegativeProgressIsOutward", std::nullopt, -0.2, 0, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemSpaceSwipeMonitorTest, AnUndecidablePinchPassesUntilADirectionIsKnown) {
    enable();
    // Progress 0 has no sign and raw is empty, so the pinch passes but stays undecided; a final
    // decision to pass would make the later phase 2 pass as well.
    EXPECT_FALSE(monitor->shouldSuppress(pinch(1, 0)));
    EXPECT_FALSE(monitor->shouldSuppress(gesture()));
    EXPECT_FALSE(monitor->shouldSuppress(pinch(2, 0)));
    raw = RawPinchDirection::inward;
    EXPECT_TRUE(monitor->shouldSuppress(pinch(2, 0)));
    EXPECT_TRUE(monitor->shouldSuppress(pinch(4, 0)));
    EXPECT_TRUE(monitor->shouldSuppress(gesture())) << "even after the event that ended the gesture";
    EXPECT_FALSE(monitor->shouldSuppress(gesture()));
}

TEST_F(SystemSpaceSwipeMonitorTest, LearnsWhichProgressSignIsInward) {
    enable();
    raw = RawPinchDirection::inward;
    EXPECT_TRUE(monitor->shouldSuppress(pinch(1, -0.1)));  // this system counts inward as negative
    // The answer is ignored; the call is there to end the gesture, so that the next phase 1 is a
    // new one.
    monitor->shouldSuppress(pinch(4, -0.2));
    // Only the sign is left to go by now. On a fresh monitor -0.1 would read as outward and pass;
    // here it is swallowed, and 0.1 passes instead.
    raw.reset();
    EXPECT_TRUE(monitor->shouldSuppress(pinch(1, -0.1)));
    monitor->shouldSuppress(pinch(4, -0.2));
    EXPECT_FALSE(monitor->shouldSuppress(pinch(1, 0.1)));
}

TEST_F(SystemSpaceSwipeMonitorTest, ShowDesktopIsSampledOncePerContactSequenceAndReportedOnce) {
    enable();
    desktopShown = true;
    monitor->updateContacts({{1, 0.4, 0.4}});
    EXPECT_EQ(desktopQueries, 0) << "one finger is no gesture";
    // The second finger makes it a gesture and causes the one desktop query. The third finger and
    // the pinch reuse that sample, so the count is still 1 afterwards.
    monitor->updateContacts({{1, 0.4, 0.4}, {2, 0.6, 0.6}});
    monitor->updateContacts({{1, 0.4, 0.4}, {2, 0.6, 0.6}, {3, 0.5, 0.7}});
    raw = RawPinchDirection::inward;
    EXPECT_FALSE(monitor->shouldSuppress(pinch(1, 0.2))) << "the pinch that brings the windows back passes";
    EXPECT_EQ(desktopGestures, 1);
    EXPECT_EQ(desktopQueries, 1);

    // A new hand is a new contact sequence: sampled and reported afresh.
    monitor->shouldSuppress(pinch(4, 0.2));
    monitor->updateContacts({});
    // Two fingers are enough for the report: desktopGestures rises here before any pinch event
    // arrives.
    monitor->updateContacts({{8, 0.4, 0.4}, {9, 0.6, 0.6}});
    EXPECT_EQ(desktopQueries, 2);
    EXPECT_EQ(desktopGestures, 2);

    // Not while the launcher is shown.
    monitor->updateContacts({});
    monitor->setDashboardProgress(1);
    monitor->updateContacts({{20, 0.4, 0.4}, {21, 0.6, 0.6}});
    EXPECT_EQ(desktopGestures, 2);
}

TEST_F(SystemSpaceSwipeMonitorTest, ASystemPinchThatBeganBeforeItsFingersKeepsItsDecision) {
    enable();
    monitor->setDashboardProgress(1);
    EXPECT_TRUE(monitor->shouldSuppress(pinch(1, 0.2)));  // no fingers reported yet
    // Decided anew, a hidden launcher and progress -0.2 would let the pinch pass, so the true
    // below can only come from the held decision.
    monitor->setDashboardProgress(0);
    monitor->updateContacts(test::hand(0.2));  // its fingers arrive: not a new decision
    EXPECT_TRUE(monitor->shouldSuppress(pinch(2, -0.2)));

    monitor->shouldSuppress(pinch(4, -0.2));
    monitor->updateContacts({});
    // The empty contact list ended the old sequence, and these fingers carry identifiers from 50
    // on. The phase 2 that follows has no phase 1 of its own and is still judged by the present
    // state.
    monitor->updateContacts(test::hand(0.2, 0.5, 0.5, 50));
    raw = RawPinchDirection::outward;
    EXPECT_FALSE(monitor->shouldSuppress(pinch(2, -0.2))) << "a new sequence decides afresh";
}

TEST_F(SystemSpaceSwipeMonitorTest, PermissionGrantedLaterInstallsTheTapAtTheNextCheck) {
    std::vector<bool> heard;
    // The exact list checked later shows that registering delivers nothing by itself and that a
    // check without a change stays silent.
    monitor->observeNeedsAccessibilityPermission([&](bool needs) { heard.push_back(needs); });
    trusted = false;
    monitor->configure(true, false);
    monitor->start();
    clock->advance(SystemSpaceSwipeMonitor::permissionCheckInterval);
    MainQueue::drain();  // still untrusted: no second notice
    EXPECT_TRUE(monitor->needsAccessibilityPermission());
    EXPECT_FALSE(monitor->hasTap());
    EXPECT_EQ(prompts, 0) << "start-up never prompts";

    trusted = true;
    // The next check falls due after more than one second and within two: no tap after the first
    // step, a tap after the second. Advancing only makes the check due; draining runs it.
    clock->advance(1.0);
    MainQueue::drain();
    EXPECT_FALSE(monitor->hasTap());
    clock->advance(1.0);
    MainQueue::drain();
    EXPECT_TRUE(monitor->tapIsEnabled());
    EXPECT_FALSE(monitor->needsAccessibilityPermission());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));

    // Switching the gesture off and on again prompts once and re-enables the same tap.
    monitor->configure(false, false);
    // Unlike the configure before start, this switch asks with a prompt, even though trusted is
    // already true.
    monitor->configure(true, false);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(tapsCreated, 1);
    EXPECT_TRUE(monitor->tapIsEnabled());

    // The system switching the tap off is undone at once.
    tapEnabled = false;
    SystemGestureEvent notice;
    notice.kind = SystemGestureEvent::Kind::tapDisabledByTimeout;
    // The notice comes in through the same call as gesture events. It is passed on, and the tap is
    // enabled again before the call returns, with no clock step.
    EXPECT_FALSE(monitor->shouldSuppress(notice));
    EXPECT_TRUE(tapEnabled);
}

TEST_F(SystemSpaceSwipeMonitorTest, AMissingTapIsLoggedOnceAndRetried) {
    tapAvailable = false;
    enable();
    // Three more intervals go by without a tap, and the log still holds a single line.
    for (int tick = 0; tick < 3; ++tick) {
        clock->advance(SystemSpaceSwipeMonitor::permissionCheckInterval);
        MainQueue::drain();
    }
    EXPECT_EQ(logLines, std::vector<std::string>{"This desktop sends no desktop-swipe events: a swipe to another desktop is not followed"});
    tapAvailable = true;
    clock->advance(SystemSpaceSwipeMonitor::permissionCheckInterval);
    MainQueue::drain();
    EXPECT_TRUE(monitor->tapIsEnabled());
}

TEST_F(SystemSpaceSwipeMonitorTest, ForwardsGestureEventsToTheTouchSourceWhenAsked) {
    enable();
    std::vector<SystemGestureEvent> forwarded;
    // Refers to a local while the monitor lives until TearDown, so no event may be fed once the
    // test body has ended.
    monitor->setGestureEventForwarder([&](const SystemGestureEvent& e) { forwarded.push_back(e); });
    monitor->shouldSuppress(gesture(7));
    monitor->shouldSuppress(pinch(1, 0.2));
    // The pinch is a dock event and is not forwarded. ASSERT protects the index below.
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].timestamp, 7u);
}

}  // namespace
}  // namespace vintrel
