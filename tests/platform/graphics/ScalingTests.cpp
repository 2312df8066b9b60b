// The drawing layer's own enlargement against the Qt scaling it stands in for. Qt headers
// appear here because Qt's result is the reference.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImagePrivate.h"
#include "platform/graphics/ImageScalingPrivate.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"

using namespace vintrel::graphics;

namespace {

// Premultiplied qtNoise (each colour byte no more than its alpha), or opaque noise.
QImage qtNoise(int w, int h, bool opaque, std::uint32_t seed) {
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

std::string firstDifference(const QImage& a, const QImage& b, int tolerance = 0) {
    if (a.size() != b.size())
        return "size " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " against " +
               std::to_string(b.width()) + "x" + std::to_string(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int((a.pixel(x, y) >> shift) & 0xff) - int((b.pixel(x, y) >> shift) & 0xff)) > tolerance)
                    return "pixel " + std::to_string(x) + "," + std::to_string(y);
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
            const QImage source = qtNoise(c.fromWidth, c.fromHeight, opaque, ++seed);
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
    EXPECT_TRUE(detail::smoothlyEnlarged(qtNoise(20, 20, true, 1), 10, 30, opaque).isNull());  // not an enlargement
    EXPECT_FALSE(opaque);
}

// Drawn in place, an enlargement gives the pixels of its enlarged copy drawn the usual way,
// and writes nothing the clip keeps out: whole targets, rectangles clipped, reaching past the
// edge, in both orientations, inside a transparency layer, laid over what is there when it is
// not opaque, and at part alpha. Where the draw cannot be made so (a rounded clip, edges between pixels, a smaller size) it declines
// and draws nothing.
TEST(ImageScaling, AnEnlargementDrawnInPlaceGivesThePixelsOfItsEnlargedCopy) {
    using Orientation = BitmapContext::Orientation;
    struct Case {
        const char* what;
        Orientation orientation;
        Rect rect;  // points, at scale 2
        std::optional<Rect> clip;
        bool inGroup = false;
        bool opaque = true;
        double alpha = 1;
        bool pathClip = false;
        bool drawn = true;
    };
    const Case cases[] = {
        {"the whole target, bottom-up", Orientation::bottomUp, {0, 0, 60, 40}, std::nullopt},
        {"the whole target, top-down", Orientation::topDown, {0, 0, 60, 40}, std::nullopt},
        {"clipped to a rectangle", Orientation::bottomUp, {5, 3, 50, 33}, Rect{12.5, 7, 20, 11.5}},
        {"clipped, top-down", Orientation::topDown, {5, 3, 50, 33}, Rect{12.5, 7, 20, 11.5}},
        {"reaching past the edges", Orientation::bottomUp, {-10, -6, 80, 52}, Rect{30, 0, 40, 40}},
        {"inside a transparency layer", Orientation::bottomUp, {5, 3, 50, 33}, Rect{10, 10, 30, 20}, true},
        {"not opaque, laid over what is there", Orientation::bottomUp, {5, 3, 50, 33}, Rect{10, 10, 30, 20}, false, false},
        {"at part alpha", Orientation::bottomUp, {5, 3, 50, 33}, Rect{10, 10, 30, 20}, false, true, 0.37},
        {"not opaque, at part alpha, top-down", Orientation::topDown, {5, 3, 50, 33}, std::nullopt, false, false, 0.71},
        {"at no alpha", Orientation::bottomUp, {5, 3, 50, 33}, std::nullopt, false, true, 0},
        {"under a rounded clip", Orientation::bottomUp, {5, 3, 50, 33}, Rect{10, 10, 30, 20}, false, true, 1, true, false},
        {"edges between pixels", Orientation::bottomUp, {5.25, 3, 50, 33}, std::nullopt, false, true, 1, false, false},
        {"made smaller", Orientation::bottomUp, {5, 3, 10, 10}, std::nullopt, false, true, 1, false, false},
    };
    std::uint32_t seed = 7;
    for (const Case& c : cases) {
        const Image picture = imageFromQImage(qtNoise(37, 23, c.opaque, ++seed), 2);
        const Image beneath = imageFromQImage(qtNoise(120, 80, false, ++seed), 2);
        auto draw = [&](bool inPlace, bool& drawn) {
            auto context = std::make_unique<BitmapContext>(120, 80, 2, c.orientation);
            Painter& painter = context->painter();
            painter.drawImage(beneath, {0, 0, 60, 40});
            painter.save();
            if (c.clip) {
                if (c.pathClip) painter.clip(Path::roundedRect(*c.clip, 4));
                else painter.clip(*c.clip);
            }
            if (c.inGroup) painter.beginTransparencyLayer();
            painter.setAlpha(c.alpha);
            drawn = true;
            if (inPlace) drawn = painter.drawEnlargedInPlace(picture, c.rect);
            else painter.drawImage(picture.resized(int(c.rect.width() * 2), int(c.rect.height() * 2)), c.rect);
            if (c.inGroup) painter.endTransparencyLayer();
            painter.restore();
            return qImageOf(context->makeImage());
        };
        bool drawn = false, unused = false;
        const QImage inPlace = draw(true, drawn);
        EXPECT_EQ(drawn, c.drawn) << c.what;
        if (c.drawn) {
            EXPECT_EQ(firstDifference(inPlace, draw(false, unused)), "") << c.what;
        } else {
            BitmapContext untouched(120, 80, 2, c.orientation);
            untouched.painter().drawImage(beneath, {0, 0, 60, 40});
            EXPECT_EQ(firstDifference(inPlace, qImageOf(untouched.makeImage())), "") << c.what << ": drew something";
        }
    }
}

// Laid over a picture at an alpha, an enlargement made in place is its enlarged copy laid over
// that picture pixel by pixel (premultiplied source over, each product rounded), whatever the
// alpha and wherever a row starts and ends: the rows are blended several pixels at a time.
TEST(ImageScaling, AnEnlargementLaidOverInPlaceIsItsCopyLaidOverPixelByPixel) {
    auto multiplied = [](std::uint32_t x, std::uint32_t a) {
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t t = ((x >> shift) & 0xff) * a;
            out |= ((t + (t >> 8) + 0x80) >> 8) << shift;
        }
        return out;
    };
    struct Case {
        double alpha;
        bool opaque;
        Rect rect;  // points, at scale 2
    };
    const Case cases[] = {
        {1, false, {5, 3, 50.5, 33}},   {0.7, true, {5, 3, 50.5, 33}}, {0.37, false, {4.5, 2, 51, 34.5}},
        {0.01, false, {5, 3, 50, 33}}, {0.99, true, {0, 0, 60, 40}},
    };
    std::uint32_t seed = 40;
    for (const Case& c : cases) {
        const Image picture = imageFromQImage(qtNoise(37, 23, c.opaque, ++seed), 2);
        const QImage beneath = qtNoise(120, 80, false, ++seed);
        BitmapContext context(120, 80, 2, BitmapContext::Orientation::topDown);
        Painter& painter = context.painter();
        painter.drawImage(imageFromQImage(beneath, 2), {0, 0, 60, 40});
        painter.setAlpha(c.alpha);
        ASSERT_TRUE(painter.drawEnlargedInPlace(picture, c.rect));
        const QImage drawn = qImageOf(context.makeImage());

        const int left = int(c.rect.origin.x * 2), top = int(c.rect.origin.y * 2);
        const QImage copy = qImageOf(picture.resized(int(c.rect.size.width * 2), int(c.rect.size.height * 2)));
        // The painter's alpha as drawn pictures are blended with: whole 256ths taken to 255ths.
        const std::uint32_t alpha = (std::uint32_t(c.alpha * 256) * 255) >> 8;
        QImage expected = beneath.copy();
        for (int y = 0; y < copy.height(); ++y)
            for (int x = 0; x < copy.width(); ++x) {
                auto& out = reinterpret_cast<std::uint32_t*>(expected.scanLine(top + y))[left + x];
                const std::uint32_t s = multiplied(reinterpret_cast<const std::uint32_t*>(copy.constScanLine(y))[x], alpha);
                out = s + multiplied(out, 255 - (s >> 24));
            }
        EXPECT_EQ(firstDifference(drawn, expected), "") << "alpha " << c.alpha;
    }
}

