#include "shell/PinchRecognizer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "shell/TouchTestSupport.h"

namespace vintrel {
namespace {

using Event = PinchRecognizer::Event;
using test::frame;
using test::hand;

// The spread whose amount against `start` is `amount`.
double spreadFor(double amount, double start = 0.2) { return start * std::pow(0.55, amount); }

std::vector<TouchPoint> shifted(std::vector<TouchPoint> touches, double dx, double dy = 0) {
    for (auto& t : touches) {
        t.x += dx;
        t.y += dy;
    }
    return touches;
}

struct EngageCase {
    const char* name;
    double progress;
    double amount;   // of the second frame against the first
    bool engages;
    bool rejects;    // the hand is given up (a later closing frame no longer engages)
};

class PinchEngage : public ::testing::TestWithParam<EngageCase> {};

TEST_P(PinchEngage, EngagesOnlyTowardTheOtherStateOfTheLauncher) {
    const auto& c = GetParam();
    PinchRecognizer r;
    r.consume(frame(hand(0.2), 0), c.progress);
    const auto events = r.consume(frame(hand(spreadFor(c.amount)), 0.01), c.progress);
    if (c.engages) {
        ASSERT_EQ(events.size(), 2u);
        EXPECT_TRUE(events[0].isBegan());
        ASSERT_TRUE(events[1].isChanged());
        EXPECT_NEAR(events[1].amount(), c.amount, 1e-9);
        EXPECT_TRUE(r.ownsTouches());
        return;
    }
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(r.ownsTouches());
    // Closing hard afterwards engages only when the hand is still watched.
    const auto later = r.consume(frame(hand(spreadFor(0.5)), 0.02), 0.5);
    EXPECT_EQ(!later.empty(), !c.rejects);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PinchEngage,
    ::testing::Values(EngageCase{"ClosedSpreadIsWrongWay", 0, -0.0201, false, true},
                      EngageCase{"ClosedCloseEngages", 0, 0.0201, true, false},
                      EngageCase{"ClosedTinyCloseWaits", 0, 0.0199, false, false},
                      EngageCase{"FullPinchIsOne", 0, 1, true, false},
                      EngageCase{"FullSpreadIsMinusOne", 0.5, -1, true, false},
                      EngageCase{"OpenCloseFurtherWaits", 1, 0.3, false, false},
                      EngageCase{"OpenSpreadEngages", 1, -0.3, true, false},
                      EngageCase{"HalfOpenSpreadEngages", 0.5, -0.0201, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct SwipeCase {
    const char* name;
    bool threeFingerStart;
    double travel;
    bool isSwipe;
};

class PinchSwipe : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(PinchSwipe, RejectsSidewaysTravelBeyondTheLimitOfTheHand) {
    const auto& c = GetParam();
    PinchRecognizer r;
    auto start = c.threeFingerStart ? test::threeFingers(0.2) : hand(0.2);
    r.consume(frame(start, 0), 0);
    const auto events = r.consume(frame(shifted(start, c.travel), 0.01), 0);
    if (c.isSwipe) {
        EXPECT_EQ(events, std::vector<Event>{Event::swipeBegan()});
    } else {
        EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(r.isIdle(), false);
}

INSTANTIATE_TEST_SUITE_P(Cases, PinchSwipe,
                         ::testing::Values(SwipeCase{"FourFingersPastLimit", false, 0.0181, true},
                                           SwipeCase{"FourFingersWithinLimit", false, 0.0179, false},
                                           SwipeCase{"FourFingersLeftward", false, -0.0181, true},
                                           SwipeCase{"ThreeFingersPastPreflightLimit", true, 0.0121, true},
                                           SwipeCase{"ThreeFingersWithinPreflightLimit", true, 0.0119, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PinchRecognizer, ThreeFingerHandEngagesOnlyOnceAFourthFingerIsDown) {
    PinchRecognizer r;
    r.consume(frame(test::threeFingers(0.2), 0), 0);
    // The three baseline fingers close by an amount of 0.3 (measured on them alone)…
    const auto closed = test::threeFingers(spreadFor(0.3));
    EXPECT_TRUE(r.consume(frame(closed, 0.01), 0).empty()) << "three fingers never engage";
    // …and a fourth lands far away: it plays no part in the amount, but allows the engage.
    auto withFourth = closed;
    withFourth.push_back({42, 0.95, 0.05});
    const auto events = r.consume(frame(withFourth, 0.02), 0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NEAR(events[1].amount(), 0.3, 1e-9);
}

TEST(PinchRecognizer, SidewaysSlideNeverEngagesEvenPastTheEngageAmount) {
    PinchRecognizer r;
    r.consume(frame(hand(0.2), 0), 0);
    // Closing by 0.03 while every finger moves right by 0.015: a slide, not a pinch.
    EXPECT_TRUE(r.consume(frame(hand(spreadFor(0.03), 0.515), 0.01), 0).empty());
    EXPECT_FALSE(r.ownsTouches());
    // The same closing with vertical travel larger than 1.6 × the sideways travel engages.
    PinchRecognizer vertical;
    vertical.consume(frame(hand(0.2), 0), 0);
    EXPECT_EQ(vertical.consume(frame(hand(spreadFor(0.03), 0.515, 0.53), 0.01), 0).size(), 2u);
    // Past the swipe limit the slide is the system's.
    EXPECT_EQ(r.consume(frame(hand(spreadFor(0.03), 0.519), 0.02), 0), std::vector<Event>{Event::swipeBegan()});
}

TEST(PinchRecognizer, VelocityIsSmoothedAndIgnoresNearSimultaneousFrames) {
    PinchRecognizer r;
    r.consume(frame(hand(0.2), 0), 0.5);
    r.consume(frame(hand(spreadFor(0.1)), 1.0), 0.5);  // tracking at 0.1, velocity 0
    // 0.0005 s later: the amount moves, the velocity stays 0.
    r.consume(frame(hand(spreadFor(0.12)), 1.0005), 0.5);
    // 0.01 s later with a change of 0.02: 0.5 × 0 + 0.5 × 0.02 / 0.01 = 1.
    r.consume(frame(hand(spreadFor(0.14)), 1.0105), 0.5);
    // Lifting one finger ends with the previous frame's amount and velocity.
    auto three = hand(spreadFor(0.5));
    three.pop_back();
    const auto events = r.consume(frame(three, 1.02), 0.5);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(events[0].isEnded());
    EXPECT_NEAR(events[0].amount(), 0.14, 1e-9);
    EXPECT_NEAR(events[0].velocity(), 1.0, 1e-6);
    // Finishing: the remaining fingers are ignored until they all lift.
    EXPECT_TRUE(r.ownsTouches());
    EXPECT_TRUE(r.consume(frame(three, 1.03), 0.5).empty());
    EXPECT_TRUE(r.consume(frame({}, 1.04), 0.5).empty());
    EXPECT_TRUE(r.isIdle());
}

TEST(PinchRecognizer, ANewHandInTheNextFrameEndsTheTrackedPinchAndIsWatched) {
    PinchRecognizer r;
    r.consume(frame(hand(0.2), 0), 0);
    r.consume(frame(hand(spreadFor(0.2)), 0.01), 0);
    ASSERT_TRUE(r.ownsTouches());
    const auto newHand = hand(0.2, 0.5, 0.5, 100);
    const auto events = r.consume(frame(newHand, 0.02), 0.3);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].isEnded());
    EXPECT_NEAR(events[0].amount(), 0.2, 1e-9);
    // The new hand is the baseline now: closing it engages.
    EXPECT_EQ(r.consume(frame(hand(spreadFor(0.1), 0.5, 0.5, 100), 0.03), 0.3).size(), 2u);
}

TEST(PinchRecognizer, FingersLeavingAWatchedHandRebaseRejectOrReset) {
    PinchRecognizer r;
    r.consume(frame(hand(0.2), 0), 0);
    // A baseline finger replaced: measurement fails, the new fingers become the baseline.
    auto replaced = hand(0.2);
    replaced[0].id = 77;
    EXPECT_TRUE(r.consume(frame(replaced, 0.01), 0).empty());
    auto replacedClosed = hand(spreadFor(0.1));
    replacedClosed[0].id = 77;
    EXPECT_EQ(r.consume(frame(replacedClosed, 0.02), 0).size(), 2u) << "measured against the new baseline";

    PinchRecognizer two;
    two.consume(frame(hand(0.2), 0), 0);
    auto pair = hand(0.2);
    pair.resize(2);
    two.consume(frame(pair, 0.01), 0);  // fewer than three remain: rejected
    EXPECT_TRUE(two.consume(frame(hand(spreadFor(0.5)), 0.02), 0).empty());
    two.consume(frame({}, 0.03), 0);
    EXPECT_TRUE(two.isIdle());
}

TEST(PinchRecognizer, RejectAndCancelGiveTheFingersAway) {
    PinchRecognizer r;
    r.consume(frame(hand(0.2), 0), 0);
    r.cancel();
    EXPECT_TRUE(r.consume(frame(hand(spreadFor(0.5)), 0.01), 0).empty());
    r.consume(frame({}, 0.02), 0);
    EXPECT_TRUE(r.isIdle());

    r.cancel();  // idle stays idle
    EXPECT_TRUE(r.isIdle());

    r.consume(frame(hand(0.2), 0.03), 0);
    r.reject();
    EXPECT_FALSE(r.isIdle());
    // reject() forgets the previous ids, so the same fingers are not taken for a new hand.
    EXPECT_TRUE(r.consume(frame(hand(spreadFor(0.5)), 0.04), 0).empty());
    EXPECT_FALSE(r.isIdle());
}

}  // namespace
}  // namespace vintrel
