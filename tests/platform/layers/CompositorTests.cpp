#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "CompositorTestSupport.h"
#include "LayersTestSupport.h"
#include "support/CountedLayer.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/GaussianBlur.h"
#include "platform/graphics/PaintingThreads.h"
#include "platform/graphics/Path.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/GradientLayer.h"
#include "platform/layers/Layer.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/layers/TextLayer.h"

namespace vintrel::layers {
namespace {

using namespace graphics;
using testing::apartFrom;
using testing::box;
using testing::differingFromAfresh;
using testing::opaqueNoise;

const Color red = Color::sRGB(1, 0, 0), green = Color::sRGB(0, 1, 0), blue = Color::sRGB(0, 0, 1);

Image solid(int w, int h, Color color) {
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = std::uint8_t(color.red * 255);
        bytes[i + 1] = std::uint8_t(color.green * 255);
        bytes[i + 2] = std::uint8_t(color.blue * 255);
        bytes[i + 3] = std::uint8_t(color.alpha * 255);
    }
    return Image::fromRGBA(w, h, bytes.data(), std::size_t(w) * 4);
}

// A page of two blocks of glass, over a layer beneath the left block's glass and one beyond
// every glass's reach.
struct GlassPage {
    std::shared_ptr<Layer> page = box({0, 0, 100, 100}, Color::clear());
    std::shared_ptr<Layer> under = box({8, 60, 12, 12}, red);
    std::shared_ptr<Layer> far = box({80, 5, 8, 8}, green);
    std::vector<std::shared_ptr<Layer>> blocks;

    GlassPage() {
        page->addSublayer(under);
        page->addSublayer(far);
        for (double x : {5.0, 65.0}) {
            auto block = box({x, 50, 30, 40}, Color::white(1, 0.2));
            block->setCornerRadius(6);
            block->setBackdropBlur(BlurFilter{"gaussianBlur", 3});
            block->addSublayer(box({4, 4, 10, 10}, blue));
            page->addSublayer(block);
            blocks.push_back(block);
        }
    }

    // What may change beneath the page's glass, with how many of its blocks that leaves to be
    // blurred again; `screen` lies beneath the page.
    struct Change {
        const char* name;
        std::function<void()> make;
        std::uint64_t blurs;
    };
    std::vector<Change> changes(const std::shared_ptr<Layer>& screen) const {
        return {
            {"nothing changed", [] {}, 0},
            {"a change beyond every glass's reach", [this] { far->setBackgroundColor(blue); }, 0},
            {"a change beneath one block", [this] { under->setBackgroundColor(green); }, 1},
            {"a block moved", [this] { blocks[1]->setPosition({78, 68}); }, 1},
            {"a new screen beneath", [screen] { screen->setContents(opaqueNoise(50, 50)); }, 2},
        };
    }
};

// A 100 × 100 point canvas; pixels are read top-down, as images store them.
class CompositorTest : public testing::ManualTimeTest {
protected:
    BitmapContext canvas{100, 100, 1};
    Compositor compositor;
    std::shared_ptr<Layer> root = box({0, 0, 100, 100}, Color::clear());