// Made off the painting thread, an enlargement is the one made on it; asked to stop, the
// work ends with nothing.
TEST(ImageScaling, AnEnlargementMadeInTheBackgroundIsTheUsualOneOrNothingOnceStopped) {
    const Image picture = imageFromQImage(qtNoise(120, 78, true, 5), 2);
    const Image usual = picture.resized(1511, 983);
    EXPECT_EQ(firstDifference(qImageOf(picture.resizedInBackground(1511, 983, {})), qImageOf(usual)), "");
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(picture.resizedInBackground(1511, 983, stop.get_token()).isNull());
}

// Memory the painting thread took is where a worker writes the enlargement, so that dropping it
// gives the memory back to where frames take theirs; memory someone else holds is left alone,
// and memory of another size is not written past.
TEST(ImageScaling, AnEnlargementInTheBackgroundIsWrittenOverTheMemoryGivenIt) {
    const Image picture = imageFromQImage(qtNoise(120, 78, false, 9), 2);
    const QImage usual = qImageOf(picture.resized(1511, 983));

    Image memory = Image::unwritten(1511, 983);
    const uchar* given = qImageOf(memory).constBits();
    const Image made = picture.resizedInBackground(1511, 983, {}, std::move(memory));
    EXPECT_EQ(qImageOf(made).constBits(), given);
    EXPECT_EQ(firstDifference(qImageOf(made), usual), "");
    EXPECT_EQ(made.scale(), 2);

    const Image shared = Image::unwritten(1511, 983);
    Image held = shared;
    EXPECT_NE(qImageOf(picture.resizedInBackground(1511, 983, {}, std::move(held))).constBits(), qImageOf(shared).constBits());
    EXPECT_EQ(firstDifference(qImageOf(picture.resizedInBackground(1511, 983, {}, Image::unwritten(1510, 983))), usual), "");
}
