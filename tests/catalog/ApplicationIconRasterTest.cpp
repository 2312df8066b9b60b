#include <gtest/gtest.h>

#include <cmath>

#include "catalog/ApplicationIconRaster.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLine.h"

namespace vintrel {
namespace {

namespace raster = ApplicationIconRaster;
using graphics::Rect;

// A tile at `scale` whose icon square holds one opaque rectangle given in icon units from the
// square's top-left corner (y downward); nothing else is drawn.
graphics::Image tileWithIcon(double scale, std::optional<Rect> iconRect) {
    graphics::BitmapContext tile(int(std::ceil(112 * scale)), int(std::ceil(126 * scale)), scale);
    if (iconRect) {
        // Icon units to bottom-up tile points: the square's top edge is the tile's top edge.
        const Rect r(12 + iconRect->minX(), 126 - iconRect->maxY(), iconRect->width(), iconRect->height());
        tile.painter().fill(r, graphics::Color::sRGB(1, 0, 0));
    }
    return tile.makeImage();
}

class ApplicationIconRasterTest : public ::testing::Test {
protected:
    void SetUp() override { graphics::ensureGuiApplication(); }
};

TEST_F(ApplicationIconRasterTest, ContentBoundsAreMeasuredInIconUnitsFromTheTopLeft) {
    struct Case {
        double scale;
        std::optional<Rect> icon;
        std::optional<Rect> bounds;
    };
    const Case cases[] = {
        {2, Rect(0, 0, 88, 88), Rect(0, 0, 88, 88)},
        {2, Rect(10, 20, 30, 40), Rect(10, 20, 30, 40)},
        {2, Rect(10.5, 0, 1, 1), Rect(10.5, 0, 1, 1)},  // half-point steps are whole pixels at 2×
        {3, Rect(44, 66, 22, 11), Rect(44, 66, 22, 11)},
        {2, std::nullopt, std::nullopt},               // fully transparent square
    };
    for (const auto& c : cases) {
        const auto bounds = raster::contentBounds(tileWithIcon(c.scale, c.icon));
        EXPECT_EQ(bounds.has_value(), c.bounds.has_value());
        if (bounds && c.bounds) {
            EXPECT_NEAR(bounds->minX(), c.bounds->minX(), 1e-9);
            EXPECT_NEAR(bounds->minY(), c.bounds->minY(), 1e-9);
            EXPECT_NEAR(bounds->width(), c.bounds->width(), 1e-9);
            EXPECT_NEAR(bounds->height(), c.bounds->height(), 1e-9);
        }
    }
    // Pixels outside the icon square (the caption band) do not count.
    graphics::BitmapContext tile(224, 252, 2);
    tile.painter().fill(Rect(0, 4, 112, 28), graphics::Color::white());
    EXPECT_EQ(raster::contentBounds(tile.makeImage()), std::nullopt);
    EXPECT_EQ(raster::contentBounds(graphics::Image()), std::nullopt);
}

TEST_F(ApplicationIconRasterTest, IconSquareIsWidenedToWholePixels) {
    EXPECT_EQ(raster::iconSquarePixelRect(224, 252), Rect(24, 0, 176, 176));
    EXPECT_EQ(raster::iconSquarePixelRect(280, 315), Rect(30, 0, 220, 220));
    // At 2.625 pixels a point across: 31.5 … 262.5 and a height of 230.48 grow outward.
    EXPECT_EQ(raster::iconSquarePixelRect(294, 330), Rect(31, 0, 232, 231));
}

TEST_F(ApplicationIconRasterTest, IconImageCropsToContentOrFallsBackToTheSquare) {
    const auto tile = tileWithIcon(2, Rect(10, 20, 30, 40));
    auto cropped = raster::iconImage(tile, std::nullopt);
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->pixelWidth(), 60);
    EXPECT_EQ(cropped->pixelHeight(), 80);
    // Given bounds are used as they are, even when they disagree with the pixels.
    auto given = raster::iconImage(tile, Rect(0, 0, 44, 22));
    ASSERT_TRUE(given);
    EXPECT_EQ(given->pixelWidth(), 88);
    EXPECT_EQ(given->pixelHeight(), 44);
    // Nothing visible, or bounds that miss the square: the whole square.
    for (const auto& [image, bounds] : {std::pair{tileWithIcon(2, std::nullopt), std::optional<Rect>()},
                                        std::pair{tile, std::optional<Rect>(Rect(200, 200, 10, 10))}}) {
        auto whole = raster::iconImage(image, bounds);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->pixelWidth(), 176);
        EXPECT_EQ(whole->pixelHeight(), 176);
    }
    EXPECT_EQ(raster::iconImage(graphics::Image(), std::nullopt), std::nullopt);
}

TEST_F(ApplicationIconRasterTest, WithoutTitleCentresTheIconInASquareAsTallAsTheTile) {
    const auto tile = tileWithIcon(2, Rect(0, 0, 88, 44));  // a 2:1 icon
    const auto image = raster::withoutTitle(tile, 63);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 252);
    EXPECT_EQ(image->pixelHeight(), 252);
    // The box is 63/126 of 252 = 126 pixels; the icon is 126 × 63, centred.
    EXPECT_EQ(image->pixel(126, 126).a, 255);
    EXPECT_EQ(image->pixel(64 + 2, 126).a, 255);
    EXPECT_EQ(image->pixel(60, 126).a, 0);
    EXPECT_EQ(image->pixel(126, 90).a, 0);
    EXPECT_EQ(raster::withoutTitle(graphics::Image(), 63), std::nullopt);
}