    Rect paint() { return compositor.paint(*root, canvas.painter(), {0, 0, 100, 100}, now()); }
    // Bottom-up point → the pixel under it.
    PremultipliedPixel at(double x, double y) const { return canvas.pixel(int(x), 99 - int(y)); }
};

TEST_F(CompositorTest, ClipsToRoundedBoundsAndOrdersSiblingsByZ) {
    auto card = box({10, 10, 80, 80}, Color::clear());
    card->setCornerRadius(20);
    card->setMasksToBounds(true);
    auto under = box({0, 0, 80, 80}, red);
    auto over = box({0, 0, 40, 40}, blue);
    under->setZPosition(1);  // listed first, painted last
    card->addSublayer(under);
    card->addSublayer(over);
    root->addSublayer(card);
    paint();
    EXPECT_EQ(at(11, 11).a, 0) << "outside the rounded corner";
    EXPECT_EQ(at(50, 50), (PremultipliedPixel{255, 0, 0, 255}));
    EXPECT_EQ(at(30, 30), (PremultipliedPixel{255, 0, 0, 255})) << "the higher z covers the later sibling";
    EXPECT_EQ(at(95, 50).a, 0);
}

TEST_F(CompositorTest, GroupOpacityPaintsSublayersAsOne) {
    auto group = box({0, 0, 100, 100}, Color::clear());
    group->addSublayer(box({10, 10, 60, 60}, red));
    group->addSublayer(box({30, 30, 60, 60}, blue));
    group->setOpacity(0.5);
    root->addSublayer(group);
    paint();
    PremultipliedPixel overlap = at(50, 50);
    EXPECT_NEAR(overlap.a, 128, 2);
    EXPECT_NEAR(overlap.b, 128, 2);
    EXPECT_EQ(overlap.r, 0) << "the red beneath must not show through the blue";
    EXPECT_NEAR(at(15, 15).r, 128, 2);
}

TEST_F(CompositorTest, ShadowIsABlurredCopyOfTheShapeBelowIt) {
    auto card = box({30, 40, 40, 40}, Color::white());
    card->setShadowOpacity(1);
    card->setShadowRadius(6);
    card->setShadowOffset({0, -8});
    root->addSublayer(card);
    paint();
    EXPECT_EQ(at(50, 60), (PremultipliedPixel{255, 255, 255, 255}));
    EXPECT_GT(at(50, 36).a, 100) << "beneath the card, moved down by the offset";
    EXPECT_LT(at(50, 36).r, 10) << "black shadow";
    EXPECT_LT(at(50, 84).a, at(50, 36).a) << "less above, where the offset moves it away";
    EXPECT_EQ(at(50, 5).a, 0);
    // A shadow path replaces the shape.
    card->setShadowPath(Path::rect({0, 0, 10, 10}));
    compositor.invalidate();
    paint();
    EXPECT_EQ(at(50, 36).a, 0);
    EXPECT_GT(at(35, 36).a, 50);
}

// A shadow scaling with an animation asks for a new density every frame. A wide one is blurred
// once and drawn scaled, within a unit of a blur made afresh; a narrow one, whose edge a
// scaled copy would soften, is blurred again at each density.
TEST_F(CompositorTest, AWideShadowUnderAChangingScaleIsBlurredOnceAndMatchesAFreshDraw) {
    struct Case {
        double radius, firstScale, laterScale;
        bool blurredAgain;
    };
    const Case cases[] = {
        {40, 0.5, 1.0, false}, {40, 1.0, 0.6, false}, {40, 0.3, 1.0, false}, {40, 1.0, 1.7, false},
        // As wide as a panel's: kept far smaller than the target draws it.
        {160, 1.0, 1.0, false}, {160, 0.5, 1.3, false},
        {4, 0.5, 1.0, true},  {4, 1.0, 1.7, true},
    };
    for (const Case& c : cases) {
        BitmapContext target(200, 200, 2);
        Compositor compositor;
        auto frame = Layer::create();
        frame->setFrame({0, 0, 200, 200});
        auto ring = Layer::create();
        ring->setBounds({0, 0, 80, 60});
        ring->setPosition({100, 100});
        Path path = Path::roundedRect({0, 0, 80, 60}, 16, CornerStyle::continuous);
        path.addPath(Path::roundedRect({4, 4, 72, 52}, 12, CornerStyle::continuous)
                         .transformed(AffineTransform{-1, 0, 0, 1, 80, 0}));
        ring->setShadowPath(path);
        ring->setShadowColor(Color::black());
        ring->setShadowOpacity(0.8);
        ring->setShadowRadius(c.radius);
        ring->setShadowOffset({0, -4});
        frame->addSublayer(ring);
        auto paintAt = [&](double scale) {
            ring->setTransform(Transform3D::scale(scale, scale, 1));
            compositor.paint(*frame, target.painter(), {0, 0, 200, 200}, now());
        };
        paintAt(c.firstScale);
        const auto before = Compositor::counters().shadowBlurs;
        paintAt(c.laterScale);
        EXPECT_EQ(Compositor::counters().shadowBlurs > before, c.blurredAgain)
            << "radius " << c.radius << ", scale " << c.firstScale << " then " << c.laterScale;
        EXPECT_EQ(differingFromAfresh(target, *frame, 1), 0)
            << "radius " << c.radius << ", scale " << c.firstScale << " then " << c.laterScale;
    }
}

TEST_F(CompositorTest, MaskKeepsOnlyWhatItsAlphaCovers) {
    auto layer = box({0, 0, 100, 100}, green);
    layer->addSublayer(box({0, 0, 100, 20}, blue));
    auto mask = Layer::create();
    mask->setFrame({0, 0, 50, 100});
    mask->setBackgroundColor(Color::white());
    layer->setMask(mask);
    root->addSublayer(layer);
    paint();
    EXPECT_EQ(at(25, 50), (PremultipliedPixel{0, 255, 0, 255}));
    EXPECT_EQ(at(25, 10), (PremultipliedPixel{0, 0, 255, 255}));
    EXPECT_EQ(at(75, 50).a, 0);
    EXPECT_EQ(at(75, 10).a, 0);
}

TEST_F(CompositorTest, ContentsGoWhereTheGravitySays) {
    struct Case {
        ContentsGravity gravity;
        Point inside, outside;
    };
    // A 20 × 10 image in a 100 × 100 layer.
    const Case cases[] = {
        {ContentsGravity::center, {50, 50}, {50, 60}},
        {ContentsGravity::top, {50, 95}, {50, 85}},
        {ContentsGravity::bottomLeft, {5, 5}, {25, 5}},
        {ContentsGravity::topRight, {95, 95}, {75, 95}},
        {ContentsGravity::resize, {5, 95}, {-1, -1}},
        {ContentsGravity::resizeAspect, {50, 70}, {50, 80}},  // 100 × 50, centred
        {ContentsGravity::resizeAspectFill, {2, 98}, {-1, -1}},
    };
    auto layer = Layer::create();
    layer->setFrame({0, 0, 100, 100});
    layer->setContents(solid(20, 10, red));
    root->addSublayer(layer);
    for (const auto& c : cases) {
        layer->setContentsGravity(c.gravity);
        layer->setMasksToBounds(true);
        paint();
        EXPECT_EQ(at(c.inside.x, c.inside.y), (PremultipliedPixel{255, 0, 0, 255})) << int(c.gravity);
        if (c.outside.x >= 0) {
            EXPECT_EQ(at(c.outside.x, c.outside.y).a, 0) << int(c.gravity);
        }
    }
    // Contents scale 2: the image is 10 × 5 points.
    layer->setContentsScale(2);
    layer->setContentsGravity(ContentsGravity::bottomLeft);
    paint();
    EXPECT_EQ(at(8, 3).a, 255);
    EXPECT_EQ(at(12, 3).a, 0);
}

// An unusable contents scale counts as 1 everywhere: where the image is drawn is also where
// the next frame repaints once the layer moves, so no stale copy stays behind.
TEST_F(CompositorTest, UnusableContentsScaleDrawsAndRepaintsAtOnePixelPerPoint) {
    auto layer = Layer::create();
    layer->setFrame({0, 0, 100, 100});
    layer->setContents(solid(20, 10, red));
    layer->setContentsGravity(ContentsGravity::bottomLeft);
    layer->setContentsScale(std::numeric_limits<double>::infinity());
    root->addSublayer(layer);
    paint();
    EXPECT_EQ(at(15, 5).r, 255);
    layer->setPosition({80, 50});
    EXPECT_EQ(paint(), (Rect{0, 0, 50, 10}));
    EXPECT_EQ(at(5, 5).a, 0);
    EXPECT_EQ(at(45, 5).r, 255);
}

// Caches that know contents by address must not mistake a new image for a released one
// that lived at the same address: contents cleared and set again between two frames.
TEST_F(CompositorTest, NewContentsAtAReleasedImagesAddressAreNotTakenForIt) {
    struct Case {
        const char* path;
        Rect contentsRect;
    };
    const Case cases[] = {
        {"resampled to the drawn size", {0, 0, 1, 1}},
        {"cropped by the contents rect", {0, 0, 0.5, 0.5}},
    };
    for (const auto& c : cases) {
        auto layer = Layer::create();
        layer->setFrame({10, 10, 40, 40});  // 4 × 4 pixels drawn on 40 × 40
        layer->setContentsRect(c.contentsRect);
        layer->setContents(solid(4, 4, red));
        root->setSublayers({layer});
        paint();
        ASSERT_EQ(at(30, 30), (PremultipliedPixel{255, 0, 0, 255})) << c.path;
        const void* released = layer->contents().identity();
        layer->setContents(Image());  // the red image is released here
        // Allocation tends to hand the freed address straight back; look for it.
        std::vector<Image> elsewhere;
        Image next = solid(4, 4, blue);
        for (int i = 0; i < 64 && next.identity() != released; ++i) {
            elsewhere.push_back(next);
            next = solid(4, 4, blue);
        }
        layer->setContents(next);
        paint();
        EXPECT_EQ(at(30, 30), (PremultipliedPixel{0, 0, 255, 255})) << c.path;
    }
}

TEST_F(CompositorTest, BackdropBlurSoftensWhatLiesBeneath) {
    root->addSublayer(box({0, 0, 50, 100}, Color::black()));
    root->addSublayer(box({50, 0, 50, 100}, Color::white()));
    auto glass = Layer::create();
    glass->setFrame({20, 20, 60, 60});
    glass->setBackdropBlur(BlurFilter{"gaussianBlur", 4});
    glass->setCornerRadius(8);
    root->addSublayer(glass);
    paint();
    EXPECT_EQ(at(45, 10).r, 0) << "outside the glass the edge stays sharp";
    EXPECT_EQ(at(52, 10).r, 255);
    EXPECT_GT(at(48, 50).r, 60) << "under the glass the edge is blurred";
    EXPECT_LT(at(52, 50).r, 195);
    EXPECT_LT(at(30, 50).r, 8);
    EXPECT_EQ(at(21, 21).r, 0) << "rounded corner of the glass";

    // Moving what lies beneath changes the glass too.
    root->sublayers()[1]->setFrame({70, 0, 30, 100});
    paint();
    EXPECT_LT(at(52, 50).r, 8);
}

// What a glass at a layer samples is what is painted before that layer: the backdrop and the
// layers beneath it, never the layer itself or an overlay painted after it (an overlay's
// picture kept in the glass would outstay the overlay), whether the layer shows or not; z
// position, not the order of the sublayers, says what comes before. Each case against the
// layers beneath drawn afresh alone.
TEST_F(CompositorTest, WhatLiesBeneathALayerLeavesOutItAndEveryOverlayAboveIt) {
    struct Case {
        const char* name;
        std::function<void(Layer& holder, Layer& page, Layer& overlay)> arrange;
        bool overlayBeneath = false;
    };
    const std::vector<Case> cases = {
        {"an overlay over the page", [](Layer&, Layer&, Layer&) {}},
        {"the page hidden", [](Layer&, Layer& page, Layer&) { page.setHidden(true); }},
        {"the page's holder faded out", [](Layer& holder, Layer&, Layer&) { holder.setOpacity(0); }},
        {"the page's holder hidden", [](Layer& holder, Layer&, Layer&) { holder.setHidden(true); }},
        {"the overlay placed beneath by z", [](Layer&, Layer&, Layer& overlay) { overlay.setZPosition(-1); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto build = [&](bool withPage, bool withOverlay) {
            auto world = box({0, 0, 100, 100}, Color::clear());
            auto picture = Layer::create();
            picture->setFrame({0, 0, 100, 100});
            picture->setContents(opaqueNoise(100, 100));
            world->addSublayer(picture);
            world->addSublayer(box({0, 0, 100, 100}, Color::black(0.3)));  // a dim beneath the pages
            auto holder = Layer::create();
            holder->setFrame({0, 0, 100, 100});
            auto page = Layer::create();
            page->setFrame({0, 0, 100, 100});
            auto glass = box({10, 10, 40, 40}, Color::white(0.2));
            glass->setBackdropBlur(BlurFilter{"gaussianBlur", 4});
            glass->setCornerRadius(6);
            page->addSublayer(glass);
            page->addSublayer(box({60, 10, 20, 20}, red));
            holder->addSublayer(page);
            if (!withPage) page->removeFromSuperlayer();
            world->addSublayer(holder);
            // An overlay with glass of its own, over the pages.
            auto overlay = box({20, 30, 70, 60}, Color::white(0.9));
            auto overlayGlass = box({5, 5, 30, 30}, Color::clear());
            overlayGlass->setBackdropBlur(BlurFilter{"gaussianBlur", 6});
            overlay->addSublayer(overlayGlass);
            c.arrange(*holder, *page, *overlay);
            if (withOverlay) world->addSublayer(overlay);
            return std::make_pair(world, page);
        };
        const auto [world, page] = build(true, true);
        BitmapContext beneath(100, 100, 2);
        Compositor::renderTreeBeneath(*world, *page, beneath.painter());
        const auto [alone, unused] = build(false, c.overlayBeneath);
        BitmapContext fresh(100, 100, 2);
        Compositor::renderTree(*alone, fresh.painter());
        int differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) differing += beneath.pixel(x, y) != fresh.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(CompositorTest, RepaintsOnlyWhatChanged) {
    auto a = box({0, 0, 20, 20}, red);
    auto b = box({60, 60, 20, 20}, blue);
    root->addSublayer(a);
    root->addSublayer(b);
    EXPECT_EQ(paint(), (Rect{0, 0, 100, 100}));
    EXPECT_TRUE(paint().isNull()) << "nothing changed";
    b->setBackgroundColor(green);
    EXPECT_EQ(paint(), (Rect{60, 60, 20, 20}));
    EXPECT_EQ(at(70, 70), (PremultipliedPixel{0, 255, 0, 255}));
    EXPECT_EQ(at(10, 10), (PremultipliedPixel{255, 0, 0, 255}));
    // Moving a layer repaints where it was and where it is.
    a->setPosition({30, 10});
    EXPECT_EQ(paint(), (Rect{0, 0, 40, 20}));
    EXPECT_EQ(at(5, 5).a, 0);
    EXPECT_EQ(at(35, 5).r, 255);
}

// Views set their layers' geometry and looks again on every layout pass; a layer given what it
// already holds must count no change, so the compositor neither repaints it nor rasterises
// again the subtree holding it, nor blurs again the glass above it.
TEST_F(CompositorTest, SettingWhatALayerAlreadyHoldsDamagesNothing) {
    auto page = box({0, 0, 100, 60}, Color::clear());
    page->setShouldRasterize(true);
    auto tile = Layer::create();
    tile->setAnchorPoint({0, 1});
    tile->setFrame({10, 10, 30, 20});
    tile->setBackgroundColor(red);
    tile->setCornerRadius(4);
    auto picture = box({50, 10, 40, 40}, Color::clear());
    picture->setContents(opaqueNoise(8, 8));
    auto shape = ShapeLayer::create();
    shape->setFrame({10, 35, 20, 20});
    shape->setPath(Path::rect({0, 0, 10, 10}));
    shape->setFillColor(blue);
    auto caption = TextLayer::create();
    caption->setFrame({40, 35, 50, 20});
    caption->setString("Caption");
    page->setSublayers({tile, picture, shape, caption});
    root->addSublayer(page);
    auto glass = box({0, 40, 100, 40}, Color::white(1, 0.2));
    glass->setBackdropBlur(BlurFilter{"gaussianBlur", 4});
    root->addSublayer(glass);
    paint();

    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"frame", [&] { tile->setFrame({10, 10, 30, 20}); }},
        {"frame of the rasterised page", [&] { page->setFrame({0, 0, 100, 60}); }},
        {"bounds", [&] { tile->setBounds(tile->bounds()); }},
        {"position", [&] { tile->setPosition(tile->position()); }},
        {"anchor", [&] { tile->setAnchorPoint({0, 1}); }},
        {"transform", [&] { page->setTransform(Transform3D::identity()); }},
        {"sublayer transform", [&] { page->setSublayerTransform(Transform3D::identity()); }},
        {"sublayers", [&] { page->setSublayers({tile, picture, shape, caption}); }},
        {"opacity", [&] { tile->setOpacity(1); }},
        {"hidden", [&] { tile->setHidden(false); }},
        {"colour", [&] { tile->setBackgroundColor(red); }},
        {"corner radius", [&] { tile->setCornerRadius(4); }},
        {"contents", [&] { picture->setContents(picture->contents()); }},
        {"path", [&] { shape->setPath(Path::rect({0, 0, 10, 10})); }},
        {"text", [&] { caption->setString("Caption"); }},
        {"glass", [&] { glass->setBackdropBlur(BlurFilter{"gaussianBlur", 4}); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        const auto changes = root->subtreeChangeCount();
        const auto before = Compositor::counters();
        step();
        EXPECT_EQ(root->subtreeChangeCount(), changes);
        EXPECT_TRUE(paint().isNull());
        EXPECT_EQ(Compositor::counters().rasterizations, before.rasterizations);
        EXPECT_EQ(Compositor::counters().backdropBlurs, before.backdropBlurs);
    }
    // A frame that differs is still taken.
    tile->setFrame({10, 10, 30, 21});
    EXPECT_FALSE(paint().isNull());
    EXPECT_EQ(differingFromAfresh(canvas, *root), 0);
}

TEST_F(CompositorTest, PaintsThePresentationOfRunningAnimations) {
    auto layer = box({0, 0, 100, 100}, red);
    root->addSublayer(layer);
    auto fade = BasicAnimation::create("opacity");
    fade->setFromValue(0.0);
    fade->setToValue(1.0);
    fade->setDuration(1);
    layer->addAnimation(fade, "fade");
    clock_->advance(0.5);
    paint();
    EXPECT_NEAR(at(50, 50).a, 128, 2);
    // render() paints the model, ignoring animations.
    BitmapContext model(100, 100, 1);
    root->render(model.painter());
    EXPECT_EQ(model.pixel(50, 50).a, 255);
}

TEST_F(CompositorTest, ShapeAndGradientLayersDrawTheirContent) {
    auto shape = ShapeLayer::create();
    shape->setFrame({0, 0, 100, 100});
    Path triangle;
    triangle.moveTo({0, 0});
    triangle.lineTo({100, 0});
    triangle.lineTo({0, 100});
    triangle.closeSubpath();
    shape->setPath(triangle);
    shape->setFillColor(blue);
    auto gradient = GradientLayer::create();
    gradient->setFrame({0, 0, 100, 100});
    gradient->setColors({Color::black(), Color::white()});
    gradient->setOpacity(0.999);
    root->addSublayer(gradient);
    root->addSublayer(shape);
    paint();
    EXPECT_EQ(at(10, 10).b, 255);
    EXPECT_EQ(at(10, 10).r, 0);
    // Above the triangle, the gradient runs from black at the bottom to white at the top.
    EXPECT_LT(at(90, 60).r, at(90, 95).r);
    EXPECT_NEAR(at(90, 50).r, 128, 6);
}

TEST_F(CompositorTest, RasterizedSubtreeIsReusedUntilSomethingInsideChanges) {
    auto page = box({0, 0, 100, 100}, Color::clear());
    page->setShouldRasterize(true);
    auto tile = box({10, 10, 20, 20}, red);
    page->addSublayer(tile);
    root->addSublayer(page);
    paint();
    EXPECT_EQ(at(15, 15), (PremultipliedPixel{255, 0, 0, 255}));
    // Moving the rasterized layer moves its image.
    page->setPosition({80, 50});
    paint();
    EXPECT_EQ(at(45, 15), (PremultipliedPixel{255, 0, 0, 255}));
    EXPECT_EQ(at(15, 15).a, 0);
    // A change inside is painted, not the stale image.
    tile->setBackgroundColor(blue);
    paint();
    EXPECT_EQ(at(45, 15), (PremultipliedPixel{0, 0, 255, 255}));
}

// A rasterised subtree that only moves, scales or fades keeps its image and is drawn from it;
// each frame is still the tree drawn afresh (which rasterises it too), and a change inside
// after such frames is drawn, not the kept image. One table for the cached paths. The glass
// inside blurs what lay beneath it when the image was made (here an even colour, so the
// same wherever the subtree goes).
TEST_F(CompositorTest, ARasterizedSubtreeMovedScaledOrFadedKeepsItsImageAndMatchesAFreshDrawing) {
    root->setBackgroundColor(Color::sRGB(0.2, 0.5, 0.7));
    auto picture = box({0, 0, 8, 100}, Color::clear());
    picture->setContents(opaqueNoise(8, 50));
    root->addSublayer(picture);
    auto panel = box({10, 10, 80, 80}, Color::white(1, 0.3));
    panel->setShouldRasterize(true);
    panel->setCornerRadius(8);
    auto tile = box({10, 10, 30, 30}, red);
    tile->setCornerRadius(5);
    panel->addSublayer(tile);
    auto glass = box({40, 40, 30, 30}, Color::white(1, 0.2));
    glass->setBackdropBlur(BlurFilter{"gaussianBlur", 3});
    panel->addSublayer(glass);
    root->addSublayer(panel);
    paint();
    EXPECT_EQ(differingFromAfresh(canvas, *root), 0);
    struct Case {
        const char* name;
        std::function<void()> change;
        bool keepsImage;
    };
    const Case cases[] = {
        {"faded", [&] { panel->setOpacity(0.4); }, true},
        {"scaled about its middle",
         [&] { panel->setTransform(Transform3D::translation(50, 50).concatenating(Transform3D::scale(1.1, 1.1)).concatenating(Transform3D::translation(-50, -50))); },
         true},
        {"moved", [&] { panel->setPosition({20, 15}); }, true},
        {"faded and scaled", [&] { panel->setOpacity(0.7); panel->setTransform(Transform3D::scale(0.9, 0.9)); }, true},
        {"changed inside", [&] { tile->setBackgroundColor(blue); }, false},
        {"faded again", [&] { panel->setOpacity(1); }, true},
        {"resized", [&] { panel->setBounds({0, 0, 70, 80}); }, false},
        {"kept pictures given back, then faded", [&] { compositor.releaseKeptPictures(); panel->setOpacity(0.6); }, false},
        {"faded once more", [&] { panel->setOpacity(0.8); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = Compositor::counters();
        c.change();
        paint();
        const auto after = Compositor::counters();
        EXPECT_EQ(differingFromAfresh(canvas, *root, 1), 0);
        EXPECT_EQ(after.rasterizations == before.rasterizations, c.keepsImage);
        if (c.keepsImage) EXPECT_EQ(after.backdropBlurs, before.backdropBlurs);
    }
}

// A layer faded over its sublayers is painted as one image, which later frames that change
// only its opacity draw again, as long as the glass in it keeps its blur; anything else that
// changes what the image shows (inside it, beneath its glass, its placement, an animation
// inside) paints it again. Every frame is the tree drawn afresh.
TEST_F(CompositorTest, AFadingGroupKeepsItsImageWhileOnlyItsOpacityChangesAndMatchesAFreshDrawing) {
    root->setBackgroundColor(Color::sRGB(0.2, 0.5, 0.7));
    auto picture = box({0, 0, 60, 100}, Color::clear());
    picture->setContents(opaqueNoise(30, 50));
    root->addSublayer(picture);
    auto beside = box({90, 90, 8, 8}, green);
    root->addSublayer(beside);
    auto panel = box({10, 10, 70, 70}, Color::clear());
    auto tile = box({50, 45, 15, 15}, red);  // beyond the glass's reach
    tile->setCornerRadius(5);
    panel->addSublayer(tile);
    auto glass = box({5, 5, 25, 25}, Color::white(1, 0.2));
    glass->setBackdropBlur(BlurFilter{"gaussianBlur", 3});
    panel->addSublayer(glass);
    root->addSublayer(panel);
    paint();
    struct Case {
        const char* name;
        std::function<void()> change;
        bool keepsImage;
    };
    const Case cases[] = {
        {"faded", [&] { panel->setOpacity(0.5); }, false},
        {"faded on", [&] { panel->setOpacity(0.3); }, true},
        {"faded on while a layer beside it changes", [&] { panel->setOpacity(0.4); beside->setBackgroundColor(blue); }, true},
        {"faded while a new picture comes beneath the glass",
         [&] { panel->setOpacity(0.5); picture->setContents(opaqueNoise(20, 40)); }, false},
        {"faded on after that", [&] { panel->setOpacity(0.6); }, true},
        {"a new picture beneath the glass", [&] { picture->setContents(opaqueNoise(30, 40)); }, false},
        // Painted then only where the picture changed: the whole of it is painted once more.
        {"faded on once more", [&] { panel->setOpacity(0.65); }, false},
        {"changed inside", [&] { tile->setBackgroundColor(blue); }, false},
        {"moved", [&] { panel->setPosition({50, 40}); }, false},
        {"faded on once moved", [&] { panel->setOpacity(0.7); }, true},
        {"a sublayer animating",
         [&] {
             auto fade = BasicAnimation::create("opacity");
             fade->setFromValue(0.2);
             fade->setToValue(1.0);
             fade->setDuration(1);
             tile->addAnimation(fade, "fade");
             panel->setOpacity(0.5);
         },
         false},
        {"faded on while it animates", [&] { clock_->advance(0.1); panel->setOpacity(0.4); }, false},
        {"faded on once it is over", [&] { advance(1); panel->setOpacity(0.3); }, false},
        {"faded on at rest", [&] { panel->setOpacity(0.35); }, true},
        {"kept pictures given back, then faded", [&] { compositor.releaseKeptPictures(); panel->setOpacity(0.5); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = Compositor::counters();
        c.change();
        paint();
        const auto after = Compositor::counters();
        EXPECT_EQ(differingFromAfresh(canvas, *root), 0);
        EXPECT_EQ(after.groupImages == before.groupImages, c.keepsImage);
        if (c.keepsImage) EXPECT_EQ(after.backdropBlurs, before.backdropBlurs);
    }
}

// A fading holder of a single drawing (a dimmer's shape, a panel's shadow) lays that drawing at
// its opacity, within a unit of the holder's image laid so, and makes no image; a holder that
// draws too, or a sublayer that draws twice or holds sublayers, is faded as one image.
TEST_F(CompositorTest, AFadeOfOneDrawingLaysItWithoutAGroupImage) {
    root->addSublayer(box({0, 0, 100, 100}, Color::clear()));
    root->sublayers().front()->setContents(opaqueNoise(100, 100));
    const auto shape = [](bool stroked) {
        auto dimmer = ShapeLayer::create();
        dimmer->setFrame({0, 0, 100, 100});
        Path path = Path::rect({0, 0, 100, 100});
        path.addRoundedRect({20.3, 15.7, 50, 40}, 9, CornerStyle::continuous);
        dimmer->setPath(path);
        dimmer->setFillRule(FillRule::evenOdd);
        if (stroked) {
            dimmer->setStrokeColor(red);
            dimmer->setLineWidth(3);
        }
        return dimmer;
    };
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Layer>()> inside;
        bool holderDraws;
        bool grouped;
    };
    const Case cases[] = {
        {"a fill", [&] { return std::shared_ptr<Layer>(shape(false)); }, false, false},
        {"a picture", [] { auto l = box({10.5, 10, 60, 50}, Color::clear()); l->setContents(opaqueNoise(30, 20)); return l; }, false, false},
        {"a rounded fill", [] { auto l = box({10, 10, 60, 50}, blue.withAlpha(0.7)); l->setCornerRadius(12); return l; }, false, false},
        {"a fill and its outline", [&] { return std::shared_ptr<Layer>(shape(true)); }, false, true},
        {"a shadow alone", [] {
             auto l = box({10, 10, 60, 50}, Color::clear());
             l->setShadowPath(Path::roundedRect({0, 0, 60, 50}, 12));
             l->setShadowOpacity(0.8);
             l->setShadowRadius(9);
             return l;
         }, false, false},
        {"a fill with a border", [] { auto l = box({10, 10, 60, 50}, blue); l->setBorderWidth(4); l->setBorderColor(red); return l; }, false, true},
        {"a fill and its shadow", [] { auto l = box({10, 10, 60, 50}, blue); l->setShadowOpacity(0.8); l->setShadowRadius(6); return l; }, false, true},
        {"a fill holding another", [] { auto l = box({10, 10, 60, 50}, blue); l->addSublayer(box({5, 5, 20, 20}, green)); return l; }, false, true},
        {"a fill in a holder that fills too", [&] { return std::shared_ptr<Layer>(shape(false)); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = box({0, 0, 100, 100}, c.holderDraws ? green.withAlpha(0.3) : Color::clear());
        holder->setOpacity(0.36);
        holder->addSublayer(c.inside());
        root->addSublayer(holder);
        const auto before = Compositor::counters().groupImages;
        paint();
        EXPECT_EQ(Compositor::counters().groupImages > before, c.grouped);
        // The same holder asked to composite as a group is the image laid at its opacity.
        BitmapContext grouped(100, 100, 1);
        holder->setCompositesAsGroup(true);
        Compositor::renderTree(*root->presentation(), grouped.painter());
        int differing = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const auto a = canvas.pixel(x, y), b = grouped.pixel(x, y);
                differing += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)}) > 1;
            }
        EXPECT_EQ(differing, 0);
        holder->removeFromSuperlayer();
    }
}

// An additive layer that draws only its contents adds them without an image of itself as a
// group, with the bytes that image gives: at full and at part opacity (faded before it is
// added, so a bright picture over a bright one clamps after the fade), drawn at its own size
// or scaled.
TEST_F(CompositorTest, AnAdditiveLayerOfContentsAloneAddsThemWithoutAGroupImage) {
    auto under = box({0, 0, 100, 100}, Color::clear());
    under->setContents(opaqueNoise(100, 100));
    root->addSublayer(under);
    const Image picture = opaqueNoise(40, 30);
    struct Case {
        const char* name;
        Rect frame;
        double opacity;
    } cases[] = {
        {"full opacity, own size", {10, 20, 40, 30}, 1},
        {"part opacity, own size", {10, 20, 40, 30}, 0.6},
        {"part opacity, scaled", {12.5, 18, 57, 41}, 0.35},
        {"full opacity, scaled", {12.5, 18, 57, 41}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto added = box(c.frame, Color::clear());
        added->setContents(picture);
        added->setContentsGravity(ContentsGravity::resize);
        added->setCompositingMode(CompositingMode::plusLighter);
        added->setOpacity(c.opacity);
        root->addSublayer(added);
        compositor.invalidate();
        const auto before = Compositor::counters().groupImages;
        paint();
        EXPECT_EQ(Compositor::counters().groupImages, before);
        added->removeFromSuperlayer();

        // The same contents in a sublayer of the additive layer: added as the group's image.
        auto group = box(c.frame, Color::clear());
        group->setCompositingMode(CompositingMode::plusLighter);
        group->setOpacity(c.opacity);
        auto inside = box({0, 0, c.frame.width(), c.frame.height()}, Color::clear());
        inside->setContents(picture);
        inside->setContentsGravity(ContentsGravity::resize);
        group->addSublayer(inside);
        root->addSublayer(group);
        BitmapContext grouped(100, 100, 1);
        Compositor groupCompositor;
        groupCompositor.paint(*root, grouped.painter(), {0, 0, 100, 100}, now());
        EXPECT_GT(Compositor::counters().groupImages, before);
        int differing = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const auto a = canvas.pixel(x, y), b = grouped.pixel(x, y);
                differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
            }
        EXPECT_EQ(differing, 0);
        group->removeFromSuperlayer();
    }
}

// A backdrop fading in over a still picture holds a half-transparent glass, itself a group: at
// full opacity the backdrop is no group any more, and the glass's group is drawn from the image
// kept while it lay inside the backdrop's, with nothing grouped or blurred again. A change over
// part of a group takes that part of its kept image.
TEST_F(CompositorTest, AGroupInsideAFadingGroupKeepsItsImageWhenTheFadeEnds) {
    auto screen = box({0, 0, 100, 100}, Color::clear());
    screen->setContents(opaqueNoise(100, 100));
    root->addSublayer(screen);
    auto backdrop = box({0, 0, 100, 100}, Color::clear());
    auto frosted = box({0, 0, 100, 100}, Color::clear());
    frosted->setOpacity(0.5);
    auto glass = box({0, 0, 100, 100}, Color::white(0.9, 0.3));
    glass->setBackdropBlur(BlurFilter{"gaussianBlur", 6});
    frosted->addSublayer(glass);
    frosted->addSublayer(box({20, 20, 30, 30}, red));
    backdrop->addSublayer(frosted);
    backdrop->addSublayer(box({60, 60, 20, 20}, Color::black(0.2)));
    root->addSublayer(backdrop);
    auto above = box({40, 40, 10, 10}, green.withAlpha(0.5));
    root->addSublayer(above);
    struct Case {
        const char* name;
        std::function<void()> change;
        std::uint64_t groupImages;
    };
    const Case cases[] = {
        {"faded in", [&] { backdrop->setOpacity(0.3); }, 2},
        {"faded on", [&] { backdrop->setOpacity(0.6); }, 0},
        {"a layer above part of it changed", [&] { above->setBackgroundColor(blue.withAlpha(0.5)); }, 0},
        {"opaque", [&] { backdrop->setOpacity(1); }, 0},
        {"a layer above part of it changed, opaque", [&] { above->setBackgroundColor(red.withAlpha(0.5)); }, 0},
        {"faded again", [&] { backdrop->setOpacity(0.5); }, 1},
        {"opaque again", [&] { backdrop->setOpacity(1); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const auto before = Compositor::counters();
        paint();
        const auto after = Compositor::counters();
        EXPECT_EQ(differingFromAfresh(canvas, *root), 0);
        EXPECT_EQ(after.groupImages - before.groupImages, c.groupImages);
        if (c.groupImages == 0) EXPECT_EQ(after.backdropBlurs, before.backdropBlurs);
    }
}

// A picture made by prepareRasters() with the tree as at rest is what the frames of a motion
// draw: the subtree fades and scales over a world that changes beneath it, and its glass keeps
// blurring the world at rest, with nothing drawn or blurred again. It stays kept through
// frames that do not show it; another preparation makes it again only when the subtree or
// what lies beneath it changed, and what an opaque layer over the whole canvas hides does
// not count. Back at rest, every frame is the tree drawn afresh.
TEST_F(CompositorTest, APreparedPictureServesAMotionAndIsMadeAgainOnlyWhenItOrItsWorldChanges) {
    auto screen = box({0, 0, 100, 100}, Color::clear());  // what lies beneath the window
    screen->setContents(opaqueNoise(100, 100));
    root->addSublayer(screen);
    auto backdrop = box({0, 0, 100, 100}, Color::sRGB(0.2, 0.5, 0.7));  // opaque at rest
    root->addSublayer(backdrop);
    auto panel = box({10, 10, 80, 80}, Color::clear());
    panel->setShouldRasterize(true);
    auto tile = box({10, 10, 30, 30}, red);
    panel->addSublayer(tile);
    auto glass = box({40, 40, 30, 30}, Color::white(1, 0.2));
    glass->setBackdropBlur(BlurFilter{"gaussianBlur", 3});
    panel->addSublayer(glass);
    root->addSublayer(panel);
    const Rect whole{0, 0, 100, 100};

    auto start = Compositor::counters();
    compositor.prepareRasters(*root, whole, now(), 1);
    EXPECT_EQ(Compositor::counters().rasterizations, start.rasterizations + 1);
    paint();
    EXPECT_EQ(differingFromAfresh(canvas, *root, 1), 0);
    const PremultipliedPixel glassAtRest = at(55, 55);

    // The motion: the backdrop fades away beneath the panel, which fades and grows.
    start = Compositor::counters();
    for (double progress : {0.05, 0.5, 0.0, 0.9}) {
        SCOPED_TRACE(progress);
        backdrop->setOpacity(progress);
        panel->setOpacity(progress);
        panel->setTransform(Transform3D::scale(1 + 0.1 * (1 - progress), 1 + 0.1 * (1 - progress)));
        paint();
    }
    EXPECT_EQ(Compositor::counters().rasterizations, start.rasterizations);
    EXPECT_EQ(Compositor::counters().backdropBlurs, start.backdropBlurs);
    backdrop->setOpacity(1);
    panel->setOpacity(1);
    panel->setTransform(Transform3D::identity());
    paint();
    EXPECT_EQ(Compositor::counters().rasterizations, start.rasterizations);
    EXPECT_EQ(at(55, 55), glassAtRest);
    EXPECT_EQ(differingFromAfresh(canvas, *root, 1), 0);

    struct Case {
        const char* name;
        std::function<void()> change;
        bool remade;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, false},
        {"a new screen beneath the opaque backdrop", [&] { screen->setContents(opaqueNoise(100, 60)); }, false},
        {"the backdrop changed", [&] { backdrop->setBackgroundColor(Color::sRGB(0.6, 0.3, 0.2)); }, true},
        {"a change inside", [&] { tile->setBackgroundColor(blue); }, true},
        {"a new screen beneath a clear backdrop",
         [&] {
             backdrop->setBackgroundColor(Color::clear());
             compositor.prepareRasters(*root, whole, now(), 1);
             screen->setContents(opaqueNoise(100, 100));
         },
         true},
        {"the picture given back", [&] { compositor.releaseKeptPictures(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const auto before = Compositor::counters();
        compositor.prepareRasters(*root, whole, now(), 1);
        EXPECT_EQ(Compositor::counters().rasterizations > before.rasterizations, c.remade);
        paint();
        EXPECT_EQ(differingFromAfresh(canvas, *root, 1), 0);
    }

    // A layer that stops asking is drawn live, and keeps its picture for the next motion while
    // nothing in it changes (a launcher at rest, then hidden): asked again, it draws from it.
    // A change inside while it is live gives the picture back; moved, its glass lies over
    // something else.
    const Case rests[] = {
        {"nothing changed at rest", [] {}, false},
        {"faded at rest", [&] { panel->setOpacity(0.8); }, false},
        {"moved at rest", [&] { panel->setPosition({45, 55}); }, true},
        {"a change inside at rest", [&] { tile->setBackgroundColor(green); }, true},
    };
    for (const Case& rest : rests) {
        SCOPED_TRACE(rest.name);
        compositor.prepareRasters(*root, whole, now(), 1);
        paint();
        panel->setShouldRasterize(false);
        paint();
        rest.change();
        paint();
        EXPECT_EQ(differingFromAfresh(canvas, *root, 1), 0);
        panel->setShouldRasterize(true);
        start = Compositor::counters();
        compositor.prepareRasters(*root, whole, now(), 1);
        paint();
        EXPECT_EQ(Compositor::counters().rasterizations > start.rasterizations, rest.remade);
        EXPECT_EQ(differingFromAfresh(canvas, *root, 1), 0);
    }
    // A picture a frame made, not a preparation, has no record of what lay beneath its glass:
    // one that stops asking gives it back at the next frame.
    compositor.releaseKeptPictures();
    paint();
    panel->setShouldRasterize(false);
    paint();
    panel->setShouldRasterize(true);
    start = Compositor::counters();
    paint();
    EXPECT_EQ(Compositor::counters().rasterizations, start.rasterizations + 1);
    EXPECT_EQ(differingFromAfresh(canvas, *root, 1), 0);
}

// A kept picture of a subtree beneath a clip that grows (a block's applications revealed by
// a panel's viewport as it opens), reaching a little off the canvas (the panel's last row
// below its edge): a motion that moves, scales and uncovers it draws it again only when a
// sublayer that lay wholly off the canvas comes into view, and every frame matches the tree
// drawn afresh.
TEST_F(CompositorTest, AKeptPictureBeneathAGrowingClipShowsWhatTheClipUncovers) {
    auto viewport = box({10, 10, 80, 20}, Color::clear());
    viewport->setMasksToBounds(true);
    root->addSublayer(viewport);
    auto grid = box({0, 0, 80, 80}, Color::clear());
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 3; ++i)
            grid->addSublayer(box({4.0 + i * 26, 62.0 - row * 24, 20, 16}, (row + i) % 2 ? green : red));
    viewport->addSublayer(grid);
    grid->setTransform(Transform3D::translation(0, 30));
    paint();  // the plan leaves the rows off the canvas out from now on
    grid->setShouldRasterize(true);
    std::uint64_t made = 0;
    for (const auto& [height, up] : {std::pair{20.0, 30.0}, {35.0, 20.0}, {50.0, 12.0}, {65.0, 5.0}, {80.0, 0.0}}) {
        SCOPED_TRACE(height);
        viewport->setFrame({10, 10, 80, height});
        grid->setTransform(Transform3D::translation(0, up + 80 - height));
        const auto before = Compositor::counters().rasterizations;
        paint();
        made += Compositor::counters().rasterizations - before;
        EXPECT_EQ(differingFromAfresh(canvas, *root, 1), 0);
    }
    EXPECT_LE(made, 2u);
}

// Glass in a picture made by prepareRasters() over glass beneath it (blocks over the
// launcher's backdrop): what lies beneath each block holds the backdrop's glass, which is
// blurred once for the picture, not once for every block above it. The picture at rest is
// what the tree drawn afresh without a picture shows.
TEST_F(CompositorTest, GlassBeneathEveryGlassOfAPreparedPictureIsBlurredOnceForIt) {
    auto screen = box({0, 0, 100, 100}, Color::clear());
    screen->setContents(opaqueNoise(100, 100));
    root->addSublayer(screen);
    auto backdrop = box({0, 0, 100, 100}, Color::clear());
    auto backdropGlass = box({0, 0, 100, 100}, Color::white(0.9, 0.3));
    backdropGlass->setBackdropBlur(BlurFilter{"gaussianBlur", 6});
    backdrop->addSublayer(backdropGlass);
    backdrop->addSublayer(box({0, 0, 100, 100}, Color::black(0.2)));
    root->addSublayer(backdrop);
    auto panel = box({0, 0, 100, 100}, Color::clear());
    for (double x : {5.0, 37.0, 69.0}) {
        auto block = box({x, 30, 26, 40}, Color::white(1, 0.2));
        block->setCornerRadius(5);
        block->setBackdropBlur(BlurFilter{"gaussianBlur", 4});
        block->addSublayer(box({4, 4, 10, 10}, red));
        panel->addSublayer(block);
    }
    root->addSublayer(panel);
    const Rect whole{0, 0, 100, 100};

    panel->setShouldRasterize(true);
    const auto before = Compositor::counters();
    compositor.prepareRasters(*root, whole, now(), 1);
    EXPECT_EQ(Compositor::counters().rasterizations, before.rasterizations + 1);
    EXPECT_EQ(Compositor::counters().backdropBlurs, before.backdropBlurs + 4) << "three blocks, the backdrop's glass once";
    paint();
    panel->setShouldRasterize(false);
    EXPECT_EQ(differingFromAfresh(canvas, *root, 1), 0);
}

using vintrel::testing::CountedLayer;

// A glass growing over a picture (an opened block's panel over the page it left) takes what
// lies beneath it from the picture the frame drew: no step of its growth paints the page's
// layers again or blurs the page's own glass again, and each frame is the tree drawn afresh.
// Beneath a glass a picture is only ever drawn, never made.
TEST_F(CompositorTest, AGlassGrowingOverAPictureTakesWhatLiesBeneathItFromThePicture) {
    auto screen = box({0, 0, 100, 100}, Color::clear());
    screen->setContents(opaqueNoise(100, 100));
    root->addSublayer(screen);
    auto page = box({0, 0, 100, 100}, Color::clear());
    auto block = box({8, 8, 30, 30}, Color::white(1, 0.2));
    block->setBackdropBlur(BlurFilter{"gaussianBlur", 4});
    const auto tilePaints = std::make_shared<int>(0);
    auto tile = CountedLayer::create(tilePaints);
    tile->setFrame({4, 4, 10, 10});
    tile->setBackgroundColor(red);
    block->addSublayer(tile);
    page->addSublayer(block);
    root->addSublayer(page);
    auto panel = box({45, 45, 10, 10}, Color::white(0.9, 0.3));
    panel->setBackdropBlur(BlurFilter{"gaussianBlur", 6});
    root->addSublayer(panel);

    page->setShouldRasterize(true);
    paint();
    ASSERT_GT(*tilePaints, 0);
    for (double grown : {10.0, 25.0, 40.0}) {
        SCOPED_TRACE(grown);
        const auto before = Compositor::counters();
        const int paintsBefore = *tilePaints;
        panel->setFrame({45 - grown, 45 - grown, 10 + 2 * grown, 10 + 2 * grown});
        paint();
        EXPECT_EQ(*tilePaints, paintsBefore) << "the page's layers painted again beneath the glass";
        EXPECT_EQ(Compositor::counters().rasterizations, before.rasterizations);
        EXPECT_EQ(Compositor::counters().backdropBlurs, before.backdropBlurs + 1) << "the panel's glass alone";
        EXPECT_EQ(differingFromAfresh(canvas, *root), 0);
    }
    // Nothing kept yet: painting beneath the glass paints the layers and leaves the picture to
    // the frame, which makes it once.
    page->setShouldRasterize(false);
    paint();
    page->setShouldRasterize(true);
    tile->setBackgroundColor(blue);
    const auto before = Compositor::counters();
    paint();
    EXPECT_EQ(Compositor::counters().rasterizations, before.rasterizations + 1);
    EXPECT_EQ(differingFromAfresh(canvas, *root), 0);
}

// A glass blurs what lies beneath it at a lower density the wider its blur: sharp edges and
// fine detail beneath it look as they would blurred at the screen's own density, within 4
// levels, for every width from one blurred at the screen's density to one at an eighth of it.
TEST(CompositorBlurDensityTest, AGlassBlurredAtALowerDensityLooksAsAtTheScreensOwn) {
    const Rect whole{0, 0, 160, 120};
    const double scale = 2;
    for (double radius : {2.5, 3.5, 5.0, 6.5, 7.9, 12.0}) {
        SCOPED_TRACE(radius);
        auto root = box(whole, Color::clear());
        auto picture = box(whole, Color::clear());
        picture->setContents(opaqueNoise(160, 120));
        root->addSublayer(picture);
        for (int i = 0; i < 6; ++i) root->addSublayer(box({37.5 + 13 * i, 30.25 + 7 * i, 9, 41}, i % 2 ? blue : Color::white()));
        auto glass = box({40, 30, 80, 60}, Color::clear());
        glass->setBackdropBlur(BlurFilter{"gaussianBlur", radius});
        root->addSublayer(glass);

        BitmapContext target(int(whole.width() * scale), int(whole.height() * scale), scale);
        Compositor().paint(*root, target.painter(), whole, 0);
        BitmapContext beneath(target.pixelWidth(), target.pixelHeight(), scale);
        Compositor::renderTreeBeneath(*root, *glass, beneath.painter());
        BitmapContext reference(target.pixelWidth(), target.pixelHeight(), scale);
        reference.painter().drawImage(gaussianBlur(beneath.makeImage(), radius * scale), whole);
        int largest = 0;
        for (int y = 60; y < 180; ++y)
            for (int x = 80; x < 240; ++x) {
                const auto a = target.pixel(x, y), b = reference.pixel(x, y);
                largest = std::max({largest, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        EXPECT_LE(largest, 4);
    }
}

// A clear root over an opaque picture of noise filling `whole`, for glass to blur.
std::shared_ptr<Layer> overNoise(const Rect& whole) {
    auto root = box(whole, Color::clear());
    auto picture = box(whole, Color::clear());
    picture->setContents(opaqueNoise(int(whole.width()), int(whole.height())));
    root->addSublayer(picture);
    return root;
}

// A glass's tint is laid with its blur, as one picture: it looks as the blur laid with the tint
// filled over it, within 2 levels, but for pixels its shape covers in part, in the first frame
// (the shape clipped) and in later ones (cut by its kept coverage); square and rounded, at full
// opacity and fading, alone and under a rounded clip (an opened block's panel). The reference
// is the glass without its tint and a layer of that tint over it, drawn afresh.
TEST(CompositorGlassTintTest, AGlassTintLaidWithItsBlurLooksAsATintFilledOverTheBlur) {
    const Rect whole{0, 0, 160, 120};
    const double scale = 2;
    const Color tint = Color::sRGB(0.9, 0.95, 1, 0.35);
    struct Case {
        const char* name;
        double cornerRadius;
        double opacity;
        bool roundedHolder;
    };
    for (const Case& c : {Case{"square", 0, 1, false}, Case{"square, fading", 0, 0.45, false},
                          Case{"rounded", 14, 1, false}, Case{"rounded, fading", 14, 0.45, false},
                          Case{"square under a rounded clip", 0, 1, true}}) {
        SCOPED_TRACE(c.name);
        // The glass, its tint its own or a layer over it.
        const auto tree = [&](bool tintOwn) {
            auto root = overNoise(whole);
            auto holder = box({30.5, 20.5, 100, 80}, Color::clear());
            holder->setCornerRadius(c.roundedHolder ? 18 : 0);
            holder->setMasksToBounds(c.roundedHolder);
            root->addSublayer(holder);
            for (bool glass : {true, false}) {
                if (!glass && tintOwn) break;
                auto layer = box({0, 0, 100, 80}, glass && !tintOwn ? Color::clear() : tint);
                if (glass) layer->setBackdropBlur(BlurFilter{"gaussianBlur", 6});
                layer->setCornerRadius(c.cornerRadius);
                layer->setOpacity(c.opacity);
                holder->addSublayer(layer);
            }
            return root;
        };
        auto root = tree(true);
        BitmapContext reference(int(whole.width() * scale), int(whole.height() * scale), scale);
        Compositor::renderTree(*tree(false), reference.painter());
        BitmapContext target(reference.pixelWidth(), reference.pixelHeight(), scale);
        Compositor compositor;
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            compositor.invalidate();
            compositor.paint(*root, target.painter(), whole, 0);
            const auto [apart, largest] = apartFrom(target, reference, 2);
            // The shape's rim: a pixel wide around its 200 × 160 pixels.
            EXPECT_LE(apart, 2 * (200 + 160)) << "largest difference " << largest;
        }
    }
}

// A plain fill painted right over a glass, in the very shape its blur is laid in (an opened
// block's panel: the glass under the panel's rounded clip, its lighter tint a sibling of the
// clip), is laid with the blur: within 2 levels of the fill drawn over the blur, but for the
// shape's rim. A fill of another shape, one with a layer painted between, and one over a
// fading glass are filled as before. The reference fills with a kind of layer never laid so.
TEST(CompositorGlassTintTest, APlainFillOverAGlassInItsShapeIsLaidWithItsBlur) {
    const Rect whole{0, 0, 160, 120};
    const Rect panel{30.5, 20.5, 100, 80};
    const double scale = 2;
    const Color glassTint = Color::white(0.9, 0.3), fillTint = Color::white(0.832, 0.416);
    struct Case {
        const char* name;
        Rect fill;
        double fillRadius;
        bool between;
        double glassOpacity;
        bool laid;
    } cases[] = {
        {"the panel's shape", panel, 18, false, 1, true},
        {"rounder corners", panel, 24, false, 1, false},
        {"smaller", panel.insetBy(4, 4), 18, false, 1, false},
        {"a layer painted between", panel, 18, true, 1, false},
        {"the glass fading", panel, 18, false, 0.45, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tree = [&](bool plainFill) {
            auto root = overNoise(whole);
            auto clip = box(panel, Color::clear());
            clip->setCornerRadius(18);
            clip->setMasksToBounds(true);
            clip->setOpacity(c.glassOpacity);
            root->addSublayer(clip);
            auto glass = box({0, 0, panel.width(), panel.height()}, glassTint);
            glass->setBackdropBlur(BlurFilter{"gaussianBlur", 6});
            clip->addSublayer(glass);
            clip->addSublayer(box({0, 0, panel.width(), panel.height()}, Color::clear()));
            if (c.between) root->addSublayer(box({60, 50, 10, 10}, Color::sRGB(0.2, 0.5, 0.9)));
            std::shared_ptr<Layer> fill = plainFill ? Layer::create() : ShapeLayer::create();
            fill->setFrame(c.fill);
            fill->setBackgroundColor(fillTint);
            fill->setCornerRadius(c.fillRadius);
            root->addSublayer(fill);
            return root;
        };
        BitmapContext reference(int(whole.width() * scale), int(whole.height() * scale), scale);
        Compositor::renderTree(*tree(false), reference.painter());
        auto root = tree(true);
        BitmapContext target(reference.pixelWidth(), reference.pixelHeight(), scale);
        Compositor compositor;
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            const auto before = Compositor::counters().fillsLaidWithBlur;
            compositor.invalidate();
            compositor.paint(*root, target.painter(), whole, 0);
            EXPECT_EQ(Compositor::counters().fillsLaidWithBlur > before, c.laid);
            const auto [apart, largest] = apartFrom(target, reference, 2);
            // The shape's rim: a pixel wide around its 200 × 160 pixels.
            EXPECT_LE(apart, c.laid ? 2 * (200 + 160) : 0) << "largest difference " << largest;
        }
    }
}

// The frame after a motion, when the prepared picture gives way to the live subtree: the glass
// in it blurred what lies beneath it on the canvas when the picture was made at rest, and
// keeps that blur for the live frame while what lies beneath it within its reach is the same
// then; anything changed there meanwhile is blurred anew. The live frame is the tree drawn
// afresh either way.
TEST_F(CompositorTest, GlassOfAPictureTurningLiveBlursAnewOnlyWhatChangedBeneathIt) {
    auto screen = box({0, 0, 100, 100}, Color::clear());
    root->addSublayer(screen);
    auto backdrop = box({0, 0, 100, 100}, Color::clear());
    auto frosted = box({0, 0, 100, 100}, Color::white(0.9, 0.3));
    frosted->setBackdropBlur(BlurFilter{"gaussianBlur", 6});
    backdrop->addSublayer(frosted);
    root->addSublayer(backdrop);
    const GlassPage scene;
    const auto& [panel, under, far, blocks] = scene;
    root->addSublayer(panel);
    const Rect whole{0, 0, 100, 100};

    // Each made while the picture moves, scaled; `blurs` counts those the live frame makes anew.
    // A new screen lies beneath the backdrop's glass too, which lies beneath every block (and
    // is blurred again while the picture moves over it).
    for (const GlassPage::Change& c : scene.changes(screen)) {
        SCOPED_TRACE(c.name);
        screen->setContents(opaqueNoise(100, 100));
        panel->setShouldRasterize(true);
        compositor.prepareRasters(*root, whole, now(), 1);
        for (double progress : {0.3, 0.8}) {
            backdrop->setOpacity(progress);
            panel->setOpacity(progress);
            panel->setTransform(Transform3D::scale(0.9 + 0.1 * progress, 0.9 + 0.1 * progress));
            paint();
            if (progress < 0.5) c.make();
        }
        backdrop->setOpacity(1);
        panel->setOpacity(1);
        panel->setTransform(Transform3D::identity());
        paint();
        panel->setShouldRasterize(false);
        const auto before = Compositor::counters();
        paint();
        EXPECT_EQ(Compositor::counters().backdropBlurs - before.backdropBlurs, c.blurs);
        EXPECT_EQ(differingFromAfresh(canvas, *root, 1), 0);
    }
}

// A page turning into one picture where it stands (beneath an opening block, by the frame that
// draws it; or for a show's motion, made ahead of the frames): the glass in it takes the blur
// it was drawn live with while nothing beneath it within its reach changed since that blur was
// made; anything changed there, in the frame that makes the picture too, is blurred anew. The
// picture is the tree drawn afresh either way.
TEST_F(CompositorTest, APageTurningIntoAPictureKeepsTheBlursItsGlassWasDrawnWith) {
    auto screen = box({0, 0, 100, 100}, Color::clear());
    root->addSublayer(screen);
    const GlassPage scene;
    const auto& [page, under, far, blocks] = scene;
    root->addSublayer(page);

    // Each made just before the picture is; `blurs` counts those made anew for it.
    for (const bool ahead : {false, true}) {
        for (const GlassPage::Change& c : scene.changes(screen)) {
            SCOPED_TRACE(std::string(c.name) + (ahead ? ", made ahead of the frames" : ", made by the frame"));
            screen->setContents(opaqueNoise(100, 100));
            page->setShouldRasterize(false);
            paint();
            // A frame that changes nothing within reach of the glass: the blurs held through it.
            far->setBackgroundColor(red);
            paint();
            c.make();
            page->setShouldRasterize(true);
            const auto before = Compositor::counters();
            if (ahead) compositor.prepareRasters(*root, {0, 0, 100, 100}, now(), 1);
            paint();
            EXPECT_EQ(Compositor::counters().rasterizations, before.rasterizations + 1);
            EXPECT_EQ(Compositor::counters().backdropBlurs - before.backdropBlurs, c.blurs);
            EXPECT_EQ(differingFromAfresh(canvas, *root), 0);
            blocks[1]->setPosition({80, 70});
            far->setBackgroundColor(green);
            under->setBackgroundColor(red);
        }
    }
}

// A picture drawn larger than its pixels while it fades is resampled once to the size it is
// drawn at and drawn from that copy; faded out between two motions it keeps the copy, while
// a picture drawn at a new size keeps only that one. A layer made anew for the same picture
// (a view rebuilt) takes the copy its predecessor drew from.
TEST_F(CompositorTest, APictureFadedOutBetweenMotionsKeepsItsCopyAtTheSizeItIsDrawn) {
    const Image noise = opaqueNoise(25, 25);
    auto picture = box({0, 0, 100, 100}, Color::clear());
    picture->setContents(noise);
    root->addSublayer(picture);
    struct Case {
        const char* name;
        double opacity;
        double side;
        bool madeAnew;
        bool resamples;
    };
    const Case cases[] = {
        {"faded in", 0.5, 100, false, true},       {"fading on", 0.7, 100, false, false},
        {"faded out", 0, 100, false, false},       {"faded in again", 0.4, 100, false, false},
        {"drawn smaller", 0.4, 80, false, true},   {"back at the first size", 0.4, 100, false, true},
        {"made anew", 0.6, 100, true, false},      {"made anew at a new size", 0.6, 90, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.madeAnew) {
            auto successor = box({0, 0, 100, 100}, Color::clear());
            successor->setContents(noise);
            root->replaceSublayer(picture, successor);
            picture = successor;
        }
        picture->setOpacity(c.opacity);
        picture->setFrame({0, 0, c.side, c.side});
        const auto before = Compositor::counters();
        paint();
        EXPECT_EQ(Compositor::counters().resamplings > before.resamplings, c.resamples);
        EXPECT_EQ(differingFromAfresh(canvas, *root, 1), 0);
    }
}

// A glass growing over a still page and shrinking back, with a dimmer around it that changes
// every frame (a block opening and closing): what lies beneath it is cut from a kept picture
// of the page, with only the dimmer painted over the cut. Every frame has the bytes of the
// frame whose glass painted all of that afresh, over each kind of content a page holds
// (pictures drawn scaled, text, rounded and translucent fills, a faded group, a glass), at both
// densities, with the page drawn live or as one picture (a page beneath an opened block). A
// change on the page makes the picture again, with the same bytes: drawn as one picture, the
// page is never gone into for the layers after the change, which the picture holds. A layer
// of the page sliding by an animation, which changes nothing in the page's model, shows where
// it is at each frame. The picture is made once for the motion while the page holds still.
class CompositorBeneathTest : public testing::ManualTimeTest {
protected:
    // A dimmer over all of `whole` and, over it, a rounded glass blurring by 20: a block's panel
    // and what darkens around it, placed by grow().
    struct DimmedGlass {
        std::shared_ptr<ShapeLayer> dimmer = ShapeLayer::create();
        std::shared_ptr<Layer> glass = box({}, Color::white(1, 0.3));
        Rect whole;

        DimmedGlass(Layer& root, const Rect& canvas) : whole(canvas) {
            dimmer->setFrame(whole);
            dimmer->setFillRule(FillRule::evenOdd);
            dimmer->setFillColor(Color::black());
            root.addSublayer(dimmer);
            glass->setCornerRadius(14);
            glass->setBackdropBlur(BlurFilter{"gaussianBlur", 20});
            root.addSublayer(glass);
        }
        // The panel at `p` of its growth, the dimmer darker around it as it grows.
        void grow(double p) const {
            const Rect panel{60 - 40 * p, 50 - 30 * p, 70 + 90 * p, 50 + 70 * p};
            glass->setFrame(panel);
            Path hole = Path::rect(whole);
            hole.addPath(Path::roundedRect(panel, 14));
            dimmer->setPath(hole);
            dimmer->setOpacity(0.3 * p);
        }
    };
};

TEST_F(CompositorBeneathTest, AGrowingGlassCutsWhatLiesBeneathFromAKeptPictureWithTheBytesOfAFreshPaint) {
    for (const auto& [scale, pictured] : {std::pair{1.0, false}, {2.0, false}, {1.0, true}, {2.0, true}}) {
        SCOPED_TRACE(std::to_string(scale) + (pictured ? ", the page as one picture" : ", the page live"));
        const Rect whole{0, 0, 240, 160};
        BitmapContext target(int(whole.width() * scale), int(whole.height() * scale), scale);
        BitmapContext painted(target.pixelWidth(), target.pixelHeight(), scale);  // all of it afresh
        Compositor compositor, afresh;
        auto root = box(whole, Color::clear());
        auto page = box(whole, Color::clear());
        auto wallpaper = box(whole, Color::clear());
        wallpaper->setContents(opaqueNoise(61, 43));
        auto picture = box({17.3, 21.7, 70, 55}, Color::clear());
        picture->setContents(opaqueNoise(37, 29));
        auto caption = TextLayer::create();
        caption->setFrame({100.4, 30.2, 90, 18});
        caption->setString("Utilities");
        auto tile = box({120.6, 60.3, 50, 44}, Color::white(0.9, 0.45));
        tile->setCornerRadius(11);
        auto faded = box({30.5, 95.5, 60, 40}, Color::clear());
        auto sliding = box({0, 0, 40, 30}, red);
        faded->addSublayer(sliding);
        faded->addSublayer(box({20, 10, 40, 30}, blue));
        faded->setOpacity(0.6);
        auto block = box({180.2, 100.7, 45, 45}, Color::white(1, 0.25));
        block->setCornerRadius(9);
        block->setBackdropBlur(BlurFilter{"gaussianBlur", 3});
        // The next page, off the canvas: the page's picture holds only what shows.
        auto next = box({whole.width() * 2, 0, whole.width(), whole.height()}, blue);
        page->setSublayers({wallpaper, picture, caption, tile, faded, block, next});
        page->setShouldRasterize(pictured);
        page->setRasterizationScale(scale);
        root->addSublayer(page);
        const DimmedGlass panel(*root, whole);

        std::uint64_t cuts = 0, madeBeforeAChange = 0, madeAfter = 0;
        // The glass grows, then shrinks back (a block opening, then closing).
        for (int step = 0; step < 12; ++step) {
            SCOPED_TRACE(step);
            const int frame = step < 6 ? step : 11 - step;
            panel.grow(0.1 + 0.15 * frame);
            if (step == 4 || step == 8) picture->setPosition({picture->position().x + 3.3, picture->position().y});
            if (step == 6) {
                auto slide = BasicAnimation::create("position");
                slide->setFromValue(Point{20, 15});
                slide->setToValue(Point{50, 25});
                slide->setDuration(1);
                sliding->addAnimation(slide, "slide");
            }
            const bool slides = step >= 6;
            if (slides) advance(0.1);
            const auto before = Compositor::counters();
            compositor.paint(*root, target.painter(), whole, now());
            cuts += Compositor::counters().backdropCuts - before.backdropCuts;
            const std::uint64_t made = Compositor::counters().beneathPictures - before.beneathPictures;
            (step < 4 ? madeBeforeAChange : madeAfter) += made;
            Compositor::setKeepsPicturesBeneathGlass(false);
            afresh.paint(*root, painted.painter(), whole, now());
            Compositor::setKeepsPicturesBeneathGlass(true);
            int differing = 0;
            for (int y = 0; y < target.pixelHeight(); ++y)
                for (int x = 0; x < target.pixelWidth(); ++x) differing += target.pixel(x, y) != painted.pixel(x, y);
            EXPECT_EQ(differing, 0);
            // Painted afresh from the model, which the slide leaves where it was.
            if (!slides) EXPECT_EQ(differingFromAfresh(target, *root, 1), 0);
        }
        sliding->removeAnimation("slide");
        // The first frame has nothing to keep, and the page moved twice.
        EXPECT_GE(cuts, 3u);
        // Made once while the page holds still, however the glass grows and the dimmer fades;
        // at most once more for each change on the page.
        EXPECT_EQ(madeBeforeAChange, 1u);
        EXPECT_LE(madeAfter, 2u);
    }
}

// A glass growing in a flight holds still for a frame now and then, while something over it
// changes (its blur is drawn as kept then): the picture of what lies beneath it is kept through
// that frame, and the next step of its growth cuts from it rather than painting the page again.
TEST_F(CompositorBeneathTest, AGlassHoldingStillForAFrameKeepsThePictureOfWhatLiesBeneathIt) {
    const Rect whole{0, 0, 240, 160};
    BitmapContext target(480, 320, 2);
    Compositor compositor;
    auto root = box(whole, Color::clear());
    auto page = box(whole, Color::clear());
    page->setContents(opaqueNoise(61, 43));
    page->addSublayer(box({20.5, 30.25, 40, 30}, blue));
    root->addSublayer(page);
    const DimmedGlass panel(*root, whole);
    auto badge = box({90, 70, 12, 12}, red);
    root->addSublayer(badge);

    std::uint64_t made = 0, cuts = 0;
    double p = 0.1;
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        if (step == 2) {
            badge->setPosition({badge->position().x + 7, badge->position().y});
        } else {
            p += 0.15;
            panel.grow(p);
        }
        const auto before = Compositor::counters();
        compositor.paint(*root, target.painter(), whole, now());
        made += Compositor::counters().beneathPictures - before.beneathPictures;
        cuts += Compositor::counters().backdropCuts - before.backdropCuts;
        EXPECT_EQ(differingFromAfresh(target, *root, 1), 0);
    }
    // The first frame has nothing to keep; every later step of the growth cuts.
    EXPECT_EQ(made, 1u);
    EXPECT_EQ(cuts, 4u);
}

// A small glass fading in over a large rounded one (a block's settings button on its opened
// panel), with a canvas-wide picture and a canvas-wide fill faded as a group beneath: whenever
// something beneath it changes, the small glass paints what lies beneath it again, for its own
// reach alone. Every frame has the bytes of a fresh compositor's whole paint of it (made twice,
// so that it keeps the same shapes), at both densities. Those frames make no canvas-wide image
// of the faded fill, which the small glass paints at its group's opacity, for its few pixels;
// and while only what lies beneath the small glass changes, the large glass's blur is cut to
// its shape only where the small glass and the damage reach, not over all of it.
class CompositorSmallGlassTest : public testing::ManualTimeTest {};

TEST_F(CompositorSmallGlassTest, ASmallGlassOverALargeOnePaintsBeneathItForItsOwnReachWithTheBytesOfAFreshPaint) {
    struct Motion {
        const char* name;
        bool fadesTheFill;  // else a small layer moves beneath the small glass
    };
    const Motion motions[] = {{"a layer moving beneath the small glass", false},
                              {"the faded fill fading back and forth", true}};
    for (const Motion& motion : motions)
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(motion.name);
            SCOPED_TRACE(scale);
            const Rect whole{0, 0, 300, 220};
            BitmapContext target(int(whole.width() * scale), int(whole.height() * scale), scale);
            auto root = box(whole, Color::clear());
            auto wallpaper = box(whole, Color::clear());
            wallpaper->setContents(opaqueNoise(71, 53));
            auto shade = box(whole, Color::clear());
            shade->addSublayer(box(whole, Color::black(0.4)));
            shade->addSublayer(box({12.5, 14.5, 60, 40}, red));
            shade->setOpacity(0.5);
            auto panel = box({30.5, 20.25, 240, 180}, Color::white(1, 0.2));
            panel->setCornerRadius(18);
            panel->setBackdropBlur(BlurFilter{"gaussianBlur", 20});
            auto marker = box({196, 150, 7, 7}, blue);
            auto button = box({190.3, 140.6, 30, 30}, Color::white(1, 0.08));
            button->setCornerRadius(8);
            button->setMasksToBounds(true);
            button->setBorderWidth(0.5);
            button->setBorderColor(Color::white(1, 0.3));
            button->setBackdropBlur(BlurFilter{"gaussianBlur", 6});
            button->addSublayer(box({9, 9, 12, 12}, green));
            auto fading = box(whole, Color::clear());
            fading->addSublayer(button);
            root->setSublayers({wallpaper, shade, panel, marker, fading});
            // Painted whole twice: a shape seen a second time at its phase is kept.
            const auto paintWhole = [&](Compositor& compositor, BitmapContext& into) {
                for (int i = 0; i < 2; ++i) {
                    compositor.invalidate();
                    compositor.paint(*root, into.painter(), whole, now());
                }
            };
            Compositor compositor;
            paintWhole(compositor, target);

            const double panelPixels = 242 * 182 * scale * scale, canvasPixels = 300 * 220 * scale * scale;
            for (int frame = 0; frame < 5; ++frame) {
                SCOPED_TRACE(frame);
                if (motion.fadesTheFill) shade->setOpacity(frame % 2 ? 0.5 : 0.45);
                else marker->setPosition({marker->position().x + 1.7, marker->position().y - 0.6});
                fading->setOpacity(0.3 + 0.12 * frame);
                const auto before = Compositor::counters();
                compositor.paint(*root, target.painter(), whole, now());
                const auto spent = Compositor::counters();
                EXPECT_GE(spent.backdropBlurs - before.backdropBlurs, 1u) << "the small glass blurs again";
                // The large glass, blurring at a quarter of the density, may keep the fill's
                // image at its own opacity: a sixteenth of the canvas's pixels.
                EXPECT_LT(double(spent.fillImagePixels - before.fillImagePixels), canvasPixels / 4);
                if (!motion.fadesTheFill) {
                    EXPECT_GT(spent.glassCutPixels - before.glassCutPixels, 0u);
                    EXPECT_LT(double(spent.glassCutPixels - before.glassCutPixels), panelPixels / 2);
                }

                BitmapContext fresh(target.pixelWidth(), target.pixelHeight(), scale);
                Compositor afresh;
                paintWhole(afresh, fresh);
                int differing = 0;
                for (int y = 0; y < target.pixelHeight(); ++y)
                    for (int x = 0; x < target.pixelWidth(); ++x) differing += target.pixel(x, y) != fresh.pixel(x, y);
                EXPECT_EQ(differing, 0);
            }
        }
}

// A picture's copy at its drawn size stays while the picture is anywhere in the tree, however
// deep, and goes with it when a layer above it leaves the tree: put back, it is resampled.
TEST_F(CompositorTest, APicturesCopyGoesWhenALayerAboveItLeavesTheTree) {
    auto outer = box({0, 0, 100, 100}, Color::clear());
    auto inner = box({0, 0, 100, 100}, Color::clear());
    auto picture = box({0, 0, 100, 100}, Color::clear());
    picture->setContents(opaqueNoise(25, 25));
    picture->setOpacity(0.5);
    inner->addSublayer(picture);
    outer->addSublayer(inner);
    root->addSublayer(outer);
    struct Case {
        const char* name;
        bool shown;     // the picture's opacity above none
        bool attached;  // `outer` in the tree
        bool resamples;
    };
    const Case cases[] = {
        {"drawn", true, true, true},           {"hidden in the tree", false, true, false},
        {"shown again", true, true, false},    {"its holder taken out", true, false, false},
        {"its holder put back", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picture->setOpacity(c.shown ? 0.5 : 0);
        if (c.attached && !outer->superlayer()) root->addSublayer(outer);
        if (!c.attached) outer->removeFromSuperlayer();
        const auto before = Compositor::counters();
        paint();
        EXPECT_EQ(Compositor::counters().resamplings > before.resamplings, c.resamples);
        EXPECT_EQ(differingFromAfresh(canvas, *root, 1), 0);
    }
}

// Pictures drawn smaller at a new size every frame (the icons and captions of a block's flight)
// are each resampled once a frame, made side by side before the frame draws them, and the
// frame is the tree drawn afresh; one holding still beside them is not resampled again.
TEST_F(CompositorTest, PicturesScalingEveryFrameAreResampledOnceAFrameAsDrawnAfresh) {
    std::vector<std::shared_ptr<Layer>> scaling;
    for (int i = 0; i < 5; ++i) {
        auto layer = Layer::create();
        layer->setContents(opaqueNoise(41 + i, 37));
        layer->setFrame({2.0 + 19 * i, 10, 17, 15});
        root->addSublayer(layer);
        scaling.push_back(layer);
    }
    auto still = Layer::create();
    still->setContents(opaqueNoise(40, 40));
    still->setFrame({10, 60, 30, 30});
    root->addSublayer(still);
    paint();
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        for (const auto& layer : scaling) layer->setBounds({0, 0, 17.0 - step, 15.0 - step});
        const auto before = Compositor::counters();
        paint();
        EXPECT_EQ(Compositor::counters().resamplings, before.resamplings + scaling.size());
        EXPECT_EQ(differingFromAfresh(canvas, *root), 0);
    }
}

// A picture of about the screen's size enlarged while it fades in over another (the window
// blur's upper level over its lower one) is not resampled on the drawing thread: each frame
// is laid over in place, with the bytes of the two enlarged copies drawn the usual way.
TEST_F(CompositorTest, AScreenSizedPictureFadingInIsDrawnWithoutResamplingAndAsItsCopyWouldBe) {
    const Rect screen{0, 0, 1200, 1000};
    BitmapContext target(1200, 1000, 1);
    auto window = box(screen, Color::clear());
    auto picture = [&](const Image& image) {
        auto layer = Layer::create();
        layer->setFrame(screen);
        layer->setContents(image);
        window->addSublayer(layer);
        return layer;
    };
    const Image lowerImage = opaqueNoise(150, 125), upperImage = opaqueNoise(75, 62);
    picture(lowerImage);
    auto upper = picture(upperImage);
    const Image lowerCopy = lowerImage.resized(1200, 1000), upperCopy = upperImage.resized(1200, 1000);
    for (double opacity : {0.3, 0.55, 0.8}) {
        SCOPED_TRACE(opacity);
        upper->setOpacity(opacity);
        const auto before = Compositor::counters();
        compositor.paint(*window, target.painter(), screen, now());
        EXPECT_EQ(Compositor::counters().resamplings, before.resamplings);
        BitmapContext expected(1200, 1000, 1);
        expected.painter().drawImage(lowerCopy, screen);
        expected.painter().setAlpha(opacity);
        expected.painter().drawImage(upperCopy, screen);
        int differing = 0;
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1200; ++x) differing += target.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(CompositorTest, AnAnimationDamagesOnlyTheLayerThatRunsIt) {
    // A window-like tree: a painted root, a page, one tile fading in it.
    root->setBackgroundColor(Color::white(0.9));
    auto page = box({0, 0, 100, 100}, Color::clear());
    auto tile = box({10, 20, 16, 22}, red);
    page->addSublayer(tile);
    root->addSublayer(page);
    paint();
    struct Case {
        const char* name;
        bool keptAfterFinishing;
    };
    for (const Case& c : {Case{"removed when done", false}, Case{"kept when done", true}}) {
        SCOPED_TRACE(c.name);
        auto fade = BasicAnimation::create("opacity");
        fade->setFromValue(0.0);
        fade->setToValue(1.0);
        fade->setDuration(1);
        fade->setRemovedOnCompletion(!c.keptAfterFinishing);
        if (c.keptAfterFinishing) fade->setFillMode(FillMode::forwards);
        tile->addAnimation(fade, "fade");
        paint();
        for (double t : {0.25, 0.5, 0.75}) {
            clock_->advance(0.25);
            EXPECT_EQ(paint(), (Rect{10, 20, 16, 22})) << "at " << t;
        }
        advance(0.5);
        paint();
        EXPECT_TRUE(paint().isNull()) << "a finished animation changes nothing any more";
        advance(0.25);
        EXPECT_TRUE(paint().isNull());
        tile->removeAllAnimations();
        paint();
    }
}

// Every frame painted from the last one shows what drawing the whole tree afresh shows:
// pages turning in and out of the canvas, a picture behind them (enlarged in place at
// first, then copied from its enlargement once made, then half transparent), a fading
// tile, a page that changes while off screen, a shadow, a glass.
TEST_F(CompositorTest, FramesPaintedFromTheLastOneMatchTheTreeDrawnAfresh) {
    auto picture = box({0, 0, 100, 100}, Color::clear());
    picture->setContents(opaqueNoise(37, 23));
    root->addSublayer(picture);
    auto strip = box({0, 0, 300, 100}, Color::clear());
    root->addSublayer(strip);
    std::vector<std::shared_ptr<Layer>> tiles;
    for (int page = 0; page < 3; ++page) {
        auto holder = box({page * 100.0, 0, 100, 100}, Color::clear());
        strip->addSublayer(holder);
        for (int i = 0; i < 4; ++i) {
            auto tile = box({10.0 + i * 22, 30, 16, 22}, page == 1 ? green : red);
            tile->setCornerRadius(4);
            if (i == 0) {
                tile->setShadowOpacity(0.5);
                tile->setShadowRadius(4);
            }
            holder->addSublayer(tile);
            tiles.push_back(tile);
        }
    }
    auto glass = box({20, 70, 60, 20}, Color::white(1, 0.2));
    glass->setBackdropBlur(BlurFilter{"gaussianBlur", 3});
    root->addSublayer(glass);
    auto fade = BasicAnimation::create("opacity");
    fade->setFromValue(0.1);
    fade->setToValue(1.0);
    fade->setDuration(1);
    tiles[1]->addAnimation(fade, "fade");

    const std::vector<std::function<void()>> steps{
        [] {},
        [&] { strip->setTransform(Transform3D::translation(-40, 0)); },
        [&] { strip->setTransform(Transform3D::translation(-100, 0)); },
        [&] { tiles[9]->setBackgroundColor(blue); },  // on the page off screen
        [&] { strip->setTransform(Transform3D::translation(-200, 0)); },
        [&] { tiles[5]->setHidden(true); },
        [&] { strip->setTransform(Transform3D::translation(-100, 0)); },
        [&] { picture->setOpacity(0.5); },  // by now from its copy, or still in place: alike
        [&] { strip->setTransform(Transform3D::translation(-60, 0)); },
        [] {},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        clock_->advance(0.1);
        paint();
        EXPECT_EQ(differingFromAfresh(canvas, *root), 0);
    }
    advance(1);
    paint();
    EXPECT_TRUE(paint().isNull()) << "the fade is over, nothing changes";
}

// Damage far apart is painted as separate areas, and only they are touched; painted so, with
// an opaque picture beneath and a glass bar that meets several areas, every frame still
// matches the tree drawn afresh.
class CompositorAreasTest : public testing::ManualTimeTest {
protected:
    const Rect extent{0, 0, 600, 400};
    BitmapContext canvas{600, 400, 1};
    Compositor compositor;
    std::shared_ptr<Layer> root = box(extent, Color::clear());

    // Paints the next frame; the areas it painted.
    std::vector<Rect> paint() {
        compositor.prepare(*root, extent, now(), 1);
        const auto areas = compositor.preparedAreas();
        compositor.paintPrepared(canvas.painter());
        return areas;
    }
    int differingFromAfresh(int tolerance = 0) const { return testing::differingFromAfresh(canvas, *root, tolerance); }

    // An opaque picture over the whole canvas, beneath everything the test adds to `parent`.
    void addStillPicture(Layer& parent) {
        auto picture = box(extent, Color::clear());
        picture->setContents(solid(60, 40, Color::sRGB(0.2, 0.4, 0.6)));
        parent.addSublayer(picture);
    }
    // What the glass tests change: the still picture, a red box on it, and a glass (white at
    // `tint`, blurring by `radius`) whose blur reaches the box when placed over it. The glass is
    // made but left for the test to place.
    struct GlassScene {
        std::shared_ptr<Layer> beneath;
        std::shared_ptr<Layer> glass;
    };
    GlassScene glassOverABox(const Rect& glassFrame, double tint, double radius) {
        addStillPicture(*root);
        auto beneath = box({100, 250, 80, 40}, red);
        root->addSublayer(beneath);
        auto glass = box(glassFrame, Color::white(1, tint));
        glass->setBackdropBlur(BlurFilter{"gaussianBlur", radius});
        return {beneath, glass};
    }
};

TEST_F(CompositorAreasTest, SeparateDamageIsPaintedAsSeparateAreasThatMatchTheTreeDrawnAfresh) {
    addStillPicture(*root);
    auto strip = box({0, 0, 1200, 400}, Color::clear());
    root->addSublayer(strip);
    std::vector<std::shared_ptr<Layer>> tiles;
    for (int i = 0; i < 8; ++i) {
        auto tile = box({40.0 + (i % 4) * 150, 40.0 + (i / 4) * 200, 50, 60}, i % 2 ? green : red);
        tile->setCornerRadius(8);
        strip->addSublayer(tile);
        tiles.push_back(tile);
    }
    auto glass = box({20, 320, 560, 40}, Color::white(1, 0.2));
    glass->setBackdropBlur(BlurFilter{"gaussianBlur", 4});
    root->addSublayer(glass);
    EXPECT_EQ(paint(), std::vector<Rect>{extent});

    // Two tiles far apart change: two areas, and a pixel between them is left alone.
    canvas.painter().fill(Path::rect({290, 190, 2, 2}), blue);
    tiles[0]->setBackgroundColor(blue);
    tiles[7]->setBackgroundColor(blue);
    auto areas = paint();
    std::sort(areas.begin(), areas.end(), [](const Rect& a, const Rect& b) { return a.minX() < b.minX(); });
    EXPECT_EQ(areas, (std::vector<Rect>{{40, 40, 50, 60}, {490, 240, 50, 60}}));
    EXPECT_EQ(canvas.pixel(291, 400 - 191), (PremultipliedPixel{0, 0, 255, 255}));
    EXPECT_EQ(differingFromAfresh(), 4) << "only the mark differs";
    compositor.invalidate();
    paint();

    // The page moves under the glass, by whole and by half points.
    for (double offset : {-30.0, -75.5, -150.0, -151.25}) {
        SCOPED_TRACE(offset);
        strip->setTransform(Transform3D::translation(offset, 0));
        const auto areas = paint();
        EXPECT_GT(areas.size(), 1u);
        EXPECT_EQ(differingFromAfresh(), 0);
    }
}

// A window system at scale 2 clears and shows whole points before each frame is painted into
// it: with damage on half points (a tile on a half point moving by a quarter) every frame must
// still match the tree drawn afresh, with no row of cleared pixels left around an area.
class CompositorGridTest : public testing::ManualTimeTest {};

TEST_F(CompositorGridTest, FramesIntoATargetThatClearsWholePointsMatchTheTreeDrawnAfresh) {
    const Rect extent{0, 0, 120, 80};
    BitmapContext canvas{240, 160, 2};
    Compositor compositor;
    compositor.setDamageGrid(1);
    auto root = box(extent, Color::clear());
    auto picture = box(extent, Color::clear());
    picture->setContents(opaqueNoise(31, 17));
    root->addSublayer(picture);
    auto tile = box({10.5, 20.5, 30.5, 20}, red);
    root->addSublayer(tile);
    auto badge = box({70.25, 40.75, 9.5, 9.5}, green);
    root->addSublayer(badge);
    auto frame = [&] {
        compositor.prepare(*root, extent, now(), 2);
        // What the target clears: each area grown to whole points.
        for (const Rect& area : compositor.preparedAreas()) {
            canvas.painter().save();
            canvas.painter().setBlendMode(BlendMode::copy);
            canvas.painter().fill(area.integral(), Color::clear());
            canvas.painter().restore();
        }
        compositor.paintPrepared(canvas.painter());
    };
    frame();
    const std::vector<std::function<void()>> steps{
        [&] { tile->setFrame({11.25, 20.5, 30.5, 20}); },
        [&] { badge->setHidden(true); },
        [&] { tile->setBackgroundColor(blue); },
        [&] { badge->setHidden(false); },
        [&] { tile->setFrame({40.75, 30.25, 30.5, 20}); },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        frame();
        EXPECT_EQ(differingFromAfresh(canvas, *root), 0);
    }
}

// A block's glass, outlined by a hairline, moved by fractions of a pixel (a page laid out anew,
// a column count changed and changed back): the outline is drawn a device pixel wide, wider
// than the border, and no frame may keep a line of it where the glass was.
TEST_F(CompositorGridTest, AHairlineBorderMovedByFractionsOfAPixelLeavesNoLineBehind) {
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const Rect extent{0, 0, 300, 200};
        BitmapContext canvas{int(300 * scale), int(200 * scale), scale};
        Compositor compositor;
        compositor.setDamageGrid(1);
        auto root = box(extent, Color::sRGB(0.07, 0.07, 0.07));
        auto block = box({60.3, 20.7, 150, 150}, Color::clear());
        root->addSublayer(block);
        auto glass = box({8.4, 8.2, 133.5, 133.7}, Color::white(1, 0.08));
        glass->setBackdropBlur(BlurFilter{"gaussianBlur", 6});
        glass->setBorderWidth(0.5);
        glass->setBorderColor(Color::white(1, 0.3));
        glass->setCornerRadius(22);
        glass->setCornerCurve(CornerStyle::continuous);
        glass->setMasksToBounds(true);
        block->addSublayer(glass);
        auto frame = [&] {
            compositor.prepare(*root, extent, now(), scale);
            compositor.paintPrepared(canvas.painter());
        };
        frame();
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            block->setFrame(block->frame().offsetBy(i % 2 ? 5.17 : -3.83, i % 3 ? 4.29 : -6.71));
            frame();
            EXPECT_EQ(differingFromAfresh(canvas, *root, 2), 0);
        }
    }
}

// A glass keeps its blur while only what lies above it, or the glass itself, changes, and
// blurs again when something beneath it changes within the blur's reach, however far from
// the glass itself: every frame matches the tree drawn afresh.
TEST_F(CompositorAreasTest, GlassBlursAgainOnlyWhenWhatLiesBeneathChanges) {
    const auto [beneath, glass] = glassOverABox({60, 300, 400, 60}, 0.2, 6);
    glass->setCornerRadius(12);
    auto holder = box(extent, Color::clear());
    holder->setMasksToBounds(true);
    holder->addSublayer(glass);
    root->addSublayer(holder);
    auto caret = box({200, 310, 2, 40}, Color::black());
    root->addSublayer(caret);
    auto inside = box({300, 10, 30, 30}, green);
    glass->addSublayer(inside);
    paint();
    const std::vector<std::function<void()>> steps{
        [&] { caret->setHidden(true); },                               // above
        [&] { caret->setHidden(false); },
        [&] { inside->setBackgroundColor(blue); },                     // in the glass
        [&] { glass->setBackgroundColor(Color::white(1, 0.4)); },      // the glass itself
        [&] { beneath->setBackgroundColor(blue); },                    // beneath, reaching in
        [&] { caret->setFrame({240, 310, 2, 40}); },
        [&] { beneath->setFrame({100, 200, 80, 40}); },                // beneath, out of reach
        [&] { beneath->setFrame({100, 262, 80, 40}); },                // beneath, back in reach
        [&] { glass->setFrame({70, 300, 400, 60}); },
        [&] { caret->setHidden(true); },
        [&] { holder->setFrame({0, 0, 600, 100}); },                   // the glass clipped away
        [&] { beneath->setBackgroundColor(green); },                   // meanwhile, beneath
        [&] { holder->setFrame(extent); },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        paint();
        EXPECT_EQ(differingFromAfresh(), 0);
    }
}

// A layer taken away leaves a glass's blur as it was when it lay above the glass, and blurs it
// again when it lay beneath it (a block's page picture made anew over the screen's glass):
// every frame is the tree drawn afresh.
TEST_F(CompositorAreasTest, GlassBlursAgainForALayerTakenAwayOnlyWhenItLayBeneath) {
    const auto [beneath, glass] = glassOverABox(extent, 0.1, 6);
    root->addSublayer(glass);
    auto above = box({120, 260, 60, 60}, green);
    root->addSublayer(above);
    paint();
    struct Step {
        const char* name;
        std::function<void()> change;
        bool blursAgain;
    };
    const std::vector<Step> steps{
        {"above taken away", [&] { above->removeFromSuperlayer(); }, false},
        {"above back", [&] { root->addSublayer(above); }, false},
        {"beneath taken away", [&] { beneath->removeFromSuperlayer(); }, true},
        {"beneath back", [&] { root->insertSublayerBelow(beneath, glass); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const auto before = Compositor::counters().backdropBlurs;
        paint();
        EXPECT_EQ(Compositor::counters().backdropBlurs > before, step.blursAgain);
        EXPECT_EQ(differingFromAfresh(), 0);
    }
}

// A glass under other glass (the launcher's full-screen glass beneath its blocks) is blurred
// once, and its blur serves both the screen and the backdrop of each glass above it: while
// the upper glass moves, and after changes beneath both and in the lower glass, every frame is
// the tree drawn afresh. Within one unit: a glass's rounded edge is cut by its kept coverage
// on the screen but clipped inside another glass's backdrop, which round apart by one.
TEST_F(CompositorAreasTest, GlassUnderMovingGlassGivesThePixelsOfAFreshDrawing) {
    const auto [beneath, lower] = glassOverABox(extent, 0.1, 20);
    root->addSublayer(lower);
    auto upper = box({60, 300, 200, 60}, Color::white(1, 0.2));
    upper->setCornerRadius(12);
    upper->setBackdropBlur(BlurFilter{"gaussianBlur", 6});
    auto other = box({300, 100, 120, 120}, Color::white(1, 0.3));
    other->setBackdropBlur(BlurFilter{"gaussianBlur", 6});
    root->addSublayer(upper);
    root->addSublayer(other);
    paint();
    EXPECT_EQ(differingFromAfresh(), 0);
    const std::vector<std::function<void()>> steps{
        [&] { upper->setFrame({64, 296, 200, 60}); },
        [&] { upper->setFrame({70.5, 290.25, 210, 63}); },
        [&] { beneath->setBackgroundColor(blue); },
        [&] { upper->setFrame({90, 280, 220, 66}); },
        [&] { lower->setBackgroundColor(Color::white(1, 0.2)); },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        paint();
        EXPECT_EQ(differingFromAfresh(1), 0);
    }
}

// The window's background blur between two of its levels is the lower level with the upper one
// over it, partly opaque; the backdrop's frosted glass over them is faded as one group, with a
// shade and the content above. Every frame of a motion through the levels matches the tree drawn
// afresh within a unit, at either density, whatever the levels hold; the glass blurs each pair
// of levels together once, and a motion back over the same levels blurs nothing. A
// glass over anything more (a box between the levels and it) blurs on every frame, and a
// picture without glass (a desktop picture dimmed) is drawn as before.
class CompositorCrossFadeTest : public testing::ManualTimeTest {};

TEST_F(CompositorCrossFadeTest, GlassOverTwoCrossFadingPicturesMatchesTheTreeDrawnAfresh) {
    const Rect extent{0, 0, 600, 400};
    struct Case {
        const char* name;
        double scale;
        bool glass = true;
        bool boxBeneath = false;
        bool clearUpper = false;
        double frostedOpacity = 0.5;
    };
    const Case cases[] = {
        {"at one pixel a point", 1},
        {"at two pixels a point", 2},
        {"a box between the levels and the glass", 1, true, true},
        {"an upper level with clear pixels", 1, true, false, true},
        {"the glass straight over the levels, not faded as a group", 2, true, false, false, 1},
        {"no glass: a dimmed picture", 2, false},
    };
    // Each level smaller than the last, as the blur's ladder makes them.
    const Image levels[] = {opaqueNoise(300, 200), opaqueNoise(75, 50), opaqueNoise(38, 25), opaqueNoise(19, 13)};
    // A motion: (lower level, the upper one's opacity over it).
    const std::pair<int, double> steps[] = {{0, 0}, {0, 0.2}, {0, 0.75}, {1, 0}, {1, 0.4}, {2, 0.5}, {2, 0.9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapContext target(int(600 * c.scale), int(400 * c.scale), c.scale);
        Compositor compositor;
        auto root = box(extent, Color::clear());
        auto lower = box(extent, Color::clear());
        auto upper = box(extent, Color::clear());
        root->addSublayer(lower);
        root->addSublayer(upper);
        if (c.boxBeneath) root->addSublayer(box({100, 100, 40, 40}, red));
        auto backdrop = box(extent, Color::clear());
        if (c.glass) {
            auto frosted = box(extent, Color::clear());
            frosted->setOpacity(c.frostedOpacity);
            auto glass = box(extent, Color::white(0.9, 0.3));
            glass->setBackdropBlur(BlurFilter{"gaussianBlur", 20});
            frosted->addSublayer(glass);
            backdrop->addSublayer(frosted);
        }
        backdrop->addSublayer(box(extent, Color::black(0.2)));
        root->addSublayer(backdrop);
        auto panel = box({100, 100, 400, 200}, Color::clear());
        panel->addSublayer(box({20, 20, 60, 60}, green));
        root->addSublayer(panel);
        const Image clearEdged = [&] {
            BitmapContext picture(75, 50, 1);
            picture.painter().fill(Path::rect({5, 5, 65, 40}), blue);
            return picture.takeImage();
        }();
        auto show = [&](int level, double fade) {
            lower->setContents(levels[level]);
            upper->setContents(c.clearUpper && level == 1 ? clearEdged : levels[level + 1]);
            upper->setOpacity(fade);
            upper->setHidden(fade <= 0);
            panel->setOpacity(0.3 + fade / 2);
        };
        // Blurs made by the frames alone (the tree drawn afresh blurs too).
        std::uint64_t blurs = 0;
        auto paint = [&] {
            const auto before = Compositor::counters().backdropBlurs;
            compositor.prepare(*root, extent, now(), c.scale);
            compositor.paintPrepared(target.painter());
            blurs += Compositor::counters().backdropBlurs - before;
        };
        // Each frame as it comes, and drawn again whole.
        auto frame = [&](int level, double fade) {
            show(level, fade);
            paint();
            EXPECT_EQ(differingFromAfresh(target, *root, 1), 0);
            const std::uint64_t counted = blurs;
            compositor.invalidate();
            paint();
            EXPECT_EQ(differingFromAfresh(target, *root, 1), 0);
            if (!c.boxBeneath) {
                EXPECT_EQ(blurs, counted) << "drawn again, it blurs nothing";
            }
            blurs = counted;
        };
        show(0, 0);
        paint();
        blurs = 0;
        for (const auto& [level, fade] : steps) {
            SCOPED_TRACE(::testing::Message() << "level " << level << " faded " << fade);
            frame(level, fade);
        }
        const std::uint64_t there = std::exchange(blurs, 0);
        for (auto it = std::rbegin(steps); it != std::rend(steps); ++it) {
            SCOPED_TRACE(::testing::Message() << "back at level " << it->first << " faded " << it->second);
            frame(it->first, it->second);
        }
        if (!c.glass) {
            EXPECT_EQ(there + blurs, 0u);
        } else if (!c.boxBeneath) {
            // Each pair together, once; a level alone shows the pixels of the pair before it
            // together (an opaque level hides the one beneath), and takes its blurs, but for
            // the level after the one with clear pixels.
            EXPECT_EQ(there, c.clearUpper ? 4u : 3u);
            EXPECT_EQ(blurs, 0u);
        } else {
            EXPECT_EQ(there, std::size(steps) - 1) << "blurred on every frame that changes what lies beneath";
        }
    }
}


// Damage that overlaps but whose bounds would be mostly needless (a row of tiles reaching
// into a tall block beside it) stays as two areas; the overlap is painted in both, alike.
TEST_F(CompositorAreasTest, OverlappingDamageWithMostlyNeedlessBoundsStaysApart) {
    addStillPicture(*root);
    auto column = box({20, 20, 60, 360}, Color::white(1, 0.3));
    column->setCornerRadius(10);
    auto row = box({60, 300, 500, 50}, Color::sRGB(0.9, 0.3, 0.1, 0.7));
    row->setCornerRadius(10);
    root->addSublayer(column);
    root->addSublayer(row);
    paint();
    column->setBackgroundColor(Color::white(1, 0.5));
    row->setBackgroundColor(Color::sRGB(0.1, 0.3, 0.9, 0.7));
    auto areas = paint();
    std::sort(areas.begin(), areas.end(), [](const Rect& a, const Rect& b) { return a.minX() < b.minX(); });
    EXPECT_EQ(areas, (std::vector<Rect>{{20, 20, 60, 360}, {60, 300, 500, 50}}));
    EXPECT_EQ(differingFromAfresh(), 0);
}

// Large rounded translucent fills drawn again at a sub-pixel phase they had before are
// blitted from the image of their first drawing, and a glass blur is cut to its shape by the
// shape's kept coverage; every frame must still give the pixels of the fills and the clipped
// blur drawn afresh: at scale 2, moved by whole and by fractional pixels, coming back to
// earlier phases, with layer and group opacity, and inside a rounded clip (which keeps the
// plain fill). Borders are kept the same way; their outline blended from its image may round
// a unit apart from the one stroked in place.
TEST_F(CompositorAreasTest, FillsAndBordersDrawnAgainAtAKnownPhaseGiveThePixelsOfFreshOnes) {
    struct Case {
        const char* name;
        bool bordered;
        int tolerance;
    };
    for (const Case& c : {Case{"fills", false, 0}, Case{"fills and borders", true, 1}}) {
        SCOPED_TRACE(c.name);
        BitmapContext sharp(1200, 800, 2);
        auto scene = box(extent, Color::clear());
        root->addSublayer(scene);
        addStillPicture(*scene);
        auto strip = box({0, 0, 1200, 400}, Color::clear());
        scene->addSublayer(strip);
        const Color tints[] = {Color::white(1, 0.22), Color::sRGB(0.9, 0.3, 0.1, 0.6), Color::white(1, 1)};
        for (int i = 0; i < 6; ++i) {
            auto block = box({30.0 + (i % 3) * 170, 30.0 + (i / 3) * 170, 140, 150}, tints[i % 3]);
            block->setCornerRadius(i == 4 ? 0 : 26);
            block->setCornerCurve(i % 2 ? CornerStyle::continuous : CornerStyle::circular);
            if (i == 1) block->setOpacity(0.7);
            if (c.bordered && i % 2 == 0) {
                block->setBorderWidth(i == 2 ? 1.5 : 1);
                block->setBorderColor(Color::white(1, 0.35));
            }
            strip->addSublayer(block);
        }
        // A rounded clip over two more, one of them in a group with its own opacity.
        auto clipper = box({540, 40, 200, 300}, Color::clear());
        clipper->setCornerRadius(30);
        clipper->setMasksToBounds(true);
        strip->addSublayer(clipper);
        auto clipped = box({-20, 20, 120, 140}, Color::sRGB(0.1, 0.8, 0.3, 0.5));
        clipped->setCornerRadius(20);
        clipper->addSublayer(clipped);
        auto group = box({20, 170, 150, 110}, Color::white(1, 0.3));
        group->setCornerRadius(18);
        group->setOpacity(0.6);
        group->addSublayer(box({10, 10, 40, 40}, red));
        clipper->addSublayer(group);
        // A glass bar over the moving page: its blur is cut to its rounded shape.
        auto glass = box({40.5, 300, 520, 60}, Color::white(1, 0.12));
        glass->setCornerRadius(22);
        glass->setBackdropBlur(BlurFilter{"gaussianBlur", 10});
        scene->addSublayer(glass);

        Compositor sharpCompositor;
        auto frame = [&] {
            sharpCompositor.paint(*root, sharp.painter(), extent, now());
            return testing::differingFromAfresh(sharp, *root, c.tolerance);
        };
        EXPECT_EQ(frame(), 0);
        for (double offset : {-37.5, -75.0, -37.5, 0.0, -37.5, -12.25, -49.75, -12.25, -0.3, -12.25, -49.75, 0.0}) {
            SCOPED_TRACE(offset);
            strip->setTransform(Transform3D::translation(offset, offset / 3));
            EXPECT_EQ(frame(), 0);
        }
        scene->removeFromSuperlayer();
    }
}

// A frame's large draws are shared out in bands of rows among kept threads, each band computed
// as the drawing thread alone computes it: the passes of a spring frame over the whole canvas
// (a picture enlarged, another faded over it, glass faded as a group with a shade over them, a
// rounded glass, a glass cut by a rounded container, the content picture scaled and faded, a
// clipped picture) give the very same bytes on one thread and on four, on a first frame and on
// the next one after a change.
class CompositorBandsTest : public testing::ManualTimeTest {
protected:
    void TearDown() override {
        setPaintingThreads(defaultPaintingThreads());
        ManualTimeTest::TearDown();
    }
};

TEST_F(CompositorBandsTest, AFrameSharedOutInBandsHasTheBytesOfOneDrawnOnOneThread) {
    const Rect canvas{0, 0, 720, 450};
    auto root = box(canvas, Color::clear());
    auto picture = [](const Rect& frame, const Image& image, double opacity) {
        auto layer = Layer::create();
        layer->setFrame(frame);
        layer->setContents(image);
        layer->setOpacity(opacity);
        return layer;
    };
    root->addSublayer(picture(canvas, opaqueNoise(90, 56), 1));
    root->addSublayer(picture(canvas, opaqueNoise(45, 28), 0.35));
    auto backdrop = box(canvas, Color::clear());
    backdrop->setOpacity(0.8);
    auto glass = box(canvas, Color::white(1, 0.3));
    glass->setBackdropBlur(BlurFilter{"gaussianBlur", 20});
    backdrop->addSublayer(glass);
    auto rounded = box({100, 100, 300, 200}, Color::white(1, 0.2));
    rounded->setCornerRadius(24);
    rounded->setBackdropBlur(BlurFilter{"gaussianBlur", 10});
    backdrop->addSublayer(rounded);
    backdrop->addSublayer(box(canvas, Color::black(0.2)));
    root->addSublayer(backdrop);
    auto content = picture(canvas, opaqueNoise(1440, 900).withScale(2), 0.7);
    content->setContentsScale(2);
    content->setTransform(Transform3D::scale(0.94, 0.94, 1));
    root->addSublayer(content);
    // A glass cut by the rounded container it fills (a panel's glass): drawn under a path clip.
    auto panel = box({60, 60, 420, 300}, Color::clear());
    panel->setCornerRadius(30);
    panel->setMasksToBounds(true);
    auto panelGlass = box({0, 0, 420, 300}, Color::white(1, 0.3));
    panelGlass->setBackdropBlur(BlurFilter{"gaussianBlur", 18});
    panel->addSublayer(panelGlass);
    root->addSublayer(panel);
    auto clipped = box({500, 40, 180, 120}, Color::clear());
    clipped->setMasksToBounds(true);
    clipped->addSublayer(picture({-100, -60, 400, 260}, opaqueNoise(60, 40), 0.9));
    root->addSublayer(clipped);

    // Two frames each, so that no picture is copied at its drawn size meanwhile on a worker.
    auto frames = [&](int threads) {
        setPaintingThreads(threads);
        Compositor compositor;
        BitmapContext target(1440, 900, 2);
        std::vector<std::vector<PremultipliedPixel>> shown;
        auto snapshot = [&] {
            std::vector<PremultipliedPixel> pixels;
            pixels.reserve(1440 * 900);
            for (int y = 0; y < 900; ++y)
                for (int x = 0; x < 1440; ++x) pixels.push_back(target.pixel(x, y));
            shown.push_back(std::move(pixels));
        };
        content->setOpacity(0.7);
        content->setTransform(Transform3D::scale(0.94, 0.94, 1));
        backdrop->setOpacity(0.8);
        compositor.paint(*root, target.painter(), canvas, now());
        snapshot();
        content->setOpacity(0.85);
        content->setTransform(Transform3D::scale(0.97, 0.97, 1));
        backdrop->setOpacity(0.9);
        compositor.paint(*root, target.painter(), canvas, now());
        snapshot();
        return shown;
    };
    const auto alone = frames(1);
    const unsigned long long sharedBefore = sharedDraws();
    const auto banded = frames(4);
    if (std::thread::hardware_concurrency() > 1) EXPECT_GT(sharedDraws(), sharedBefore) << "nothing was shared out";
    ASSERT_EQ(alone.size(), banded.size());
    for (std::size_t frame = 0; frame < alone.size(); ++frame) {
        int differing = 0;
        for (std::size_t i = 0; i < alone[frame].size(); ++i) differing += alone[frame][i] != banded[frame][i];
        EXPECT_EQ(differing, 0) << "frame " << frame;
    }
}

TEST_F(CompositorTest, TextLayerTruncatesAtItsEndToTheBounds) {
    auto text = TextLayer::create();
    text->setFrame({10, 40, 60, 30});
    text->setString("A very long application name that cannot fit");
    text->setFontSize(14);
    text->setForegroundColor(Color::black());
    text->setTruncation(TextTruncation::end);
    root->addSublayer(text);
    paint();
    int inkInside = 0, inkOutside = 0;
    for (int x = 0; x < 100; ++x)
        for (int y = 30; y < 80; ++y) (x >= 10 && x < 71 ? inkInside : inkOutside) += at(x, y).a > 0;
    EXPECT_GT(inkInside, 20);
    EXPECT_EQ(inkOutside, 0);
}

}  // namespace
}  // namespace vintrel::layers
