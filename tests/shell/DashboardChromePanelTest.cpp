/*
 * Checks a panel that covers a strip of the screen with a background view. Each configure call
 * passes the strip's frame, the screen, the picture, the settings and two opacity shares, and the
 * tests read the result back from the panel and its view. Several expectations depend on whether
 * the panel is composited, so the tests can run with or without a compositing manager.
 */
#include <gtest/gtest.h>

#include "platform/foundation/MainQueue.h"
#include "platform/layers/GradientLayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenCapture.h"
#include "shell/DashboardBackgroundView.h"
#include "shell/DashboardChromePanel.h"

namespace vintrel {
namespace {

// The visible frame leaves 70 points free at the bottom and, since 70 + 888 = 958, 24 at the top.
// The wallpaper cover below fills exactly those top 24 points.
ui::Screen testScreen() {
    ui::Screen s;
    s.number = 1;
    s.frame = {0, 0, 1512, 982};
    s.visibleFrame = {0, 70, 1512, 888};
    s.backingScaleFactor = 2;
    return s;
}

DashboardSettings withStyle(DashboardBackgroundStyle style) {
    auto settings = DashboardSettings::defaults();
    settings.backgroundStyle = style;
    return settings;
}

TEST(DashboardChromePanelTest, ConfigureMasksOnlyTheGlassCoverAndLinesThePictureUpWithTheScreen) {
    ui::Application::shared();
    struct Case {
        const char* name;
        bool fadesBottomEdge;
        DashboardBackgroundStyle style;
        graphics::Rect frame;
        bool masked;
        graphics::Point segment;
    };
    // The glass cover begins at 942, which is 16 points below the wallpaper cover's 958, and both
    // end at 982. Only the first row is masked: it takes the glass style together with a fading
    // bottom edge.
    const Case cases[] = {
        {"glass menu-bar cover", true, DashboardBackgroundStyle::glass, {0, 942, 1512, 40}, true, {0, 942}},
        {"wallpaper menu-bar cover", true, DashboardBackgroundStyle::wallpaper, {0, 958, 1512, 24}, false, {0, 958}},
        {"glass Dock curtain", false, DashboardBackgroundStyle::glass, {0, 0, 1512, 72}, false, {0, 0}},
    };
    for (const auto& c : cases) {
        auto panel = DashboardChromePanel::create(102, c.fadesBottomEdge);
        panel->configure({c.frame, testScreen(), graphics::Image(), withStyle(c.style), 1, 1});
        auto& backdrop = *panel->backgroundView();
        // Only a compositing manager can show the launcher through a faded edge.
        EXPECT_EQ(backdrop.layer()->mask() != nullptr, c.masked && panel->isComposited()) << c.name;
        EXPECT_EQ(backdrop.segmentOrigin(), c.segment) << c.name;
        EXPECT_EQ(backdrop.fullScreenSize(), (graphics::Size{1512, 982})) << c.name;
        EXPECT_EQ(backdrop.isChromeCover(), panel->isComposited()) << c.name;
        if (c.masked) {
            // The mask is laid out even when it is not attached to the layer, so this needs no
            // compositing manager. The middle stop, 0.4 of 40, is 16 points.
            auto locations = panel->edgeFadeMask()->locations();
            ASSERT_TRUE(locations.has_value()) << c.name;
            EXPECT_EQ(*locations, (std::vector<double>{0, 0.4, 1})) << c.name;
            EXPECT_EQ(panel->edgeFadeMask()->frame(), (graphics::Rect{0, 0, 1512, 40})) << c.name;
        }
        // Ordering out drops the mask and returns the progress to 0, so nothing carries over from
        // the last showing.
        panel->orderOut();
        EXPECT_EQ(backdrop.layer()->mask(), nullptr) << c.name;
        EXPECT_EQ(backdrop.dashboardProgress(), 0) << c.name;
    }
}

TEST(DashboardChromePanelTest, AlphaIsTheProductOfItsTwoSharesAndThePanelNeverTakesInput) {
    ui::Application::shared();
    auto panel = DashboardChromePanel::create(102, false);
    EXPECT_FALSE(panel->canBecomeKey());
    EXPECT_FALSE(panel->canBecomeMain());
    EXPECT_TRUE(panel->ignoresMouseEvents());
    EXPECT_EQ(panel->level(), 102);

    // The last two values are the shares: 0.5 × 1 gives 0.5 here, and 0.8 × 0 gives 0 in the next
    // call.
    panel->configure({{0, 0, 1512, 72}, testScreen(), graphics::Image(), withStyle(DashboardBackgroundStyle::wallpaper), 0.5, 1});
    EXPECT_DOUBLE_EQ(panel->chromeAlpha(), 0.5);
    panel->configure({{0, 0, 1512, 72}, testScreen(), graphics::Image(), withStyle(DashboardBackgroundStyle::wallpaper), 0.8, 0});
    EXPECT_DOUBLE_EQ(panel->chromeAlpha(), 0);
    // Progress above 1 is limited to 1, both in the panel's own share and in the view it is passed
    // on to.
    panel->setDashboardProgress(1.7);
    EXPECT_DOUBLE_EQ(panel->dashboardOpacity(), 1);
    EXPECT_EQ(panel->backgroundView()->dashboardProgress(), 1);
    // Without a compositing manager the window's alpha would show black, not what lies beneath.
    if (!panel->isComposited()) {
        EXPECT_EQ(panel->alphaValue(), 1);
        EXPECT_EQ(panel->backgroundView()->alphaValue(), 1);  // the launcher's progress share
    }
}

}  // namespace
}  // namespace vintrel
