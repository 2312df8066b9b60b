/*
 * Requests are put into a schedule and time is moved by hand through the harness, so each wait is
 * exact. What comes due is noted by its origin cell in one list, which shows both how many
 * requests were applied and which.
 */
#include "PagerFixture.h"
#include "pager/GridDisplacementSchedule.h"

namespace vintrel {
namespace {

using testing::PagerTest;
using Request = GridDisplacementSchedule::Request;

class GridDisplacementScheduleTest : public PagerTest {
protected:
    // Placement and page are fixed, so two requests differ only in cell and centre.
    Request at(GridPoint origin, graphics::Point center = {100, 100}) {
        return {testing::placementID(1), testing::pageID(1), origin, center};
    }
    void schedule(GridDisplacementSchedule& schedule, const Request& request) {
        schedule.schedule(request, [this](const Request& due) { applied.push_back(due.origin); });
    }
    std::vector<GridPoint> applied;
};

// Only the request still pending when its time comes is applied, once.
TEST_F(GridDisplacementScheduleTest, OnlyTheLatestRequestIsAppliedAfterTheDelay) {
    GridDisplacementSchedule s;
    schedule(s, at({1, 0}));
    harness->step(0.3);
    schedule(s, at({2, 0}));  // replaces: the wait starts again
    harness->step(0.3);
    EXPECT_TRUE(applied.empty());
    // The second request has now waited 0.3 + 0.25 = 0.55. At the check before, 0.6 had passed
    // since the first request but only 0.3 since the second.
    harness->step(0.25);
    EXPECT_EQ(applied, (std::vector<GridPoint>{{2, 0}}));
    EXPECT_FALSE(s.pending());
    harness->step(1);
    EXPECT_EQ(applied.size(), 1u);
}

TEST_F(GridDisplacementScheduleTest, ACancelledOrDestroyedScheduleAppliesNothing) {
    {
        GridDisplacementSchedule s;
        schedule(s, at({1, 0}));
        const auto generation = s.generation();
        s.cancel();
        EXPECT_GT(s.generation(), generation);
        EXPECT_FALSE(s.pending());
        // Destroyed at the end of this block while still pending, before the clock moves.
        GridDisplacementSchedule gone;
        schedule(gone, at({3, 0}));
    }
    harness->step(1);
    EXPECT_TRUE(applied.empty());
}

TEST_F(GridDisplacementScheduleTest, TheSameCellWithinTwoPointsContinuesTheWait) {
    GridDisplacementSchedule s;
    schedule(s, at({1, 0}, {100, 100}));
    EXPECT_TRUE(s.continues(at({1, 0}, {101.9, 100})));
    // The limit itself is outside: 1.9 points away continues the wait, exactly 2 does not.
    EXPECT_FALSE(s.continues(at({1, 0}, {102, 100})));
    EXPECT_FALSE(s.continues(at({2, 0}, {100, 100})));
    EXPECT_FALSE(s.continues({testing::placementID(1), testing::pageID(2), {1, 0}, {100, 100}}));
    s.cancel();
    EXPECT_FALSE(s.continues(at({1, 0})));
}

}  // namespace
}  // namespace vintrel
