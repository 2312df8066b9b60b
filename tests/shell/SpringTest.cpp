/*
 * Steps a spring frame by frame and checks how it comes to rest. `advance` returns true once the
 * spring has settled, at which point it sits exactly on its target with no velocity, so the loops
 * run until then.
 */
#include "shell/Spring.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

TEST(Spring, ShowSettlesExactlyOnTargetWithoutOvershootFromRest) {
    Spring spring{0, 0, 1, 0.3};
    int steps = 0;
    double highest = 0;
    // The limit of 600 steps, ten seconds at 60 per second, makes a spring that never settles fail
    // the checks below instead of hanging.
    while (!spring.advance(1.0 / 60) && steps < 600) {
        highest = std::max(highest, spring.value);
        ++steps;
    }
    EXPECT_EQ(spring.value, 1.0);
    EXPECT_EQ(spring.velocity, 0.0);
    EXPECT_LE(highest, 1.0) << "critically damped";
    // About three responses: well under a second, and not in a handful of frames.
    EXPECT_GT(steps, 20);
    EXPECT_LT(steps, 60);
}

TEST(Spring, LongStepsAreCappedAtAThirtiethOfASecond) {
    Spring stalled{0.2, 0.5, 1, 0.3};
    Spring regular = stalled;
    stalled.advance(2.0);
    regular.advance(1.0 / 30);
    EXPECT_EQ(stalled, regular);
}

TEST(Spring, AtRestOnTargetSettlesOnTheFirstStep) {
    Spring spring{0, 0, 0, 0.3};
    EXPECT_TRUE(spring.advance(1.0 / 60));
    Spring nearly{0.0005, 0.005, 0, 0.3};
    // No time passes, so nothing can move. Being this close to the target and this slow is enough
    // to settle, and the value snaps from 0.0005 to 0.
    EXPECT_TRUE(nearly.advance(0.0));
    EXPECT_EQ(nearly.value, 0.0);
}

TEST(Spring, AFastReleaseOvershootsBeforeComingBack) {
    Spring spring{0.9, 8, 1, 0.3};
    double highest = 0;
    for (int i = 0; i < 600 && !spring.advance(1.0 / 60); ++i)
        highest = std::max(highest, spring.value);
    EXPECT_GT(highest, 1.0) << "the value is not clamped inside the spring";
    EXPECT_EQ(spring.value, 1.0);
}

}  // namespace
}  // namespace vintrel
