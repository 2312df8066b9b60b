#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/GaussianBlur.h"
#include "platform/graphics/GaussianBlurPrivate.h"
#include "platform/graphics/Path.h"
#include "support/ReferenceBlur.h"

using namespace vintrel::graphics;
namespace reference = vintrel::test_support::reference_blur;

namespace {

enum class Pattern { noise, gradient, shape };

// Sample pixels: noise (every byte independent, the hardest case for running sums),
// smooth gradients, and an opaque shape on transparency with hard edges.
std::vector<std::uint8_t> samplePixels(int w, int h, Pattern pattern) {
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    std::uint32_t state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bytes[(std::size_t(y) * w + x) * 4];
            switch (pattern) {
                case Pattern::noise:
                    for (int c = 0; c < 4; ++c) p[c] = std::uint8_t((state = state * 1664525u + 1013904223u) >> 24);
                    break;
                case Pattern::gradient:
                    p[0] = std::uint8_t(x * 255 / std::max(1, w - 1));
                    p[1] = std::uint8_t(y * 255 / std::max(1, h - 1));
                    p[2] = std::uint8_t((x ^ y) & 0xff);
                    p[3] = 255;
                    break;
                case Pattern::shape: {
                    const bool inside = std::abs(2 * x - w) < w / 2 && std::abs(2 * y - h) < h / 3;
                    p[0] = p[1] = p[2] = p[3] = inside ? 255 : 0;
                    break;
                }
            }
        }
    return bytes;
}

int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

struct BlurCase {
    int width, height;
    Pattern pattern;
    double sigma;
};

}  // namespace

// The running-sum blur against the plain one it replaced, on every edge rule, on all four bytes
// and on the alpha byte alone: the same bytes wherever boxes are used, and within one unit for
// the exact kernel (sigma below 3). Covers box widths on both sides of the 32-bit reciprocal's
// range and of the 16-bit one's (127 and 129), sizes that are not multiples of 4 or 16, strips
// one pixel wide, planes narrower or shorter than the box, and a sigma far beyond the image.
TEST(GaussianBlur, MatchesThePlainSeparableBlur) {
    const std::vector<BlurCase> cases{
        {64, 48, Pattern::noise, 1.5},    {64, 48, Pattern::noise, 2.9},     {97, 61, Pattern::noise, 3},
        {97, 61, Pattern::gradient, 6},   {120, 90, Pattern::shape, 17.3},   {200, 150, Pattern::noise, 30},
        {300, 40, Pattern::shape, 110},   {1, 50, Pattern::noise, 8},        {50, 1, Pattern::noise, 8},
        {3, 2, Pattern::noise, 1000},     {33, 33, Pattern::gradient, 0.4},  {170, 140, Pattern::noise, 63.5},
        {170, 140, Pattern::noise, 64},   {67, 33, Pattern::noise, 63.5},    {5, 90, Pattern::noise, 20},
        {90, 3, Pattern::gradient, 20},   {37, 23, Pattern::shape, 9},       {2, 2, Pattern::noise, 63.5},
    };
    for (const auto& c : cases)
        for (const bool alphaOnly : {false, true})
            for (const auto edges : {detail::BlurEdges::clamp, detail::BlurEdges::transparent}) {
                const std::size_t stride = std::size_t(c.width) * 4 + 8;  // rows with padding at their end
                std::vector<std::uint8_t> fast(stride * c.height, 7);
                const auto pixels = samplePixels(c.width, c.height, c.pattern);
                for (int y = 0; y < c.height; ++y)
                    std::copy_n(pixels.begin() + std::ptrdiff_t(y) * c.width * 4, c.width * 4, fast.begin() + std::ptrdiff_t(y * stride));
                std::vector<std::uint8_t> slow = fast;
                detail::blurInPlace(fast.data(), c.width, c.height, stride, c.sigma, edges, alphaOnly);
                reference::blurInPlace(slow.data(), c.width, c.height, stride, c.sigma,
                                       edges == detail::BlurEdges::clamp ? reference::Edges::clamp : reference::Edges::transparent,
                                       alphaOnly);
                // Box passes (done down the columns of a turned plane where the boxes are narrow)
                // sum and round exactly as the plain ones do.
                const bool exact = c.sigma >= 3;
                EXPECT_LE(largestDifference(fast, slow), exact ? 0 : 1)
                    << c.width << "x" << c.height << " sigma " << c.sigma << (alphaOnly ? " alpha" : " all")
                    << (edges == detail::BlurEdges::clamp ? " clamp" : " transparent");
            }
}

