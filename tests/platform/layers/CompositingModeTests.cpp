#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CompositorTestSupport.h"
#include "LayersTestSupport.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/Layer.h"

namespace vintrel::layers {
namespace {

using namespace graphics;
using testing::box;

// A 300 × 200 point canvas at scale 2.
class CompositingModeTest : public testing::ManualTimeTest {
protected:
    const Rect extent{0, 0, 300, 200};
    BitmapContext canvas{600, 400, 2};
    Compositor compositor;
    std::shared_ptr<Layer> root = box(extent, Color::clear());

    int frame() {
        compositor.paint(*root, canvas.painter(), extent, now());
        return testing::differingFromAfresh(canvas, *root);
    }
};

// Two white layers at half opacity over black: added, they make white; laid over each other,
// the second only covers half of what the first left.
TEST_F(CompositingModeTest, PlusLighterWhitesAtHalfOpacityAddUpToWhite) {
    struct Case {
        CompositingMode mode;
        int expected;
    };
    for (const Case& c : {Case{CompositingMode::plusLighter, 255}, Case{CompositingMode::normal, 191}}) {
        SCOPED_TRACE(int(c.mode));
        BitmapContext target(80, 80, 2);
        auto black = box({0, 0, 40, 40}, Color::black());
        for (int i = 0; i < 2; ++i) {
            auto white = box({5, 5, 30, 30}, Color::white());
            white->setOpacity(0.5);
            white->setCompositingMode(c.mode);
            black->addSublayer(white);
        }
        Compositor{}.paint(*black, target.painter(), {0, 0, 40, 40}, now());
        const PremultipliedPixel middle = target.pixel(40, 40);
        EXPECT_NEAR(middle.r, c.expected, 2);
        EXPECT_NEAR(middle.g, c.expected, 2);
        EXPECT_EQ(middle.a, 255);
        EXPECT_EQ(target.pixel(2, 2), (PremultipliedPixel{0, 0, 0, 255})) << "nothing added outside";
    }
}

// An additive group over a picture, painted frame after frame from the last one, gives the
// pixels of the tree drawn afresh: its sublayers are added as one image (the red and the
// white overlap inside it without adding to each other), its opaque background never stands
// for the picture beneath it when only an area inside it changes, and a glass above it blurs
// the group added, not laid over.
TEST_F(CompositingModeTest, PlusLighterGroupOverAPictureGivesThePixelsOfAFreshDrawing) {
    auto picture = box(extent, Color::clear());
    picture->setContents(testing::opaqueNoise(60, 40));
    root->addSublayer(picture);
    auto group = box({40, 40, 160, 120}, Color::sRGB(0.1, 0.1, 0.3));
    group->setCompositingMode(CompositingMode::plusLighter);
    group->setOpacity(0.6);
    auto red = box({10, 10, 80, 60}, Color::sRGB(1, 0, 0));
    auto white = box({50, 40, 80, 60}, Color::white(1, 0.5));
    white->setCornerRadius(12);
    group->addSublayer(red);
    group->addSublayer(white);
    root->addSublayer(group);
    auto glass = box({215, 150, 80, 40}, Color::white(1, 0.1));
    glass->setCornerRadius(14);
    glass->setBackdropBlur(BlurFilter{"gaussianBlur", 6});
    root->addSublayer(glass);
    EXPECT_EQ(frame(), 0);

    const std::vector<std::function<void()>> steps{
        [&] { red->setFrame({20, 15, 80, 60}); },          // inside the group's opaque fill
        [&] { group->setOpacity(1); },
        [&] { white->setFrame({40, 30, 80, 60}); },        // the whole area lies in the fill
        [&] { group->setPosition({130.5, 90.25}); },
        [&] { group->setTransform(Transform3D::scale(0.8, 0.8, 1)); },
        [&] { group->setCompositingMode(CompositingMode::normal); },
        [&] { group->setCompositingMode(CompositingMode::plusLighter); },
        [&] { picture->setContents(testing::opaqueNoise(61, 40)); },
        [&] { glass->setFrame({120, 100, 120, 60}); },  // over the group
        [&] { group->setBackgroundColor(Color::clear()); },
        // The same additive white inside a group that only isolates it.
        [&] {
            group->setCompositingMode(CompositingMode::normal);
            group->setCompositesAsGroup(true);
            white->setCompositingMode(CompositingMode::plusLighter);
        },
        [&] { white->setFrame({45, 35, 80, 60}); },
        [&] { group->setCompositesAsGroup(false); },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        EXPECT_EQ(frame(), 0);
    }
}

// Two additive whites at half opacity in a container over grey: where both lie they make white
// either way; where one lies alone, a container composited as a group lays that half white over
// the grey, while an open container lets it brighten the grey to white.
TEST_F(CompositingModeTest, AGroupKeepsAdditiveSublayersFromBrighteningWhatLiesBeneath) {
    struct Case {
        bool compositesAsGroup;
        int alone;
    };
    for (const Case& c : {Case{true, 191}, Case{false, 255}}) {
        SCOPED_TRACE(c.compositesAsGroup);
        BitmapContext target(80, 40, 2);
        auto grey = box({0, 0, 40, 20}, Color::white(0.5));
        auto container = box({0, 0, 40, 20}, Color::clear());
        container->setCompositesAsGroup(c.compositesAsGroup);
        for (double x : {0.0, 10.0}) {
            auto white = box({x, 0, 20, 20}, Color::white());
            white->setOpacity(0.5);
            white->setCompositingMode(CompositingMode::plusLighter);
            container->addSublayer(white);
        }
        grey->addSublayer(container);
        Compositor{}.paint(*grey, target.painter(), {0, 0, 40, 20}, now());
        EXPECT_NEAR(target.pixel(30, 20).r, 255, 2) << "both";
        EXPECT_NEAR(target.pixel(10, 20).r, c.alone, 3) << "one alone";
        EXPECT_NEAR(target.pixel(70, 20).r, 128, 2) << "neither";
    }
}

}  // namespace
}  // namespace vintrel::layers
