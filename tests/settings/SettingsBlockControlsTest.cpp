// The block's own controls (the starting-grid options and the footer buttons), the gesture
// illustration, and the block hosted by the pager.
#include "SettingsBlockFixture.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Painter.h"

namespace vintrel {
namespace {

using graphics::Rect;
using testing::SettingsBlockTest;
using Illustration = DashboardGestureIllustrationView;

// ---- Footer buttons and options

graphics::PremultipliedPixel drawnPixel(const ui::Button& button, graphics::Point at) {
    // Calls the style directly, so the button need not be displayed first. The bitmap is as large
    // as the button at scale 1, which lets a point serve as a pixel index.
    graphics::BitmapContext context(int(button.bounds().width()), int(button.bounds().height()), 1);
    button.style()->draw(context.painter(), button);
    return context.makeImage().pixel(int(at.x), int(at.y));
}

TEST_F(SettingsBlockTest, FooterButtonsDrawTheirStateAndActOnce) {
    makeFirstLaunchStore();
    show();
    const auto& parts = view->parts();

    // A disabled prominent button is grey, whatever the accent.
    parts.doneButton->setEnabled(false);
    // 0.48 × 255 is 122.4, so with the tolerance of 2 red may be 121 to 124. Equal red and blue
    // show that no accent colour is mixed in.
    const auto grey = drawnPixel(*parts.doneButton, {3, parts.doneButton->bounds().height() / 2});
    EXPECT_NEAR(grey.r, 0.48 * 255, 2);
    EXPECT_EQ(grey.r, grey.b);
    click(*parts.doneButton);
    EXPECT_EQ(view->currentStep(), DashboardOnboardingStep::launchSettings);
    parts.doneButton->setEnabled(true);

    // A pressed plain button is light grey (0.9), released it is 0.78.
    const auto closeRect = parts.closeButton->convertRectTo(parts.closeButton->bounds(), nullptr);
    const graphics::Point edge{3, parts.closeButton->bounds().height() / 2};
    EXPECT_NEAR(drawnPixel(*parts.closeButton, edge).r, 0.78 * 255, 2);
    // Press and release are sent apart so that the held state can be drawn in between: 0.9 × 255
    // is 229.5, against 198.9 at rest.
    harness->mouseDown({closeRect.midX(), closeRect.midY()});
    EXPECT_NEAR(drawnPixel(*parts.closeButton, edge).r, 0.9 * 255, 2);
    harness->mouseUp({closeRect.midX(), closeRect.midY()});
    EXPECT_EQ(closes, 1);
}

TEST_F(SettingsBlockTest, AnOptionActsAtEveryPressAndNotWhenHidden) {
    auto option = DashboardLayoutOptionButton::create("Empty grid", "Start with a blank grid.");
    option->setFrame({10, 10, 200, 64});
    int picks = 0;
    option->setOnSelect([&] { ++picks; });
    EXPECT_EQ(option->hitTest({50, 40}), option);
    const auto press = ui::Event::mouse(ui::EventType::leftMouseDown, {50, 40}, 0, 0, nullptr);
    // Two presses arrive with no mouseUp between them, so an option that waited for the release
    // would leave picks at 0.
    option->mouseDown(press);
    option->mouseDown(press);
    EXPECT_EQ(picks, 2);  // one per press, no release needed
    EXPECT_FALSE(option->isSelected());  // the owner decides what is chosen
    EXPECT_TRUE(option->accessibilityPerformPress());
    EXPECT_EQ(option->accessibilityRole(), "radioButton");
    option->setHidden(true);
    EXPECT_EQ(option->hitTest({50, 40}), nullptr);
}

// ---- The gesture illustration

TEST(GestureIllustration, ProgressFollowsTheCycle) {
    // The values mirror around 0.5 (0.26 and 0.74 both give 0.5), and 1.26 wraps to 0.26. A
    // smoothstep ramp from 0.10 to 0.42 gives the last pair: t = 0.24 / 0.32 = 0.75, and 3t² − 2t³
    // = 0.84375.
    const std::pair<double, double> cases[] = {{0, 0},   {0.05, 0}, {0.26, 0.5}, {0.5, 1},   {0.74, 0.5},
                                               {0.95, 0}, {1.26, 0.5}, {0.34, 0.84375}};
    for (const auto& [fraction, progress] : cases) EXPECT_NEAR(Illustration::animationProgress(fraction), progress, 1e-9) << fraction;
}

TEST(GestureIllustration, SceneFramesPairTrackpadAndScreen) {
    const auto frames = Illustration::sceneFrames({0, 0, 400, 120});
    // The pair is centred as one: 120 for the trackpad, a gap of 12 and 199.5 for the screen make
    // 331.5, and (400 − 331.5) / 2 = 34.25. Each is also centred in height, as (120 − 86.4) / 2 =
    // 16.8.
    EXPECT_NEAR(frames.trackpad.minX(), 34.25, 1e-9);
    EXPECT_NEAR(frames.trackpad.minY(), 16.8, 1e-9);
    EXPECT_NEAR(frames.trackpad.width(), 120, 1e-9);
    EXPECT_NEAR(frames.trackpad.height(), 86.4, 1e-9);
    EXPECT_NEAR(frames.screen.minX(), 166.25, 1e-9);
    EXPECT_NEAR(frames.screen.minY(), 3, 1e-9);
    EXPECT_NEAR(frames.screen.width(), 199.5, 1e-9);
    EXPECT_NEAR(frames.screen.height(), 114, 1e-9);
    // Nothing left for the screen: width 0.
    EXPECT_EQ(Illustration::sceneFrames({0, 0, 20, 120}).screen.width(), 0);
}

TEST_F(SettingsBlockTest, TheIllustrationRunsOnlyWhileActiveInAWindowAndStartsMidPinch) {
    auto illustration = Illustration::create({0, 0, 400, 120});
    illustration->setActive(true);
    EXPECT_FALSE(illustration->isAnimating());  // not in a window

    // The window is built by hand because show() would host the whole settings block. Using the
    // fixture's members lets step() drive this harness and TearDown() release it.
    window = ui::Panel::create({0, 0, 400, 120}, true);
    auto root = ui::View::create({0, 0, 400, 120});
    window->setContentView(root);
    harness = std::make_unique<ui::WindowTestHarness>(window);
    root->addSubview(illustration);
    EXPECT_TRUE(illustration->isAnimating());
    EXPECT_NEAR(illustration->currentProgress(), 0.84375, 1e-6);
    step(1.0);
    EXPECT_NE(illustration->currentProgress(), 0.84375);
    illustration->setActive(false);
    EXPECT_FALSE(illustration->isAnimating());
    illustration->setActive(true);
    EXPECT_NEAR(illustration->currentProgress(), 0.84375, 1e-6);  // every start begins at 34 %

    // Switching off and on after the override tests a fresh start under reduced motion: nothing
    // animates and progress rests at 1.
    ui::Application::shared().setReduceMotionForTesting(true);
    illustration->setActive(false);
    illustration->setActive(true);
    EXPECT_FALSE(illustration->isAnimating());
    EXPECT_EQ(illustration->currentProgress(), 1);
}

// Whether the artwork of a `size` illustration leaves any pixel outside its two surfaces.
bool drawsOutsideSurfaces(graphics::Size size) {
    auto illustration = Illustration::create({{0, 0}, size});
    illustration->layoutSubtreeIfNeeded();
    graphics::BitmapContext context(int(size.width), int(size.height), 1);
    illustration->drawScene(context.painter(), {{0, 0}, size});
    const auto image = context.makeImage();
    // The scan counts any pixel with alpha, wherever it lies, so false means drawScene painted
    // nothing at all into the bitmap.
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (image.pixel(x, y).a > 0) return true;
    return false;
}

TEST(GestureIllustration, ANarrowViewDrawsOnlyItsSurfaces) {
    // A plain TEST has no TearDown() to clear the override on the shared application, so the last
    // line does it.
    ui::Application::shared().setReduceMotionForTesting(true);  // the still, pinched picture
    EXPECT_TRUE(drawsOutsideSurfaces({400, 120}));
    // Either dimension alone is enough to drop the artwork: 170 is too narrow at the full height,
    // 36 too low at the full width.
    EXPECT_FALSE(drawsOutsideSurfaces({170, 120}));
    EXPECT_FALSE(drawsOutsideSurfaces({400, 36}));
    ui::Application::shared().setReduceMotionForTesting(std::nullopt);
}

TEST(GestureIllustration, AReleasedViewStopsDrawing) {
    ui::Application::shared().setReduceMotionForTesting(true);
    std::shared_ptr<ui::View> artwork;
    {
        auto illustration = Illustration::create({0, 0, 400, 120});
        illustration->layoutSubtreeIfNeeded();
        artwork = illustration->artwork();
        // Detached and held by the outer pointer, the artwork outlives the illustration, which
        // goes at the closing brace.
        artwork->removeFromSuperview();
    }
    graphics::BitmapContext context(400, 120, 1);
    artwork->draw(context.painter(), {0, 0, 400, 120});
    const auto image = context.makeImage();
    EXPECT_EQ(image.pixel(200, 60).a, 0);
    ui::Application::shared().setReduceMotionForTesting(std::nullopt);
}

}  // namespace
}  // namespace vintrel