// A shadow's straight sides are blurred once and repeated: the same bytes as blurring every
// row and column, for rounded rectangles of both corner styles at fractional positions, a
// stadium (straight in one direction only), a bar running off two edges, shapes touching
// the image's edges, blurs from the exact kernel to wider than the straight part, both edge
// rules; and noise, where nothing repeats.
TEST(GaussianBlur, RepeatedRowsAndColumnsBlurredOnceGiveTheSameBytes) {
    struct ShapeCase {
        int width, height;
        Path shape;
        double sigma;
    };
    const std::vector<ShapeCase> cases{
        {120, 140, Path::roundedRect(Rect(20, 25, 80, 90), 12, CornerStyle::continuous), 6},
        {120, 140, Path::roundedRect(Rect(20.3, 25.6, 80.2, 90.7), 12), 1.5},
        {688, 808, Path::roundedRect(Rect(74, 74, 540, 660), 52, CornerStyle::continuous), 24},
        {200, 90, Path::roundedRect(Rect(10, 10, 180, 70), 35), 9},
        {150, 60, Path::roundedRect(Rect(-10, 20, 170, 20), 4), 3.2},
        {90, 90, Path::roundedRect(Rect(0, 0, 90, 90), 20), 5},
        {100, 100, Path::roundedRect(Rect(30, 30, 40, 40), 8), 40},
        {64, 64, Path::ellipse(Rect(8, 8, 48, 48)), 4},
    };
    for (const auto& c : cases)
        for (const auto edges : {detail::BlurEdges::transparent, detail::BlurEdges::clamp}) {
            BitmapContext context(c.width, c.height);
            context.painter().fill(c.shape, Color::sRGB(0.2, 0.4, 0.6, 0.9));
            const Image image = context.makeImage();
            std::vector<std::uint8_t> collapsed(image.bytes(), image.bytes() + image.bytesPerRow() * c.height);
            std::vector<std::uint8_t> plain = collapsed;
            detail::blurInPlace(collapsed.data(), c.width, c.height, image.bytesPerRow(), c.sigma, edges, true,
                                detail::RepeatedLines::collapse);
            detail::blurInPlace(plain.data(), c.width, c.height, image.bytesPerRow(), c.sigma, edges, true,
                                detail::RepeatedLines::blurEach);
            EXPECT_TRUE(collapsed == plain) << c.width << "x" << c.height << " sigma " << c.sigma
                                            << (edges == detail::BlurEdges::clamp ? " clamp" : " transparent");
        }
    auto noise = samplePixels(97, 61, Pattern::noise);
    auto plainNoise = noise;
    detail::blurInPlace(noise.data(), 97, 61, 97 * 4, 7, detail::BlurEdges::transparent, true);
    detail::blurInPlace(plainNoise.data(), 97, 61, 97 * 4, 7, detail::BlurEdges::transparent, true,
                        detail::RepeatedLines::blurEach);
    EXPECT_TRUE(noise == plainNoise);
}

TEST(GaussianBlur, BlurredAlphaIsTheShapesCoverageOnly) {
    BitmapContext context(80, 60);
    context.painter().fill(Rect(20, 15, 40, 30), Color::sRGB(0.9, 0.2, 0.1, 0.8));
    const Image shape = context.makeImage();

    for (const double sigma : {2.0, 12.0}) {
        const Image blurred = gaussianBlurredAlpha(shape, sigma);
        ASSERT_EQ(blurred.pixelWidth(), 80);
        ASSERT_EQ(blurred.pixelHeight(), 60);
        std::vector<std::uint8_t> expected(80 * 60 * 4);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x) expected[(std::size_t(y) * 80 + x) * 4 + 3] = shape.pixel(x, y).a;
        reference::blurInPlace(expected.data(), 80, 60, 80 * 4, sigma, reference::Edges::transparent, true);
        int worst = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x) {
                const PremultipliedPixel p = blurred.pixel(x, y);
                EXPECT_EQ(p.r | p.g | p.b, 0) << x << "," << y;  // colour is left to the tint
                worst = std::max(worst, std::abs(int(p.a) - int(expected[(std::size_t(y) * 80 + x) * 4 + 3])));
            }
        EXPECT_LE(worst, 1) << "sigma " << sigma;
    }
    // Nothing beyond the edges: an opaque image's corner fades (with extended edges it would
    // stay opaque).
    BitmapContext opaque(40, 40);
    opaque.painter().fill(Rect(0, 0, 40, 40), Color::black());
    const int corner = gaussianBlurredAlpha(opaque.makeImage(), 6).pixel(0, 0).a;
    EXPECT_GT(corner, 0);
    EXPECT_LT(corner, 128);
    EXPECT_EQ(gaussianBlurredAlpha(shape, 0).pixel(40, 30).a, shape.pixel(40, 30).a);
    EXPECT_EQ(gaussianBlurredAlpha(shape.withScale(2), 4).scale(), 2);
    EXPECT_TRUE(gaussianBlurredAlpha(Image(), 5).isNull());
}

