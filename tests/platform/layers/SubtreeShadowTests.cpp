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

// A holder that draws nothing itself casts the shadow of its sublayers, as a lifted picture
// does; a 200 × 150 point canvas at scale 2.
class SubtreeShadowTest : public testing::ManualTimeTest {
protected:
    const Rect extent{0, 0, 200, 150};
    BitmapContext canvas{400, 300, 2};
    Compositor compositor;
    std::shared_ptr<Layer> root = box(extent, Color::clear());
    std::shared_ptr<Layer> holder = box({40, 40, 60, 60}, Color::clear());
    std::shared_ptr<Layer> picture = box({0, 0, 60, 60}, Color::clear());

    SubtreeShadowTest() {
        auto backdrop = box(extent, Color::clear());
        backdrop->setContents(testing::opaqueNoise(50, 30));
        root->addSublayer(backdrop);
        picture->setContents(testing::opaqueNoise(30, 30));
        holder->addSublayer(picture);
        holder->setShadowColor(Color::black());
        holder->setShadowOpacity(1);
        holder->setShadowRadius(8);
        holder->setShadowOffset({0, -10});
        root->addSublayer(holder);
    }
    int frame() {
        compositor.paint(*root, canvas.painter(), extent, now());
        return testing::differingFromAfresh(canvas, *root);
    }
    // Bottom-up point → the pixel under it.
    PremultipliedPixel at(const BitmapContext& target, double x, double y) const {
        return target.pixel(int(x * 2), target.pixelHeight() - 1 - int(y * 2));
    }
};

TEST_F(SubtreeShadowTest, AHolderCastsTheShadowOfItsSublayerPicture) {
    root->sublayers().front()->setHidden(true);  // over a clear canvas the shadow alone shows
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(at(canvas, 70, 70).a, 255) << "the picture";
    EXPECT_GT(at(canvas, 70, 35).a, 150) << "its shadow, moved down by the offset";
    EXPECT_LT(at(canvas, 70, 35).r, 5) << "black";
    EXPECT_LT(at(canvas, 70, 104).a, at(canvas, 70, 35).a) << "less above, where the offset moves it away";
    EXPECT_EQ(at(canvas, 150, 70).a, 0);

    // The shadow follows the drawing's alpha: a half-transparent picture casts half of it.
    const int full = at(canvas, 70, 35).a;
    picture->setOpacity(0.5);
    EXPECT_EQ(frame(), 0);
    EXPECT_NEAR(at(canvas, 70, 35).a, full / 2, 4);
}

// Moving, scaling and fading the holder or its shadow draw the kept shadow again; a change
// in the drawing blurs it anew. Every frame, painted from the last, is the tree drawn afresh.
TEST_F(SubtreeShadowTest, TheBlurredShadowIsKeptWhileTheDrawingIsUnchanged) {
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(compositor.subtreeShadowsBlurred(), 1u);
    struct Step {
        const char* what;
        std::function<void()> change;
        std::uint64_t blurred;
    };
    const std::vector<Step> steps{
        {"move", [&] { holder->setPosition({90, 80}); }, 1},
        {"move by a fraction", [&] { holder->setPosition({90.25, 80.5}); }, 1},
        {"lift", [&] { holder->setTransform(Transform3D::scale(1.2, 1.2, 1)); }, 1},
        {"shadow opacity", [&] { holder->setShadowOpacity(0.4); }, 1},
        {"fade", [&] { holder->setOpacity(0.7); }, 1},
        {"picture moved inside", [&] { picture->setPosition({40, 35}); }, 2},
        {"new picture", [&] { picture->setContents(testing::opaqueNoise(20, 20)); }, 3},
        {"second sublayer", [&] { holder->addSublayer(box({50, 50, 30, 10}, Color::white())); }, 4},
        {"put down", [&] { holder->setTransform(Transform3D()); }, 4},
        {"radius", [&] { holder->setShadowRadius(4); }, 5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(frame(), 0);
        EXPECT_EQ(compositor.subtreeShadowsBlurred(), step.blurred);
    }
    // A sublayer that animates changes the shadow at every frame.
    auto fade = BasicAnimation::create("opacity");
    fade->setFromValue(0.2);
    fade->setToValue(1.0);
    fade->setDuration(1);
    picture->addAnimation(fade, "fade");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        clock_->advance(0.25);
        EXPECT_EQ(frame(), 0);
    }
    EXPECT_EQ(compositor.subtreeShadowsBlurred(), 8u);
}

}  // namespace
}  // namespace vintrel::layers
