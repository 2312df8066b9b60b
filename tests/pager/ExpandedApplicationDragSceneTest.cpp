#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "pager/ExpandedApplicationDragScene.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Layer.h"
#include "platform/layers/TimingFunction.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowTestHarness.h"
#include "shell/LaunchPanel.h"

namespace vintrel {
namespace {

using graphics::Rect;

// The launcher window over the whole 1512 × 982 screen, so window and screen points agree, and
// a tile layer in its content between two siblings.
class ExpandedApplicationDragSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared();
        ui::WindowTestHarness::installManualClock();
        foundation::MainQueue::drain();
        launcher = LaunchPanel::create();
        launcher->setFrame({0, 0, 1512, 982}, false);
        harness = std::make_unique<ui::WindowTestHarness>(launcher);
        page = layers::Layer::create();
        launcher->contentView()->layer()->addSublayer(page);
        tile = layers::Layer::create();
        tile->setFrame({100, 200, 112, 126});
        tile->setContents(picture());
        caption = layers::Layer::create();
        tile->addSublayer(caption);
        page->addSublayer(tile);
        page->addSublayer(layers::Layer::create());
    }
    void TearDown() override {
        harness.reset();
        launcher->orderOut();
        foundation::MainQueue::drain();
    }
    // One picture, so that equality (by identity) tells it was put back.
    static const graphics::Image& picture() {
        static const std::uint8_t white[4] = {255, 255, 255, 255};
        static const graphics::Image image = graphics::Image::fromRGBA(1, 1, white, 4);
        return image;
    }
    std::shared_ptr<ExpandedApplicationDragScene> scene(bool inOwnerWindow) {
        return ExpandedApplicationDragScene::create(launcher, inOwnerWindow);
    }
    // The tile put back exactly as it was, as its parent's last sublayer.
    void expectTileRestored() {
        EXPECT_EQ(tile->superlayer(), page);
        EXPECT_EQ(page->sublayers().back(), tile);
        EXPECT_EQ(tile->frame(), Rect(100, 200, 112, 126));
        EXPECT_TRUE(tile->transform().isIdentity());
        EXPECT_EQ(tile->contents(), picture());
        ASSERT_EQ(tile->sublayers().size(), 1u);
        EXPECT_EQ(tile->sublayers()[0], caption);
        EXPECT_EQ(tile->opacity(), 1);
        EXPECT_EQ(tile->shadowOpacity(), 0);
        EXPECT_FALSE(tile->hasAnimations());
    }
    static double number(const std::optional<layers::AnimationValue>& value) {
        return value && value->get<double>() ? *value->get<double>() : -1;
    }

    std::shared_ptr<LaunchPanel> launcher;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::shared_ptr<layers::Layer> page, tile, caption;
};

TEST_F(ExpandedApplicationDragSceneTest, HostsInTheLauncherAboveItsContentOrInAnOverlayThatNeverTakesTheMouse) {
    auto inWindow = scene(true);
    EXPECT_TRUE(inWindow->usesOwnerWindow());
    EXPECT_EQ(inWindow->panel(), launcher);
    const auto frameView = launcher->frameView();
    ASSERT_EQ(inWindow->host()->superview(), frameView);
    EXPECT_EQ(frameView->subviews().back(), inWindow->host());
    EXPECT_EQ(inWindow->host()->frame(), Rect(0, 0, 1512, 982));
    EXPECT_TRUE(inWindow->isVisible());
    inWindow->pickUp(tile, {300, 300, 112, 126});
    EXPECT_EQ(frameView->hitTest({356, 363}), launcher->contentView());

    // Asked for by a window that is not the launcher, the overlay is used.
    auto other = ui::Window::create({10, 10, 200, 200});
    auto overlaid = ExpandedApplicationDragScene::create(other, true);
    EXPECT_FALSE(overlaid->usesOwnerWindow());
    EXPECT_NE(overlaid->panel(), other);
    EXPECT_EQ(overlaid->panel()->frame(), Rect(0, 0, 1512, 982));
    EXPECT_TRUE(overlaid->panel()->ignoresMouseEvents());
    EXPECT_TRUE(overlaid->isVisible());
    overlaid->hide();
    EXPECT_FALSE(overlaid->isVisible());
}

// Lifted at twice its size, the tile floats in the host; landing it right after the pick-up
// carries the shadow on from where its fade-in is, not from the full value.
TEST_F(ExpandedApplicationDragSceneTest, LandingRightAfterPickUpStartsFromTheAnimatedShadow) {
    auto s = scene(true);
    s->pickUp(tile, {300, 300, 224, 252});
    ASSERT_EQ(s->artwork(), tile);
    EXPECT_EQ(tile->superlayer(), s->host()->layer());
    EXPECT_EQ(tile->position(), graphics::Point(412, 426));
    EXPECT_EQ(tile->transform(), graphics::Transform3D::scale(2, 2));
    harness->step(0.06);
    const double shown = tile->presentationProperties().shadowOpacity;
    EXPECT_GT(shown, 0.01);
    EXPECT_LT(shown, 0.21);

    bool landed = false;
    s->land({500, 400, 112, 126}, [&] { landed = true; });
    const auto group = std::dynamic_pointer_cast<const layers::AnimationGroup>(
        tile->animation(ExpandedApplicationDragScene::kLandingKey));
    ASSERT_TRUE(group);
    const auto shadow = std::dynamic_pointer_cast<const layers::BasicAnimation>(group->animations().at(1));
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->keyPath(), "shadowOpacity");
    EXPECT_NEAR(number(shadow->fromValue()), shown, 1e-9);
    EXPECT_FALSE(tile->animation(ExpandedApplicationDragScene::kPickupShadowKey));
    EXPECT_EQ(tile->frame(), Rect(500, 400, 112, 126));
    EXPECT_EQ(tile->shadowOpacity(), 0);
    harness->step(0.35);
    foundation::MainQueue::drain();
    EXPECT_TRUE(landed);
}

