#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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

// The running-sum blur against the plain one it replaced: same pixels, give or take one unit,
// on every edge rule, on all four bytes and on the alpha byte alone. Covers the exact kernel
// (sigma below 3), box widths on both sides of the 32-bit reciprocal's range, strips one
// pixel wide, and a sigma far beyond the image.
TEST(GaussianBlur, MatchesThePlainSeparableBlur) {
    const std::vector<BlurCase> cases{
        {64, 48, Pattern::noise, 1.5},    {64, 48, Pattern::noise, 2.9},     {97, 61, Pattern::noise, 3},
        {97, 61, Pattern::gradient, 6},   {120, 90, Pattern::shape, 17.3},   {200, 150, Pattern::noise, 30},
        {300, 40, Pattern::shape, 110},   {1, 50, Pattern::noise, 8},        {50, 1, Pattern::noise, 8},
        {3, 2, Pattern::noise, 1000},     {33, 33, Pattern::gradient, 0.4},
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
                EXPECT_LE(largestDifference(fast, slow), 1)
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