TEST_F(ApplicationIconRasterTest, TitleImageIsBlankOrAbsentWhenNothingCanBeDrawn) {
    EXPECT_EQ(raster::titleImage("Mail", 13, {0, 28}, 2), std::nullopt);
    EXPECT_EQ(raster::titleImage("Mail", 13, {80, 0}, 2), std::nullopt);
    EXPECT_EQ(raster::titleImage("Mail", 13, {NAN, 28}, 2), std::nullopt);
    for (const char* text : {"   ", ""}) {
        const auto blank = raster::titleImage(text, 13, {80.2, 28}, 2);
        ASSERT_TRUE(blank);
        EXPECT_EQ(blank->pixelWidth(), 161);
        EXPECT_EQ(blank->pixelHeight(), 56);
        for (int y = 0; y < 56; ++y)
            for (int x = 0; x < 161; ++x) ASSERT_EQ(blank->pixel(x, y).a, 0);
    }
    const auto tiny = raster::titleImage("Mail", 13, {0.1, 0.1}, 2);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->pixelWidth(), 1);
}

TEST_F(ApplicationIconRasterTest, TitleImageCentresItsInkAndSitsOnADescender) {
    const auto image = raster::titleImage("Mail", 13, {100, 28}, 2);
    ASSERT_TRUE(image);
    int first = 200, last = -1, lowest = -1;
    for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 200; ++x)
            if (image->pixel(x, y).a > 200 && image->pixel(x, y).r > 200) {  // white ink, not shadow
                first = std::min(first, x);
                last = std::max(last, x);
                lowest = std::max(lowest, y);
            }
    ASSERT_LT(first, last);
    EXPECT_NEAR((first + last + 1) / 2.0, 100.0, 2.0);
    // "Mail" has no descender: its ink ends at the baseline, one descender (in whole pixels)
    // above the bottom.
    const double descender = -graphics::Font::system(13, graphics::FontWeight::medium()).metrics().descender;
    EXPECT_NEAR(56 - 1 - lowest, std::ceil(2 * descender), 1.5);
}

TEST_F(ApplicationIconRasterTest, TitleWidthIsWholePointsAndLeavesRoom) {
    for (const char* text : {"Mail", "System Settings", "W", ""}) {
        const double width = raster::titleWidth(text, 13);
        const graphics::TextLine line(text, graphics::Font::system(13, graphics::FontWeight::medium()));
        EXPECT_EQ(width, std::floor(width)) << text;
        EXPECT_GE(width, line.width() + 2) << text;
        EXPECT_LT(width, std::max(line.width(), line.inkBounds().isNull() ? 0.0 : line.inkBounds().width()) + 3) << text;
    }
    EXPECT_EQ(raster::titleWidth("", 13), 2);
}

TEST_F(ApplicationIconRasterTest, WidthCacheIsEmptiedWholeWhenFull) {
    // Texts no earlier run has measured, so that every request below is a miss.
    static int run = 0;
    const std::string prefix = "run " + std::to_string(++run) + " ";
    int n = 0;
    while (raster::titleWidthCacheCount() < raster::kTitleWidthCacheLimit)
        raster::cachedTitleWidth(prefix + std::to_string(n++), 13);
    // A hit leaves everything in place …
    raster::cachedTitleWidth(prefix + "0", 13);
    EXPECT_EQ(raster::titleWidthCacheCount(), raster::kTitleWidthCacheLimit);
    // … the next miss empties the cache before it stores its own width.
    const double width = raster::cachedTitleWidth(prefix + "one more", 13);
    EXPECT_EQ(raster::titleWidthCacheCount(), 1u);
    EXPECT_EQ(width, raster::titleWidth(prefix + "one more", 13));
    // Font size is part of the key.
    raster::cachedTitleWidth(prefix + "one more", 14);
    EXPECT_EQ(raster::titleWidthCacheCount(), 2u);
}

TEST_F(ApplicationIconRasterTest, CompactTitleHeightIsAlignedToDevicePixels) {
    for (double displayScale : {1.0, 2.0, 3.0, 0.5}) {
        const double height = raster::compactTitleHeight(12, 1.5, displayScale);
        const double k = std::max(displayScale, 1.0);
        EXPECT_DOUBLE_EQ(height * k, std::round(height * k)) << displayScale;
        const auto metrics = graphics::Font::system(18, graphics::FontWeight::medium()).metrics();
        EXPECT_GE(height, metrics.ascender - metrics.descender + metrics.leading - 1e-9);
        EXPECT_LT(height, metrics.ascender - metrics.descender + metrics.leading + 2.0 / k);
    }
}

TEST_F(ApplicationIconRasterTest, FittedIconFrameKeepsTheAspectRatio) {
    const graphics::Image wide = graphics::BitmapContext(200, 100).makeImage();
    const graphics::Image tall = graphics::BitmapContext(50, 100).makeImage();
    struct Case {
        std::optional<graphics::Image> image;
        Rect rect;
        bool top;
        Rect frame;
    };
    const Case cases[] = {
        {wide, {0, 0, 100, 100}, false, {0, 25, 100, 50}},
        {wide, {0, 0, 100, 100}, true, {0, 50, 100, 50}},
        {tall, {10, 20, 100, 100}, false, {35, 20, 50, 100}},
        {std::nullopt, {1, 2, 3, 4}, true, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(raster::fittedIconFrame(c.image, c.rect, c.top), c.frame);
}

}  // namespace
}  // namespace vintrel
