/*
 * Tests the decision whether the desktop is being shown, made from a list of windows, the display
 * rectangles and the caller's own process ID. Windows that do not count are left out first, then
 * those whose centre lies off the displays are weighed against those still on them. The helpers
 * build one ordinary window in either position, and the tests vary one property or the counts. The
 * detector is called as a static function, so no state carries over between cases.
 */
#include "shell/ShowDesktopStateDetector.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

constexpr std::int32_t ownPID = 500;
const std::vector<system::ScreenRect> oneDisplay{{0, 0, 1512, 982}};

DesktopWindowInfo onScreen() { return {100, 0, 1, {200, 200, 600, 400}, true}; }
// The centre is at x = 3000 + 600 / 2 = 3300, far beyond the display's right edge at 1512.
DesktopWindowInfo offScreen() { return {100, 0, 1, {3000, 200, 600, 400}, true}; }

std::vector<DesktopWindowInfo> windows(int off, int on) {
    std::vector<DesktopWindowInfo> result(static_cast<std::size_t>(off), offScreen());
    result.insert(result.end(), static_cast<std::size_t>(on), onScreen());
    return result;
}

struct CountCase {
    int off;
    int on;
    bool active;
};

class ShowDesktopCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(ShowDesktopCounts, ComparesWindowsPushedOffScreenWithThoseLeftOn) {
    EXPECT_EQ(ShowDesktopStateDetector::isActive(windows(GetParam().off, GetParam().on), oneDisplay, ownPID),
              GetParam().active);
}

// The cases agree with needing at least one window off screen and at least three off for each one
// left on: 6 against 2 is active, 5 against 2 is not.
INSTANTIATE_TEST_SUITE_P(Cases, ShowDesktopCounts,
                         ::testing::Values(CountCase{0, 0, false}, CountCase{0, 2, false}, CountCase{1, 0, true},
                                           CountCase{2, 0, true}, CountCase{2, 1, false}, CountCase{3, 1, true},
                                           CountCase{6, 2, true}, CountCase{5, 2, false}));

TEST(ShowDesktopStateDetector, CountsOnlyOrdinaryVisibleApplicationWindowsOfOthers) {
    // A single off-screen window is enough to be active, as the case {1, 0} shows. Each window
    // here differs from that one in a single field, so that field alone must be what excludes it.
    auto ours = offScreen();
    ours.ownerPID = ownPID;
    auto background = offScreen();
    background.isRegularApplication = false;
    auto panel = offScreen();
    panel.layer = 25;
    auto transparent = offScreen();
    transparent.alpha = 0.01;
    auto narrow = offScreen();
    narrow.bounds.width = 100;
    auto flat = offScreen();
    flat.bounds.height = 100;
    for (const auto& ignored : {ours, background, panel, transparent, narrow, flat})
        EXPECT_FALSE(ShowDesktopStateDetector::isActive({ignored}, oneDisplay, ownPID));

    EXPECT_FALSE(ShowDesktopStateDetector::isActive(windows(2, 0), {}, ownPID)) << "no display: not active";
}

TEST(ShowDesktopStateDetector, AWindowJustPastAnEdgeStillCountsAsOnScreen) {
    auto nudged = onScreen();
    // The left edge is 1512 + 40 - 300 = 1252, and half the width of 600 brings the centre to
    // 1552.
    nudged.bounds = {1512 + 40 - 300, 200, 600, 400};  // centre 40 points past the right edge
    EXPECT_FALSE(ShowDesktopStateDetector::isActive({nudged}, oneDisplay, ownPID));
    // The centre is now at 1572. The window keeps this position for the check with a second
    // display at the end, whose range from 1512 to 3432 contains it.
    nudged.bounds.x += 20;  // centre 60 points past: off screen
    EXPECT_TRUE(ShowDesktopStateDetector::isActive({nudged}, oneDisplay, ownPID));
    // Exactly on the grown rectangle's edges: the near ones are inside, the far ones outside.
    struct EdgeCase {
        double centreX;
        double centreY;
        bool onScreen;
    };
    // Displays are grown by 50 points on each side. A centre at x = -50 still counts as on screen,
    // while one at 1512 + 50 = 1562 does not.
    const EdgeCase edges[] = {
        {-50, 400, true}, {1512 + 50, 400, false}, {700, -50, true}, {700, 982 + 50, false},
    };
    for (const auto& e : edges) {
        auto w = onScreen();
        // Turns the wanted centre into an origin: for a centre of -50 and a width of 600, x
        // becomes -350.
        w.bounds.x = e.centreX - w.bounds.width / 2;
        w.bounds.y = e.centreY - w.bounds.height / 2;
        EXPECT_EQ(ShowDesktopStateDetector::isActive({w}, oneDisplay, ownPID), !e.onScreen)
            << e.centreX << "," << e.centreY;
    }
    // A second display there takes it back on screen.
    EXPECT_FALSE(ShowDesktopStateDetector::isActive({nudged}, {{0, 0, 1512, 982}, {1512, 0, 1920, 1080}}, ownPID));
}

}  // namespace
}  // namespace vintrel
