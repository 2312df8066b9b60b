#include "shell/RawPinchDirectionTracker.h"

#include <gtest/gtest.h>

#include "shell/TouchTestSupport.h"

namespace vintrel {
namespace {

using test::hand;

struct SpreadCase {
    double baseline;
    double current;
    std::optional<RawPinchDirection> expected;
};

class RawPinchDirectionSpread : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(RawPinchDirectionSpread, DecidesOnlyBeyondOnePercentOfAMeasurableBaseline) {
    RawPinchDirectionTracker tracker;
    tracker.observe(hand(GetParam().baseline));
    EXPECT_EQ(tracker.direction(), std::nullopt);
    tracker.observe(hand(GetParam().current));
    EXPECT_EQ(tracker.direction(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RawPinchDirectionSpread,
                         ::testing::Values(SpreadCase{0.2, 0.203, RawPinchDirection::outward},
                                           SpreadCase{0.2, 0.1985, std::nullopt},
                                           SpreadCase{0.2, 0.2015, std::nullopt},
                                           SpreadCase{0.2, 0.197, RawPinchDirection::inward},
                                           SpreadCase{0.0099, 0.005, std::nullopt},
                                           SpreadCase{0.009, 0.02, std::nullopt}));

TEST(RawPinchDirectionTracker, KeepsItsDecisionUntilTheHandChanges) {
    RawPinchDirectionTracker tracker;
    tracker.observe(hand(0.2));
    tracker.observe(hand(0.18));
    ASSERT_EQ(tracker.direction(), RawPinchDirection::inward);

    tracker.observe(hand(0.3));  // the fingers reverse: still the same decision
    EXPECT_EQ(tracker.direction(), RawPinchDirection::inward);

    auto withFifth = hand(0.3);
    withFifth.push_back({99, 0.9, 0.9});  // a late fifth finger changes nothing
    tracker.observe(withFifth);
    EXPECT_EQ(tracker.direction(), RawPinchDirection::inward);

    // A baseline finger lifts (replaced by another id): a new baseline, undecided.
    auto replaced = hand(0.3);
    replaced[0].id = 50;
    tracker.observe(replaced);
    EXPECT_EQ(tracker.direction(), std::nullopt);
    auto spreadFromNewBaseline = hand(0.33);
    spreadFromNewBaseline[0].id = 50;
    tracker.observe(spreadFromNewBaseline);
    EXPECT_EQ(tracker.direction(), RawPinchDirection::outward);

    tracker.observe(test::threeFingers(0.3));  // fewer than four fingers forget everything
    EXPECT_EQ(tracker.direction(), std::nullopt);
    tracker.observe(hand(0.1));
    EXPECT_EQ(tracker.direction(), std::nullopt);  // a fresh baseline after the reset
}

TEST(RawPinchDirectionTracker, UsesTheFirstContactOfARepeatedID) {
    RawPinchDirectionTracker tracker;
    tracker.observe(hand(0.2));
    auto touches = hand(0.18);
    // A repeated id 1 placed far away must not count: only the first contact of id 1 does.
    touches.push_back({1, 0.0, 0.0});
    tracker.observe(touches);
    EXPECT_EQ(tracker.direction(), RawPinchDirection::inward);
}

}  // namespace
}  // namespace vintrel
