/*
 * Exercises a view that fills a window with either a picture or blurred glass. The first three
 * tests need no window: they check the radius arithmetic, which elements each style shows, and
 * where the picture is laid out. The fixture tests put the view into a panel, because the blur
 * radius ends up on the window that holds the view and must follow the view when it moves. They
 * also use a harness that steps time, so a fade can be examined halfway through.
 */
#include <gtest/gtest.h>

#include "platform/foundation/MainQueue.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Layer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/WindowTestHarness.h"
#include "shell/DashboardBackgroundView.h"

namespace vintrel {
namespace {

TEST(DashboardBackgroundViewTest, BlurRadiusGrowsWithProgressAndCloudiness) {
    struct Case {
        double cloudiness, progress;
        std::int32_t radius;
    };
    // The expected radii fit 48 × cloudiness × progress, rounded to the nearest integer: 0.45 at
    // progress 0.5 is 10.8 and gives 11, while 0.8 at full progress is 38.4 and gives 38.
    // Cloudiness 3 gives 96, the value for 2, and progress 1.5 counts as 1. Negative input and NaN
    // both give 0.
    const Case cases[] = {{1, 1, 48}, {3, 1, 96}, {1, 1.5, 48}, {0.45, 0.5, 11}, {-1, 1, 0},
                          {2, 0, 0},  {0.8, 1, 38}, {1, -0.3, 0}, {std::nan(""), 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DashboardBackgroundView::blurRadius(c.cloudiness, c.progress), c.radius)
            << c.cloudiness << " × " << c.progress;
}

// The darkness is fixed at 0.45 so that the appearance test can look for exactly that alpha in the
// shade's colour.
DashboardSettings settingsWithStyle(DashboardBackgroundStyle style) {
    DashboardSettings settings = DashboardSettings::defaults();
    settings.backgroundStyle = style;
    settings.glassDarkness = 0.45;
    return settings;
}

TEST(DashboardBackgroundViewTest, AppearanceShowsTheElementsOfEachStyleInEachWindow) {
    ui::Application::shared();
    struct Case {
        DashboardBackgroundStyle style;
        bool chrome;
        bool clearBackground, pictureShown, glassShown, shadeShown;
        double glassAlpha;
    };
    // The glass alpha depends on the window, not the style: 0.5 in the launcher and 1.0 in a
    // chrome cover. The shade appears in just one combination, launcher glass, which is also the
    // only one with a clear background.
    const Case cases[] = {
        {DashboardBackgroundStyle::wallpaper, false, false, true, false, false, 0.5},
        {DashboardBackgroundStyle::wallpaper, true, false, true, false, false, 1.0},
        {DashboardBackgroundStyle::glass, false, true, false, true, true, 0.5},
        {DashboardBackgroundStyle::glass, true, true, false, true, false, 1.0},
    };
    for (const auto& c : cases) {
        auto view = DashboardBackgroundView::create({0, 0, 100, 100});
        // The cover flag is set before the appearance, so the appearance is worked out with the
        // flag already in place.
        view->setChromeCover(c.chrome);
        view->setAppearance(settingsWithStyle(c.style));
        const std::string name = std::string(rawValue(c.style)) + (c.chrome ? " chrome" : " launcher");
        EXPECT_EQ(view->layer()->backgroundColor().isClear(), c.clearBackground) << name;
        EXPECT_EQ(!view->backdropLayer()->isHidden(), c.pictureShown) << name;
        EXPECT_EQ(!view->dimLayer()->isHidden(), c.pictureShown) << name;
        EXPECT_EQ(!view->overlayDimLayer()->isHidden(), c.pictureShown) << name;
        EXPECT_EQ(!view->glassView()->isHidden(), c.glassShown) << name;
        EXPECT_EQ(!view->glassDimming()->isHidden(), c.glassShown) << name;
        EXPECT_EQ(!view->glassShade()->isHidden(), c.shadeShown) << name;
        EXPECT_EQ(view->glassView()->alphaValue(), c.glassAlpha) << name;
        // Checked in all four cases, so the shade's colour must follow the settings even where the
        // shade itself is hidden.
        EXPECT_DOUBLE_EQ(view->glassShade()->layer()->backgroundColor().alpha, 0.45) << name;
    }
}

TEST(DashboardBackgroundViewTest, PictureIsLaidOutForTheWholeScreenFromTheWindowsCorner) {
    ui::Application::shared();
    auto view = DashboardBackgroundView::create({0, 0, 1512, 37});
    // The window is the top strip of the screen: its origin at 945 plus its height of 37 makes
    // 982. An empty image is enough, since only the frames are checked.
    view->setWallpaper(graphics::Image(), {1512, 982}, {0, 945}, 2);
    view->layoutSubtreeIfNeeded();
    view->layout();
    // The picture keeps the size of the whole screen and is shifted down by the window's origin,
    // so the strip shows its own part of it. The dimming and the glass cover just the window's
    // bounds.
    EXPECT_EQ(view->backdropLayer()->frame(), (graphics::Rect{0, -945, 1512, 982}));
    EXPECT_EQ(view->dimLayer()->frame(), (graphics::Rect{0, 0, 1512, 37}));
    EXPECT_EQ(view->glassView()->frame(), (graphics::Rect{0, 0, 1512, 37}));
}

class BackdropInWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared();
        window = ui::Panel::create({0, 0, 300, 200});
        harness = std::make_unique<ui::WindowTestHarness>(window);
        view = DashboardBackgroundView::create({0, 0, 300, 200});
    }
    // The harness goes first, then the queue is drained while the window and the view still exist,
    // so that queued work neither outlives them nor runs into the next test.
    void TearDown() override {
        harness.reset();
        foundation::MainQueue::drain();
    }
    std::shared_ptr<ui::Panel> window;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::shared_ptr<DashboardBackgroundView> view;
};

TEST_F(BackdropInWindowTest, WindowBlurFollowsProgressInTheGlassStyleOnly) {
    auto glass = settingsWithStyle(DashboardBackgroundStyle::glass);
    glass.glassCloudiness = 1;
    view->setAppearance(glass);
    window->setContentView(view);
    // At progress 0 the radius is 0, yet the view already records which window it serves.
    EXPECT_EQ(view->appliedBlurWindowNumber(), window->windowNumber());
    EXPECT_EQ(window->backgroundBlurRadius(), 0);

    view->setDashboardProgress(0.5);
    // Half progress at cloudiness 1 gives 48 × 0.5 = 24. The explicit call means the check does
    // not depend on when the view would apply the change by itself.
    view->updateWindowBlur();
    EXPECT_EQ(window->backgroundBlurRadius(), 24);
    EXPECT_EQ(view->appliedBlurRadius(), 24);

    view->setAppearance(settingsWithStyle(DashboardBackgroundStyle::wallpaper));
    EXPECT_EQ(window->backgroundBlurRadius(), 0);

    // A chrome cover never blurs.
    view->setChromeCover(true);
    view->setAppearance(glass);
    EXPECT_EQ(window->backgroundBlurRadius(), 0);

    // Another window: the old one is cleared, the new one set.
    view->setChromeCover(false);
    view->setAppearance(glass);
    EXPECT_EQ(window->backgroundBlurRadius(), 24);
    auto other = ui::Panel::create({0, 0, 300, 200});
    // Moving the view is the only step here; progress is still 0.5 and the glass settings still
    // apply, so the new window gets 24 without another call to the view.
    other->setContentView(view);
    EXPECT_EQ(window->backgroundBlurRadius(), 0);
    EXPECT_EQ(other->backgroundBlurRadius(), 24);
    EXPECT_EQ(view->appliedBlurWindowNumber(), other->windowNumber());
}

TEST_F(BackdropInWindowTest, OverlayDimmingSetsAtOnceOrFadesFromWhatShows) {
    window->setContentView(view);
    // 1.4 is limited to 1, and the one call drives both the picture's dimming layer and the glass
    // dimming.
    view->setOverlayDimming(1.4, false);
    EXPECT_EQ(view->overlayDimLayer()->opacity(), 1);
    EXPECT_EQ(view->glassDimming()->alphaValue(), 1);
    EXPECT_FALSE(view->overlayDimLayer()->hasAnimations());

    view->setOverlayDimming(0, true);
    auto first = view->overlayDimLayer()->animation(DashboardBackgroundView::overlayDimmingKey);
    ASSERT_NE(first, nullptr);
    // The layer's own opacity takes the target at once; only the presentation values move through
    // the fade.
    EXPECT_EQ(view->overlayDimLayer()->opacity(), 0);
    // The step stops partway through the fade. The bounds are wide because the exact curve is not
    // part of the check.
    harness->step(0.11);
    const double shown = view->overlayDimLayer()->presentationProperties().opacity;
    EXPECT_GT(shown, 0.05);
    EXPECT_LT(shown, 0.95);

    // The same target again while fading: a new fade from what shows now replaces it.
    view->setOverlayDimming(0, true);
    auto second = std::dynamic_pointer_cast<const layers::BasicAnimation>(
        view->overlayDimLayer()->animation(DashboardBackgroundView::overlayDimmingKey));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second.get(), first.get());
    ASSERT_TRUE(second->fromValue().has_value());
    EXPECT_NEAR(*second->fromValue()->get<double>(), shown, 1e-6);

    // At rest on the target: nothing restarts.
    harness->step(0.5);
    // Clearing the layer first means that an animation found below could only come from the next
    // call.
    view->overlayDimLayer()->removeAllAnimations();
    view->setOverlayDimming(0, true);
    EXPECT_FALSE(view->overlayDimLayer()->hasAnimations());
}

}  // namespace
}  // namespace vintrel
