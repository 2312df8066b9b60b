// The drawing layer's own enlargement against the Qt scaling it stands in for. Qt headers
// appear here because Qt's result is the reference.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImagePrivate.h"
#include "platform/graphics/ImageScalingPrivate.h"

using namespace vintrel::graphics;

namespace {

// Premultiplied noise (each colour byte no more than its alpha), or opaque noise.
QImage noise(int w, int h, bool opaque, std::uint32_t seed) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
            const std::uint32_t a = opaque ? 255 : next();
            const std::uint32_t r = next() * a / 255, g = next() * a / 255, b = next() * a / 255;
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return image;
}

std::string firstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return "size " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " against " +
               std::to_string(b.width()) + "x" + std::to_string(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return {};
}

}  // namespace

// Enlargements by small and large factors, by a factor in one direction only, of strips one
// pixel wide, with and without transparency, and the desktop picture's own case: every pixel
// the same as Qt's smooth scaling gives.
TEST(ImageScaling, EnlargementGivesTheSamePixelsAsQtsSmoothScaling) {
    struct Case {
        int fromWidth, fromHeight, toWidth, toHeight;
    };
    const std::vector<Case> cases{
        {7, 5, 8, 6},       {7, 5, 29, 23},    {16, 16, 16, 40},  {16, 16, 41, 16},    {1, 9, 5, 20},
        {9, 1, 31, 3},      {2, 2, 301, 211},  {37, 23, 111, 69}, {100, 60, 251, 151}, {120, 78, 302, 197},
        {1200, 780, 3024, 1966},
    };
    std::uint32_t seed = 99;
    for (const Case& c : cases)
        for (const bool opaque : {false, true}) {
            const QImage source = noise(c.fromWidth, c.fromHeight, opaque, ++seed);
            const QImage expected = source.scaled(c.toWidth, c.toHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                        .convertToFormat(nativeImageFormat);
            bool resultOpaque = false;
            const QImage enlarged = detail::smoothlyEnlarged(source, c.toWidth, c.toHeight, resultOpaque);
            const std::string where = std::to_string(c.fromWidth) + "x" + std::to_string(c.fromHeight) + " to " +
                                      std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight) +
                                      (opaque ? " opaque" : "");
            EXPECT_EQ(firstDifference(enlarged, expected), "") << where;
            EXPECT_EQ(resultOpaque, opaque) << where;
            // Through the image API, which knows the result's opacity without a scan.
            const Image resized = imageFromQImage(source, 2).resized(c.toWidth, c.toHeight);
            EXPECT_EQ(firstDifference(qImageOf(resized), expected), "") << where;
            EXPECT_EQ(resized.isOpaque(), opaque) << where;
            EXPECT_EQ(resized.scale(), 2);
        }
    bool opaque = true;
    EXPECT_TRUE(detail::smoothlyEnlarged(noise(20, 20, true, 1), 10, 30, opaque).isNull());  // not an enlargement
    EXPECT_FALSE(opaque);
}