// A restore in the middle of a landing puts the tile back at once; the landing's completion,
// and that of a landing superseded by another, never run.
TEST_F(ExpandedApplicationDragSceneTest, RestoreMidLandingDropsItsCompletion) {
    auto s = scene(true);
    s->pickUp(tile, {300, 300, 112, 126});
    int first = 0, second = 0;
    s->land({500, 400, 112, 126}, [&] { ++first; });
    harness->step(0.1);
    s->land({600, 400, 112, 126}, [&] { ++second; });
    harness->step(0.1);
    s->restore();
    expectTileRestored();
    EXPECT_EQ(s->artwork(), nullptr);
    EXPECT_EQ(s->host()->superview(), nullptr);
    EXPECT_FALSE(s->isVisible());
    harness->step(0.5);
    foundation::MainQueue::drain();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);

    // Nothing lifted: a landing completes at once.
    bool immediate = false;
    s->land({0, 0, 10, 10}, [&] { immediate = true; });
    EXPECT_TRUE(immediate);
}

// A drop artwork's layer tree draws nothing of its own: lifted, its shadow is the one its icon
// and caption cast together.
TEST_F(ExpandedApplicationDragSceneTest, LiftedArtworkTreeCastsThePickUpShadow) {
    graphics::BitmapContext iconContext(80, 80, 2);
    iconContext.painter().fill(Rect(0, 0, 40, 40), graphics::Color::sRGB(1, 1, 1));
    ApplicationDropArtwork artwork;
    artwork.icon = iconContext.makeImage();
    artwork.iconFrame = {36, 38, 40, 40};
    const auto tree = artwork.makeLayer({100, 200, 112, 126}, 1);
    page->addSublayer(tree);
    auto s = scene(true);
    s->pickUp(tree, {300, 300, 112, 126});
    harness->step(0.3);

    graphics::BitmapContext screen(1512, 982, 1);
    layers::Compositor::renderTree(*s->host()->layer(), screen.painter());
    const graphics::Image shown = screen.makeImage();
    // Top-down pixels: the icon covers x 336…376 and y 604…644; the shadow falls 5 lower.
    EXPECT_EQ(shown.pixel(356, 620).a, 255);
    EXPECT_GT(shown.pixel(356, 650).a, 10);
    EXPECT_EQ(shown.pixel(356, 700).a, 0);
}

// Without a destination picture, the source picture is scaled to the destination, stays whole
// until 55 % of the landing's progress and is gone at the end.
TEST_F(ExpandedApplicationDragSceneTest, NativeLandingWithoutDestinationFadesFromFiftyFivePercent) {
    auto s = scene(false);
    s->pickUp(tile, {300, 300, 112, 126});
    ApplicationDropArtwork source;
    source.icon = picture();
    source.iconFrame = {12, 38, 88, 88};
    bool landed = false;
    s->landNativeDrag({.source = source,
                       .destination = std::nullopt,
                       .startScreenFrame = {300, 300, 112, 126},
                       .destinationScreenFrame = {700, 500, 56, 63}},
                      [&] { landed = true; });
    EXPECT_EQ(tile->opacity(), 0);
    EXPECT_EQ(tile->bounds().size, graphics::Size(112, 126));
    EXPECT_EQ(tile->position(), graphics::Point(700 + 56, 500 + 63));
    const auto icon = tile->firstLayer("dropApplicationIcon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->frame(), Rect(6, 19, 44, 44));

    // The group's curve gives the progress; the keyframes hold until 0.55 of it.
    const layers::TimingFunction curve(0.22, 0.72, 0.18, 1.0);
    double before = 0, after = 0;
    for (double t = 0.005; t < 0.3; t += 0.005) {
        if (curve.valueAt(t / 0.3) < 0.5) before = t;
        if (after == 0 && curve.valueAt(t / 0.3) > 0.9) after = t;
    }
    harness->step(before);
    EXPECT_NEAR(tile->presentationProperties().opacity, 1, 1e-6);
    harness->step(after - before);
    EXPECT_LT(tile->presentationProperties().opacity, 0.3);
    EXPECT_GT(tile->presentationProperties().opacity, 0.0);
    harness->step(0.3);
    foundation::MainQueue::drain();
    EXPECT_TRUE(landed);
}

// A scene released while its tile is still lifted (the landing's owner gone) puts the tile
// back and takes its host away, in the launcher window and in the overlay alike.
TEST_F(ExpandedApplicationDragSceneTest, ReleasedWhileLiftedPutsTheLayerBackAndRemovesItsHost) {
    for (const bool inOwnerWindow : {true, false}) {
        SCOPED_TRACE(inOwnerWindow);
        auto s = scene(inOwnerWindow);
        const std::shared_ptr<ui::Window> panel = s->panel();
        s->pickUp(tile, {300, 300, 112, 126});
        bool landed = false;
        s->land({500, 400, 112, 126}, [&] { landed = true; });
        harness->step(0.1);
        s.reset();
        expectTileRestored();
        EXPECT_EQ(launcher->frameView()->subviews(), std::vector<std::shared_ptr<ui::View>>{launcher->contentView()});
        EXPECT_EQ(panel->isVisible(), inOwnerWindow);
        harness->step(0.5);
        foundation::MainQueue::drain();
        EXPECT_FALSE(landed);
    }
}

}  // namespace
}  // namespace vintrel
