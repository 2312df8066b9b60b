/*
 * Draws shapes, gradients, shadows and images into small in-memory bitmaps and checks single
 * pixels against values worked out by hand. Each bitmap hands out its painter, whose state (clip,
 * alpha, blend mode, shadow) lasts from one draw to the next, so tests that draw several things
 * bracket changes with save and restore. Pixels are read with rows counted from the top, while
 * drawing is bottom-up unless a context asks otherwise; a small helper turns the one into the
 * other. The last tests compare whole bitmaps, drawn at once and in strips.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"

using namespace vintrel::graphics;

namespace {
// Pixel at a point of a bottom-up context of scale 1 (the pixel whose centre is nearest).
PremultipliedPixel at(const BitmapContext& c, double x, double y) {
    // Both coordinates are truncated, so a point anywhere in a pixel's square picks that pixel.
    // Rows are then flipped: in a bitmap 20 high, y 2.5 becomes 2 and reads row 17. Points must be
    // non-negative and inside the bitmap.
    return c.pixel(int(x), c.pixelHeight() - 1 - int(y));
}
}  // namespace

TEST(Path, ContinuousCornersStartBendingEarlierThanCircularOnes) {
    const Rect box(0, 0, 60, 60);
    const Path circular = Path::roundedRect(box, 16, CornerStyle::circular);
    const Path continuous = Path::roundedRect(box, 16, CornerStyle::continuous);
    for (const Path* p : {&circular, &continuous}) {
        EXPECT_TRUE(p->contains({30, 30}));
        EXPECT_FALSE(p->contains({0.5, 0.5}));
        EXPECT_EQ(p->boundingBox(), box);
    }
    // On the edge just past where a circular corner has straightened, the continuous curve
    // is still lifting off the edge.
    EXPECT_TRUE(circular.contains({13, 0.35}));
    // At x 13 the circle of radius 16 around (16, 16) has its edge at 16 - sqrt(256 - 9), about
    // 0.28, so 0.35 is inside it. At x 17 the circular outline already runs along y 0, and even
    // 0.02 is inside.
    EXPECT_FALSE(continuous.contains({13, 0.35}));
    EXPECT_TRUE(circular.contains({17, 0.02}));
    EXPECT_FALSE(continuous.contains({17, 0.02}));
    // Their middles meet: the continuous corner is circular around its diagonal.
    const double d = 16 - 16 / std::sqrt(2.0);
    // d is where the circle crosses the diagonal: 16 - 11.31, about 4.69. The points tried are
    // about 4.89, inside both shapes, and 4.49, outside.
    EXPECT_TRUE(circular.contains({d + 0.2, d + 0.2}));
    EXPECT_TRUE(continuous.contains({d + 0.2, d + 0.2}));
    EXPECT_FALSE(continuous.contains({d - 0.2, d - 0.2}));
    // A capsule stays a capsule, and over-large radii are clamped to half the short side.
    EXPECT_EQ(Path::roundedRect({0, 0, 80, 20}, 10, CornerStyle::continuous),
              Path::roundedRect({0, 0, 80, 20}, 10, CornerStyle::circular));
    // Half the short side of 20 is 10, so a radius of 99 must give the same path as 10.
    EXPECT_EQ(Path::roundedRect({0, 0, 80, 20}, 99, CornerStyle::circular),
              Path::roundedRect({0, 0, 80, 20}, 10, CornerStyle::circular));
    EXPECT_EQ(Path::roundedRect({0, 0, 8, 8}, 0), Path::rect({0, 0, 8, 8}));
}

TEST(Path, EvenOddFillLeavesTheHoleOfNestedShapes) {
    Path ring = Path::ellipse({0, 0, 20, 20});
    ring.addEllipse({5, 5, 10, 10});
    // The centre lies in both ellipses. Their windings add up rather than cancel, so the winding
    // rule counts it as inside, while even-odd sees two outlines crossed and leaves a hole. At x
    // 2.5 only the outer ellipse covers the point, since the inner one starts at x 5.
    EXPECT_TRUE(ring.contains({10, 10}, FillRule::winding));
    EXPECT_FALSE(ring.contains({10, 10}, FillRule::evenOdd));
    EXPECT_TRUE(ring.contains({2.5, 10}, FillRule::evenOdd));

    BitmapContext c(20, 20);
    c.painter().fill(ring, Color::black(), FillRule::evenOdd);
    EXPECT_EQ(at(c, 10, 10).a, 0);
    EXPECT_EQ(at(c, 2.5, 10).a, 255);
}

TEST(Painter, RoundedRectangleFillLeavesCornersClear) {
    BitmapContext c(40, 40);
    c.painter().fill(Path::roundedRect({0, 0, 40, 40}, 12, CornerStyle::continuous), Color::sRGB(1, 0, 0));
    EXPECT_EQ(at(c, 0, 0).a, 0);
    EXPECT_EQ(at(c, 39, 39).a, 0);
    EXPECT_EQ(at(c, 20, 20), (PremultipliedPixel{255, 0, 0, 255}));
    EXPECT_EQ(at(c, 20, 0).a, 255);  // mid-edge is square
}

TEST(Painter, LinearGradientExtendsPastBothEnds) {
    BitmapContext c(20, 40);
    Painter& p = c.painter();
    p.clip(Rect(0, 0, 20, 40));
    p.drawLinearGradient(Gradient::between(Color::sRGB(1, 0, 0), Color::sRGB(0, 0, 1)), {10, 10}, {10, 30});
    EXPECT_EQ(at(c, 10, 1), (PremultipliedPixel{255, 0, 0, 255}));
    EXPECT_EQ(at(c, 10, 9), (PremultipliedPixel{255, 0, 0, 255}));
    EXPECT_EQ(at(c, 10, 38), (PremultipliedPixel{0, 0, 255, 255}));
    // The gradient runs from y 10 to 30 and this pixel's centre is at 20.5, a little past halfway:
    // red is about 121 and blue 134, hence the tolerance of 8.
    const PremultipliedPixel middle = at(c, 10, 20);
    EXPECT_NEAR(middle.r, 128, 8);
    EXPECT_NEAR(middle.b, 128, 8);
}

TEST(Painter, BlendModesCombineAsNamed) {
    BitmapContext c(20, 20);
    Painter& p = c.painter();
    p.fill(Rect(0, 0, 20, 20), Color::sRGB(0.5, 0, 0));

    p.save();
    p.setBlendMode(BlendMode::plusLighter);
    // The bitmap is used in vertical strips 5 wide. Here 0.5 + 0.3 gives red 0.8, or 204, and
    // green 0.2 is 51. Where the next fill overlaps, 0.8 + 0.9 is cut off at 255.
    p.fill(Rect(0, 0, 10, 20), Color::sRGB(0.3, 0.2, 0));
    p.fill(Rect(0, 0, 5, 20), Color::sRGB(0.9, 0, 0));  // sums clamp at white
    p.restore();
    EXPECT_NEAR(at(c, 7, 10).r, 204, 2);
    EXPECT_NEAR(at(c, 7, 10).g, 51, 2);
    EXPECT_EQ(at(c, 2, 10).r, 255);
    EXPECT_NEAR(at(c, 15, 10).r, 128, 1);

    p.save();
    p.setBlendMode(BlendMode::destinationIn);
    p.fill(Rect(10, 0, 5, 20), Color::black(0.5));  // keeps the destination at half strength
    p.restore();
    // Alpha and premultiplied red are both multiplied by the source's alpha of 0.5: 255 becomes
    // 128 and 128 becomes 64. Pixels outside the filled rectangle keep their values, as x 17
    // shows.
    EXPECT_NEAR(at(c, 12, 10).a, 128, 2);
    EXPECT_NEAR(at(c, 12, 10).r, 64, 2);
    EXPECT_EQ(at(c, 17, 10).a, 255);

    p.save();
    p.setBlendMode(BlendMode::copy);
    // A clear fill in normal mode would change nothing; copy replaces the destination, alpha
    // included.
    p.fill(Rect(15, 0, 5, 20), Color::clear());
    p.restore();
    EXPECT_EQ(at(c, 17, 10).a, 0);
    EXPECT_EQ(p.blendMode(), BlendMode::normal);
}

TEST(Painter, ShadowFallsByItsOffsetAndSoftensWithBlur) {
    BitmapContext c(40, 40);
    Painter& p = c.painter();
    // y grows upwards here, so -6 moves the shadow down. The square at x 10 to 20, y 20 to 30
    // casts it on x 16 to 26, y 14 to 24, and (23, 17) is in the shadow alone.
    p.setShadow({Color::black(), {6, -6}, 0});  // right and down
    p.fill(Rect(10, 20, 10, 10), Color::white());
    EXPECT_EQ(at(c, 15, 25), (PremultipliedPixel{255, 255, 255, 255}));  // the shape itself
    EXPECT_EQ(at(c, 23, 17), (PremultipliedPixel{0, 0, 0, 255}));        // its shadow
    EXPECT_EQ(at(c, 5, 35).a, 0);

    BitmapContext soft(60, 60);
    soft.painter().setShadow({Color::black(), {0, 0}, 8});
    soft.painter().fill(Rect(20, 20, 20, 20), Color::white());
    // This pixel's centre is 1.5 outside the square. An unblurred shadow with no offset would
    // leave it clear, so a middling alpha proves the blur spreads; the bounds are wide because
    // only that matters here.
    EXPECT_GT(at(soft, 18, 30).a, 60);  // just outside the edge: shadow
    EXPECT_LT(at(soft, 18, 30).a, 200);
    EXPECT_EQ(at(soft, 2, 2).a, 0);
}

TEST(Painter, ImagesAndTemplatesDrawUprightInBothOrientations) {
    // Top row red, bottom row blue.
    const std::uint8_t rows[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const Image image = Image::fromPremultipliedRGBA(2, 2, rows, 8);
    for (auto orientation : {BitmapContext::Orientation::bottomUp, BitmapContext::Orientation::topDown}) {
        BitmapContext c(20, 20, 1, orientation);
        // Each image pixel is enlarged to 10 by 10, and without interpolation the two colours stay
        // pure. Rows are read from the top in both orientations, so the same two checks serve for
        // both.
        c.painter().setInterpolation(InterpolationQuality::none);
        c.painter().drawImage(image, {0, 0, 20, 20});
        EXPECT_EQ(c.pixel(10, 2), (PremultipliedPixel{255, 0, 0, 255}));
        EXPECT_EQ(c.pixel(10, 17), (PremultipliedPixel{0, 0, 255, 255}));
    }
    BitmapContext c(20, 20);
    // A template gives only its alpha; the tint gives the colour. This image is opaque throughout,
    // so the result is the tint itself, premultiplied: green 128, alpha 128, and no red or blue
    // from the picture.
    c.painter().drawTemplateImage(image, {0, 0, 20, 20}, Color::sRGB(0, 1, 0, 0.5));
    EXPECT_NEAR(c.pixel(10, 10).g, 128, 1);
    EXPECT_NEAR(c.pixel(10, 10).a, 128, 1);
    EXPECT_EQ(c.pixel(10, 10).r, 0);
}

TEST(Painter, StateStackClipDashesAndGroups) {
    BitmapContext c(40, 20);
    Painter& p = c.painter();
    p.save();
    p.setAlpha(0.5);
    p.clip(Rect(0, 0, 10, 20));
    p.fill(Rect(0, 0, 40, 20), Color::black());
    p.restore();
    EXPECT_NEAR(at(c, 5, 5).a, 128, 1);
    EXPECT_EQ(at(c, 15, 5).a, 0);  // clipped away
    EXPECT_EQ(p.alpha(), 1);
    p.restore();  // unmatched: harmless

    StrokeStyle dashed;
    dashed.width = 2;
    // Dashes start at the line's first point: drawn from x 10 to 14, clear to 18, drawn to 22. The
    // stroke is 2 wide around y 15, so it covers the pixel row from 15 to 16 completely and gives
    // a full 255.
    dashed.dashes = {4, 4};
    Path line;
    line.moveTo({10, 15});
    line.lineTo({40, 15});
    p.stroke(line, Color::black(), dashed);
    EXPECT_EQ(at(c, 12, 15).a, 255);
    EXPECT_EQ(at(c, 16, 15).a, 0);
    EXPECT_EQ(at(c, 20, 15).a, 255);

    // A group at half alpha: overlapping opaque fills inside it do not add up.
    p.setAlpha(0.5);
    // The fills overlap from x 25 to 35. Drawn singly at half alpha they would reach 0.75 there,
    // about 191; the layer is composited once, so the overlap at x 30 matches the single fill at x
    // 22.
    p.beginTransparencyLayer();
    p.fill(Rect(20, 0, 15, 10), Color::black());
    p.fill(Rect(25, 0, 15, 10), Color::black());
    p.endTransparencyLayer();
    EXPECT_NEAR(at(c, 30, 5).a, 128, 1);
    EXPECT_NEAR(at(c, 22, 5).a, 128, 1);
}

TEST(Painter, ScaleAndOrientationOfContexts) {
    BitmapContext top(20, 20, 2, BitmapContext::Orientation::topDown);
    EXPECT_EQ(top.size(), (Size{10, 10}));
    // At scale 2 the 5 by 5 point square covers 10 by 10 pixels: columns 0 to 9 and, top-down,
    // rows 0 to 9. In the bottom-up context below, the same rectangle covers rows 10 to 19.
    top.painter().fill(Rect(0, 0, 5, 5), Color::black());  // upper-left quarter
    EXPECT_EQ(top.pixel(2, 2).a, 255);
    EXPECT_EQ(top.pixel(2, 17).a, 0);
    EXPECT_EQ(top.pixel(12, 2).a, 0);

    BitmapContext bottom(20, 20, 2);
    bottom.painter().fill(Rect(0, 0, 5, 5), Color::black());  // lower-left quarter
    EXPECT_EQ(bottom.pixel(2, 17).a, 255);
    EXPECT_EQ(bottom.pixel(2, 2).a, 0);
    EXPECT_EQ(bottom.makeImage().size(), (Size{10, 10}));
    EXPECT_EQ(bottom.makeImage().scale(), 2);
}

TEST(BitmapContext, UnusableSizesGiveAnInvalidContextThatStillAcceptsDrawing) {
    // Zero, negative, one side too long, and sides that are shorter but multiply to 400 million
    // pixels.
    const std::pair<int, int> sizes[] = {{0, 10}, {10, -1}, {100000, 10}, {20000, 20000}};
    for (auto [w, h] : sizes) {
        BitmapContext c(w, h);
        EXPECT_FALSE(c.isValid());
        c.painter().fill(Rect(0, 0, 10, 10), Color::black());
        // The second fill repeats the first with a shadow, so that drawing path must also cope
        // with having no bitmap.
        c.painter().setShadow({Color::black(), {1, 1}, 4});
        c.painter().fill(Rect(0, 0, 10, 10), Color::black());
        EXPECT_TRUE(c.makeImage().isNull());
    }
    EXPECT_FALSE(BitmapContext::forSize({1e300, 10}, 2)->isValid());
    // 10.2 points at scale 2 are 20.4 pixels, rounded up to 21 so that the last fraction of a
    // point still has a pixel.
    EXPECT_EQ(BitmapContext::forSize({10.2, 3}, 2)->pixelWidth(), 21);
}

namespace {
// A picture with structure in both directions; `hole` leaves one pixel clear.
Image sample(int w, int h, bool hole) {
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bytes[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x * 7 + y);
            p[1] = std::uint8_t(y * 5);
            p[2] = std::uint8_t((x ^ y) * 3);
            p[3] = 255;
        }
    // Only the alpha byte is cleared and the colour bytes stay, which premultiplied data could not
    // hold; hence fromRGBA below. For 90 by 150 the clear pixel is (45, 75).
    if (hole) bytes[(std::size_t(h / 2) * w + w / 2) * 4 + 3] = 0;
    return Image::fromRGBA(w, h, bytes.data(), std::size_t(w) * 4);
}

// The size is taken from the first context, so both must be equally large. It stops at the first
// difference, reporting one position instead of thousands.
bool samePixels(const BitmapContext& a, const BitmapContext& b) {
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ADD_FAILURE() << "first difference at " << x << ", " << y;
                return false;
            }
    return true;
}
}  // namespace

TEST(Image, OpaqueOnlyWhenEveryPixelIs) {
    EXPECT_FALSE(Image().isOpaque());
    EXPECT_TRUE(sample(9, 7, false).isOpaque());
    EXPECT_FALSE(sample(9, 7, true).isOpaque());
}

// A tall draw is made in bands so that it stays on the painting thread; drawn whole, or piece
// by piece through clips too short to be banded, it gives the same pixels, seams included.
// An opaque image drawn pixel for pixel is copied rather than blended: the same pixels.
TEST(Painter, BandedAndCopiedDrawsGiveThePixelsOfPlainOnes) {
    const Image picture = sample(90, 150, false);
    const Path rounded = Path::roundedRect({3.3, 4.6, 80, 150}, 17, CornerStyle::continuous);
    // The background is translucent, so a row blended twice or missed at a seam would change the
    // pixels.
    auto background = [](Painter& p) { p.fill(Path::rect({0, 0, 100, 170}), Color::sRGB(0.2, 0.4, 0.9, 0.6)); };
    struct Draw {
        const char* what;
        std::function<void(Painter&)> draw;
    };
    const std::vector<Draw> draws{
        {"image at a fractional offset", [&](Painter& p) { p.drawImage(picture, {4.4, 7.7, 90, 150}); }},
        {"image scaled", [&](Painter& p) { p.drawImage(picture, {1, 2, 97, 163}); }},
        {"rounded fill", [&](Painter& p) { p.fill(rounded, Color::sRGB(1, 0.5, 0, 0.7)); }},
        {"image under a rounded clip", [&](Painter& p) {
             // This clip narrows the one already set, so the caller must save before the draw and
             // restore after it.
             p.clip(rounded);
             p.drawImage(picture, {2.5, 3.5, 90, 150});
         }},
    };
    for (const auto& d : draws) {
        SCOPED_TRACE(d.what);
        BitmapContext whole(100, 170), pieces(100, 170);
        background(whole.painter());
        background(pieces.painter());
        whole.painter().save();
        d.draw(whole.painter());
        whole.painter().restore();
        for (int top = 0; top < 170; top += 7) {
            pieces.painter().save();
            // Strips are 7 high on whole pixels, so their edges are not softened. The 25th starts
            // at 168 and has only 2 rows left in the bitmap. Without the restore, the next clip
            // would meet this one in nothing.
            pieces.painter().clip(Rect(0, top, 100, 7));
            d.draw(pieces.painter());
            pieces.painter().restore();
        }
        EXPECT_TRUE(samePixels(whole, pieces));
    }

    // Opaque, one device pixel per image pixel: the image's own pixels over anything.
    for (bool hole : {false, true}) {
        SCOPED_TRACE(hole ? "one clear pixel: blended" : "opaque: copied");
        const Image image = sample(90, 150, hole);
        BitmapContext c(100, 170);
        background(c.painter());
        c.painter().drawImage(image, {5, 10, 90, 150});
        // Image row y lands on device row 10 + y (the rect's top is 10 pixels below the top).
        if (hole) {
            // Copying would write alpha 0 here; blending keeps the background's 0.6.
            EXPECT_NE(c.pixel(5 + 45, 10 + 75).a, 0) << "the background shows through the clear pixel";
        }
        // Steps of 13 and 11 sample 12 rows by 9 columns.
        for (int y = 0; y < 150; y += 13)
            for (int x = 0; x < 90; x += 11) {
                if (hole && x == 45 && y == 75) continue;
                ASSERT_EQ(c.pixel(5 + x, 10 + y), image.pixel(x, y)) << x << ", " << y;
            }
    }
}
