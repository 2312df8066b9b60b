// The transition's state machine, its interpolation and the identities of measured frames.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "expansion/BlockExpansionElementID.h"
#include "expansion/BlockExpansionInterpolation.h"
#include "expansion/BlockExpansionTransitionState.h"
#include "support/DocumentBuilders.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
using State = BlockExpansionTransitionState;

// The rows below fill these five bools by position, so their order must match the checks in
// expectFlags; a swapped pair would still compile and only show as a wrong expectation.
struct Expected {
    bool hasStarted, targetsExpanded, contentVisible, collapsed, removes;
};

void expectFlags(const State& s, const Expected& e) {
    EXPECT_EQ(s.hasStarted().value(), e.hasStarted);
    EXPECT_EQ(s.targetsExpanded().value(), e.targetsExpanded);
    EXPECT_EQ(s.isExpandedContentVisible().value(), e.contentVisible);
    EXPECT_EQ(s.isCollapsed().value(), e.collapsed);
    EXPECT_EQ(s.removesOnCollapse().value(), e.removes);
}

// Each step: an operation and what it answers (a generation, none, or a completion's verdict).
struct Step {
    // Takes the state by reference, so a step holds no state of its own and its answer depends on
    // the steps run before it.
    std::function<std::optional<std::int64_t>(State&)> run;
    std::optional<std::int64_t> answer;
};
Step open(std::optional<std::int64_t> answer) { return {[](State& s) { return s.beginOpening(); }, answer}; }
// The flag is captured by value because the lambda outlives this call inside the table.
Step close(bool removing, std::optional<std::int64_t> answer) {
    return {[removing](State& s) { return s.beginClosing(removing); }, answer};
}
// The verdict is widened to a number so that it fits the same answer type: true becomes 1 and
// false 0. In opened(1, true) the expected answer 1 is therefore the verdict, not the generation,
// and a refused completion answers 0, which differs from no answer.
Step opened(std::int64_t g, bool current) {
    return {[g](State& s) { return std::optional<std::int64_t>(s.completeOpening(g)); }, current};
}
Step closed(std::int64_t g, bool current) {
    return {[g](State& s) { return std::optional<std::int64_t>(s.completeClosing(g)); }, current};
}

// Openings and closings draw generations from one sequence, so open, close, open answer 1, 2, 3
// and a completion carrying 2 is then stale. A close that answers none still stores its removal
// flag: the round trip ends with false after close(false), the last row with true after
// close(true).
TEST(BlockExpansionTransitionState, SequencesTable) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Expected after;
    } cases[] = {
        {"fresh: one opening, then none", {open(1), open(std::nullopt)}, {true, true, false, false, false}},
        {"a stale opening completes nothing",
         {open(1), close(false, 2), opened(1, false)},
         {true, false, false, false, false}},
        {"a removal asked of a fresh state is kept, the next opening clears it",
         {close(true, std::nullopt)},
         {false, false, false, true, true}},
        {"", {close(true, std::nullopt), open(1)}, {true, true, false, false, false}},
        {"a reopened close: the old closing completes nothing",
         {open(1), opened(1, true), close(false, 2), open(3), closed(2, false), opened(3, true)},
         {true, true, true, false, false}},
        {"completing a closing while opening", {open(1), closed(1, false)}, {true, true, false, false, false}},
        {"a whole round trip with removal",
         {open(1), opened(1, true), close(true, 2), closed(2, true), close(false, std::nullopt)},
         {true, false, false, true, false}},
        {"closing the closed once more", {open(1), close(true, 2), closed(2, true), close(true, std::nullopt)},
         {true, false, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own state, since the expected generations count from 1.
        State state;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_EQ(c.steps[i].run(state), c.steps[i].answer);
        }
        // Flags are compared only after the last step, so an intermediate state needs a row of its
        // own.
        expectFlags(state, c.after);
    }
}

TEST(BlockExpansionInterpolation, InterpolatesAndExtrapolatesClampingOnlySizes) {
    using BlockExpansionInterpolation::frame;
    // Halfway, the origin is 0 + 0.5 × 100 = 50, the width 100 + 0.5 × 200 = 200 and the height
    // 100 + 0.5 × 100 = 150.
    EXPECT_EQ(frame({0, 0, 100, 100}, {100, 100, 300, 200}, 0.5), graphics::Rect(50, 50, 200, 150));
    const auto overshoot = frame({0, 0, 100, 100}, {100, 100, 300, 200}, 1.1);
    EXPECT_DOUBLE_EQ(overshoot.minX(), 110);
    EXPECT_DOUBLE_EQ(overshoot.minY(), 110);
    EXPECT_DOUBLE_EQ(overshoot.width(), 320);
    EXPECT_DOUBLE_EQ(overshoot.height(), 210);
    // Unclamped, each side would be 10 + 1.5 × (0 - 10) = -5.
    const auto shrunk = frame({0, 0, 10, 10}, {0, 0, 0, 0}, 1.5);
    EXPECT_EQ(shrunk.size, graphics::Size(0, 0));
    EXPECT_EQ(frame({0, 0, 10, 10}, {20, 20, 10, 10}, -0.5).origin, graphics::Point(-10, -10));  // not clamped
    // The negative sizes describe the square from 0 to 10 on both axes; clamping them without
    // standardising first would lose it.
    EXPECT_EQ(frame({10, 10, -10, -10}, {0, 0, 10, 10}, 0), graphics::Rect(0, 0, 10, 10));      // standardised
}

TEST(BlockExpansionDestinations, KeysFoldingAndEquality) {
    using ID = BlockExpansionElementID;
    const auto p = placementID(1), q = placementID(2);
    EXPECT_NE(ID::application(p), ID::applicationName(p));
    EXPECT_NE(ID::application(p), ID::application(q));
    EXPECT_EQ(ID::application(p), ID::application(placementID(1)));
    EXPECT_EQ(ID::applicationSlot(p).placementID(), p);
    EXPECT_FALSE(ID::title().placementID());
    EXPECT_EQ(std::hash<ID>()(ID::application(p)), std::hash<ID>()(ID::application(placementID(1))));
    // Unequal keys may legally share a hash, so this asks more than a hash map needs: that the
    // kind takes part in the hash.
    EXPECT_NE(std::hash<ID>()(ID::title()), std::hash<ID>()(ID::background()));

    // The later report of an element wins.
    BlockExpansionDestinations map;
    foldDestinations(map, {{ID::title(), {0, 0, 10, 10}}, {ID::background(), {0, 0, 500, 400}}});
    // Folding replaces the title's frame in place and leaves the background, hence still two
    // entries.
    foldDestinations(map, {{ID::title(), {5, 5, 10, 10}}});
    EXPECT_EQ(map.at(ID::title()), graphics::Rect(5, 5, 10, 10));
    EXPECT_EQ(map.size(), 2u);

    // Equal only with the same keys and exactly the same rectangles.
    auto nudged = map;
    // A nudge this small guards against a tolerance in the comparison.
    nudged[ID::title()].origin.x += 1e-9;
    EXPECT_NE(nudged, map);
    // Same count and same rectangles, but one sits under another key.
    BlockExpansionDestinations swapped{{ID::settingsButton(), map.at(ID::title())},
                                       {ID::background(), map.at(ID::background())}};
    EXPECT_NE(swapped, map);
    auto copy = map;
    EXPECT_EQ(copy, map);

    BlockExpansionDestinationCache cache;
    EXPECT_TRUE(cache.frames.empty());
}

}  // namespace
}  // namespace vintrel