// A shadow made in one bitmap's memory (its alpha read in place, straight sides blurred once,
// the tint written back) against the plain way: the shape filled into a bitmap, every line of
// its alpha blurred, the result tinted into another image. Byte for byte, the coverage, the
// tinted image and a second tint of the kept coverage, for rounded rectangles of both corner styles (a block's shadow among
// them), an area at fractional points, a shape past the area's edge, an ellipse (nothing
// repeats), an unblurred one and two overlapping subpaths, at scales 1, 2 and 3.
TEST(GaussianBlur, ShadowMadeInOneBitmapIsThePlainBlurTinted) {
    struct CoverageCase {
        Path shape;
        Rect area;
        double scale, sigma;
    };
    const Path twoParts = [] {
        Path path = Path::ellipse(Rect(10, 10, 60, 50));
        path.addPath(Path::roundedRect(Rect(25, 22, 50, 24), 5));
        return path;
    }();
    const std::vector<CoverageCase> cases{
        {Path::roundedRect(Rect(0, 0, 270, 330), 26, CornerStyle::continuous), Rect(-37, -37, 344, 404), 2, 24},
        {Path::roundedRect(Rect(12.3, 7.6, 80.2, 40.9), 9), Rect(0.4, -3.3, 101.5, 60.2), 2, 6},
        {Path::roundedRect(Rect(-20, 5, 140, 30), 15, CornerStyle::continuous), Rect(0, 0, 100, 40), 3, 4.5},
        {Path::ellipse(Rect(5, 5, 50, 40)), Rect(0, 0, 60, 50), 1, 2.5},
        {Path::roundedRect(Rect(4, 4, 40, 40), 8), Rect(0, 0, 48, 48), 2, 0},
        {twoParts, Rect(0, 0, 80, 70), 1, 3},
    };
    for (const auto& c : cases) {
        auto bitmap = BitmapContext::forSize(c.area.size, c.scale);
        bitmap->painter().translate(-c.area.origin.x, -c.area.origin.y);
        bitmap->painter().fill(c.shape, Color::black());
        const Image filled = bitmap->makeImage();
        const int width = filled.pixelWidth(), height = filled.pixelHeight();
        std::vector<std::uint8_t> plain(filled.bytes(), filled.bytes() + filled.bytesPerRow() * std::size_t(height));
        detail::blurInPlace(plain.data(), width, height, filled.bytesPerRow(), c.sigma * c.scale,
                            detail::BlurEdges::transparent, true, detail::RepeatedLines::blurEach);
        const Image before = Image::fromPremultipliedRGBA(width, height, plain.data(), filled.bytesPerRow(), c.scale);
        const Color tint = Color::sRGB(0.1, 0.2, 0.3, 0.28);
        const BlurredShadow shadow = blurredShadow(c.shape, c.area, c.scale, c.sigma * c.scale, tint);
        const BlurredCoverage& coverage = shadow.coverage;
        ASSERT_EQ(coverage.pixelWidth(), before.pixelWidth());
        ASSERT_EQ(coverage.pixelHeight(), before.pixelHeight());
        EXPECT_EQ(coverage.scale(), c.scale);
        int differing = 0, covered = 0;
        for (int y = 0; y < before.pixelHeight(); ++y)
            for (int x = 0; x < before.pixelWidth(); ++x) {
                differing += coverage.alpha(x, y) != before.pixel(x, y).a;
                covered += coverage.alpha(x, y) > 0;
            }
        EXPECT_EQ(differing, 0) << c.area.size.width << " sigma " << c.sigma << " scale " << c.scale;
        EXPECT_GT(covered, 0);
        for (const auto& [tinted, tintBefore] : {std::pair{shadow.image, tint}, std::pair{coverage.tinted(Color::white()), Color::white()}}) {
            const Image tintedBefore = before.tinted(tintBefore);
            ASSERT_EQ(tinted.pixelHeight(), tintedBefore.pixelHeight());
            EXPECT_TRUE(std::equal(tinted.bytes(), tinted.bytes() + tinted.bytesPerRow() * std::size_t(tinted.pixelHeight()),
                                   tintedBefore.bytes()));
            EXPECT_EQ(tinted.scale(), c.scale);
        }
    }
    for (const Rect& unusable : {Rect(0, 0, 0, 4), Rect(0, 0, 1e9, 4), Rect(std::numeric_limits<double>::quiet_NaN(), 0, 4, 4)}) {
        const BlurredShadow none = blurredShadow(Path::rect(Rect(0, 0, 4, 4)), unusable, 2, 3, Color::black());
        EXPECT_TRUE(none.coverage.isNull() && none.image.isNull());
    }
    EXPECT_TRUE(BlurredCoverage().tinted(Color::black()).isNull());
    EXPECT_EQ(blurredShadow(Path(), Rect(0, 0, 3, 3), 1, 2, Color::black()).coverage.alpha(1, 1), 0);
}
