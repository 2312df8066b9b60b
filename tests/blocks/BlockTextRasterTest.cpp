/*
 * Checks the drawing of block texts into shared pictures and the measurements taken from their
 * ink. A TextSpec becomes a key, the key finds or creates a raster in a cache bounded by cost, and
 * the ink bounds found in that raster are stored in it for later users. The metrics tests build on
 * this: list titles are placed by the middle of their ink and baselines by the top of an "H", each
 * with a cache of its own. These caches are shared by the tests of one process, so the tests
 * compare counts with an earlier value or clear the cache first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "blocks/BlockTextRaster.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/TextLine.h"
#include "platform/layers/TextLayer.h"
#include <cmath>

namespace vintrel {
namespace {

using BlockTextRaster::TextSpec;
using graphics::FontWeight;
using graphics::TextAlignment;

// Fixes 12-point medium type at scale 2, so that requests made through it differ just by text, box
// or alignment.
TextSpec spec(std::string text, graphics::Size box, TextAlignment alignment = TextAlignment::left) {
    return {std::move(text), 12, FontWeight::medium(), box, 2, alignment};
}

TEST(BlockTextRaster, KeysJoinEveryInputInItsShortestExactForm) {
    // Whole numbers keep their ".0" and others take the shortest digits that give the same double,
    // so equal values spell equal keys. A bar inside the text is not escaped; the key stays
    // unambiguous because none of the six fields after the text can contain one.
    EXPECT_EQ(BlockTextRaster::textKey({"H", 12, FontWeight::regular(), {9, 15}, 2, TextAlignment::left}),
              "H|12.0|0.0|9.0|15.0|2.0|left");
    EXPECT_EQ(BlockTextRaster::textKey({"a|b", 13.5, FontWeight::medium(), {60.25, 22}, 3, TextAlignment::center}),
              "a|b|13.5|0.23|60.25|22.0|3.0|center");
    EXPECT_EQ(BlockTextRaster::textKey({"", 0.1, FontWeight::semibold(), {1e-7, 0}, 2, TextAlignment::right}),
              "|0.1|0.3|1e-07|0.0|2.0|right");
}

TEST(BlockTextRaster, EqualRequestsShareOneRasterAndAnyDifferenceMakesAnother) {
    auto first = BlockTextRaster::raster(spec("Shared title", {80, 20}));
    ASSERT_NE(first, nullptr);
    // Identity is compared, not content: an equal request must return the very same raster.
    EXPECT_EQ(BlockTextRaster::raster(spec("Shared title", {80, 20})), first);
    EXPECT_NE(BlockTextRaster::raster(spec("Shared title", {80, 20}, TextAlignment::right)), first);
    EXPECT_NE(BlockTextRaster::raster(spec("Shared title", {80.5, 20})), first);
    EXPECT_EQ(first->image.pixelWidth(), 160);
    EXPECT_EQ(first->image.pixelHeight(), 40);
    // A box 80.25 wide needs a partly covered pixel column; 20.3 high is cut to 40 rows.
    auto odd = BlockTextRaster::raster(spec("Shared title", {80.25, 20.3}));
    ASSERT_NE(odd, nullptr);
    // The two sides round differently: 80.25 × 2 = 160.5 goes up to 161 columns, while 20.3 × 2 =
    // 40.6 goes down to 40 rows.
    EXPECT_EQ(odd->image.pixelWidth(), 161);
    EXPECT_EQ(odd->image.pixelHeight(), 40);
}

TEST(BlockTextRaster, NoBoxNoRasterAndNothingCached) {
    // Earlier tests may have filled the cache, so the check is that the count does not move, not
    // that it is zero.
    const std::size_t before = BlockTextRaster::cache().count();
    EXPECT_EQ(BlockTextRaster::raster(spec("Nothing", {0, 20})), nullptr);
    EXPECT_EQ(BlockTextRaster::raster(spec("Nothing", {-5, 20})), nullptr);
    EXPECT_EQ(BlockTextRaster::raster(spec("Nothing", {20, 0.2})), nullptr);  // under one pixel row
    EXPECT_EQ(BlockTextRaster::cache().count(), before);
}

TEST(BlockTextRaster, TheCacheKeepsToItsCostLimit) {
    // Each raster is 4000 × 400 pixels: 6.4 MB of its own.
    auto first = BlockTextRaster::raster(spec("Wide one", {2000, 200}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BlockTextRaster::cache().totalCostLimit(), BlockTextRaster::kCacheTotalCostLimit);
    auto second = BlockTextRaster::raster(spec("Wide two", {2000, 200}));
    ASSERT_NE(second, nullptr);
    EXPECT_LE(BlockTextRaster::cache().totalCost(), BlockTextRaster::kCacheTotalCostLimit);
    // The newest raster must survive its own insertion. The test needs a limit too small for both
    // wide rasters, 12.8 MB of pixels together; if it were raised until both fit, the first would
    // stay and the last check would fail.
    EXPECT_EQ(BlockTextRaster::raster(spec("Wide two", {2000, 200})), second);
    // The first was evicted: asking again draws it anew.
    auto again = BlockTextRaster::raster(spec("Wide one", {2000, 200}));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
}

TEST(BlockTextRaster, InkBoundsCountPixelsOfAlpha65AndMore) {
    std::vector<std::uint8_t> pixels(20 * 10 * 4, 0);
    // Four bytes per pixel in rows of 80 bytes, with alpha as the fourth. The colour bytes stay
    // zero, which shows that ink is judged by alpha alone.
    auto put = [&](int x, int y, std::uint8_t alpha) { pixels[(y * 20 + x) * 4 + 3] = alpha; };
    put(4, 2, 255);
    put(15, 8, 64);  // too faint to count
    const auto image = graphics::Image::fromPremultipliedRGBA(20, 10, pixels.data(), 80);
    const auto ink = BlockTextRaster::inkBounds(image, {2, 2});
    ASSERT_TRUE(ink.has_value());
    // One pixel at column 4, row 2 becomes a rectangle at (2, 1) with sides of half a point,
    // because scale 2 halves each pixel measure.
    EXPECT_EQ(*ink, graphics::Rect(0.5 * 4, 0.5 * 2, 0.5, 0.5));

    // One step more alpha brings the second pixel in. Both end pixels count, so columns 4 to 15
    // make a width of 12 and rows 2 to 8 a height of 7.
    put(15, 8, 65);
    EXPECT_EQ(BlockTextRaster::inkBounds(graphics::Image::fromPremultipliedRGBA(20, 10, pixels.data(), 80), {1, 1}),
              graphics::Rect(4, 2, 12, 7));

    std::vector<std::uint8_t> faint(20 * 10 * 4, 40);
    EXPECT_EQ(BlockTextRaster::inkBounds(graphics::Image::fromPremultipliedRGBA(20, 10, faint.data(), 80), {2, 2}),
              std::nullopt);
    EXPECT_EQ(BlockTextRaster::inkBounds(graphics::Image(), {2, 2}), std::nullopt);
}

TEST(BlockTextRaster, RasterMatchesALiveTextLayerPixelForPixel) {
    const TextSpec text{"Utilities and more", 13, FontWeight::semibold(), {70, 18}, 2, TextAlignment::left};
    auto raster = BlockTextRaster::raster(text);
    ASSERT_NE(raster, nullptr);

    graphics::BitmapContext context(140, 36, 2);
    auto layer = layers::TextLayer::create();
    layer->setString(text.text);
    layer->setFont(graphics::Font::system(13, FontWeight::semibold()));
    layer->setFontSize(13);
    layer->setTruncation(layers::TextTruncation::end);
    layer->setContentsScale(2);
    layer->setFrame({0, 0, 70, 18});
    layer->render(context.painter());
    const graphics::Image live = context.makeImage();

    ASSERT_EQ(raster->image.pixelWidth(), live.pixelWidth());
    ASSERT_EQ(raster->image.pixelHeight(), live.pixelHeight());
    int differing = 0, inked = 0;
    for (int y = 0; y < live.pixelHeight(); ++y)
        for (int x = 0; x < live.pixelWidth(); ++x) {
            differing += raster->image.pixel(x, y) != live.pixel(x, y);
            inked += live.pixel(x, y).a > 0;
        }
    // Two blank pictures would agree as well, so enough ink must be present before a difference of
    // zero means anything.
    EXPECT_GT(inked, 100);
    EXPECT_EQ(differing, 0);
    // Truncated to the box: ink stays inside it.
    const auto ink = BlockTextRaster::inkBounds(*raster, 2);
    ASSERT_TRUE(ink.has_value());
    EXPECT_LE(ink->maxX(), 70);
    // Drawing alone leaves inkBounds unset; the inkBounds call that takes the raster itself stores
    // its result there.
    EXPECT_EQ(raster->inkBounds, ink);  // remembered in the shared raster
}

// The rightmost column holding any ink, -1 when none.
int rightmostInkColumn(const graphics::Image& image) {
    int column = -1;
    // Each row is searched just to the right of the best column so far: after ink in column 5, the
    // next row starts at 6. Here the faintest alpha counts, unlike in inkBounds.
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = column + 1; x < image.pixelWidth(); ++x)
            if (image.pixel(x, y).a > 0) column = x;
    return column;
}

// A block title gets a box as wide as the line measures, and a layout scale makes its font
// size fractional: drawn at twice the density such a line must still fit its box whole, as
// it does on the page, where nothing clips it.
TEST(BlockTextRaster, ALineInTheBoxOfItsMeasuredWidthKeepsItsLastGlyph) {
    for (const double fontSize : {12.0, 12.3, 12.84, 13.4})
        for (const auto weight : {FontWeight::medium(), FontWeight::semibold()})
            for (const char* text : {"Wave Renamed", "Приложения не найдены."}) {
                SCOPED_TRACE(std::string(text) + " at " + std::to_string(fontSize));
                const graphics::TextLine line(text, graphics::Font::system(fontSize, weight));
                // Rounds the width up to a whole pixel at scale 2: 71.3 points are 142.6 pixels,
                // which become 143, or 71.5 points.
                const double measured = std::ceil(2 * line.width()) / 2;
                const auto fitted = BlockTextRaster::raster({text, fontSize, weight, {measured, 24}, 2, TextAlignment::left});
                // The same line with 12 points to spare is the reference. Both start at the left,
                // so a cut or shortened last glyph would end in another column.
                const auto roomy = BlockTextRaster::raster({text, fontSize, weight, {measured + 12, 24}, 2, TextAlignment::left});
                ASSERT_TRUE(fitted && roomy);
                EXPECT_EQ(rightmostInkColumn(fitted->image), rightmostInkColumn(roomy->image));
            }
}


// ---- Metrics

double medium(const std::string& text, double size) {
    return graphics::TextLine(text, graphics::Font::system(size, FontWeight::medium())).width();
}

TEST(BlockTextRasterMetrics, ListTitleWidthsAndCentres) {
    using BlockTextRaster::listTitleFrame;
    const std::string longName = "A rather long application name indeed";
    ASSERT_GT(medium(longName, 13), 120);
    struct Case {
        std::string text;
        double width;
        double expectedWidth;
    } cases[] = {
        {longName, 50, 50},                                    // capped by the room there is
        {"Mail", 200, std::ceil(medium("Mail", 13)) + 4},      // natural width plus 4
        {"", 200, 4},                                          // no text: the 4 points alone
        {"", 0.5, 1},                                          // never narrower than a point
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
        // The width is the rounded-up text width plus 4, held to the room given and then to at
        // least 1; the height is 28 whatever the text. Room of 0.5 for an empty text therefore
        // gives 1.
        const auto frame = listTitleFrame({c.text, 12, c.width, 40, 13, 2});
        EXPECT_EQ(frame.width(), c.expectedWidth);
        EXPECT_EQ(frame.height(), 28);
        EXPECT_EQ(frame.minX(), 12);
    }
    // Letters centred on the icon: the ink's middle lies on iconMidY (within a pixel).
    const auto frame = listTitleFrame({"Centred", 0, 200, 40, 13, 2});
    // This request must repeat the text, size, weight, box, scale and alignment listTitleFrame
    // used, or it would get a fresh raster without ink bounds.
    auto raster = BlockTextRaster::raster({"Centred", 13, FontWeight::medium(), frame.size, 2, TextAlignment::left});
    ASSERT_TRUE(raster && raster->inkBounds);  // the title's own raster, ink found while drawing
    // Ink is measured down from the top of the picture while the frame counts upwards, hence the
    // subtraction from maxY.
    EXPECT_NEAR(frame.maxY() - raster->inkBounds->midY(), 40, 0.5);
    EXPECT_NE(frame.minY(), 40 - 14);
}

TEST(BlockTextRasterMetrics, NoInkCentresTheBoxAndCachesNothing) {
    const std::size_t before = BlockTextRaster::listCenterCache().count();
    const auto frame = BlockTextRaster::listTitleFrame({"   ", 5, 200, 40, 13, 2});
    EXPECT_EQ(frame.minY(), 40 - 14);
    EXPECT_EQ(BlockTextRaster::listCenterCache().count(), before);
}

TEST(BlockTextRasterMetrics, AListTitleMeasuresACachedRasterOnceAndSharesIt) {
    const std::string text = "Shared list title";
    // The box must equal the one listTitleFrame works out, or the two would not share a key.
    const double width = std::ceil(medium(text, 13)) + 4;
    // Another user drew the same text key first, without measuring it.
    auto shared = BlockTextRaster::raster({text, 13, FontWeight::medium(), {width, 28}, 2, TextAlignment::left});
    ASSERT_TRUE(shared);
    ASSERT_FALSE(shared->inkBounds);
    const auto first = BlockTextRaster::listTitleFrame({text, 0, 300, 50, 13, 1});  // scale 1 counts as 2
    ASSERT_TRUE(shared->inkBounds);
    EXPECT_EQ(BlockTextRaster::raster({text, 13, FontWeight::medium(), {width, 28}, 2, TextAlignment::left}), shared);
    // Every centre forgotten: the stored ink is used again, never the pixels.
    BlockTextRaster::listCenterCache().removeAllObjects();
    // Planted ink from 4 to 14 has its middle 9 below the top, so the frame starts at 50 − (28 −
    // 9) = 31. The raster in the cache is changed by this, so another test should not reuse the
    // same text and box.
    shared->inkBounds = graphics::Rect(0, 4, width, 10);
    const auto second = BlockTextRaster::listTitleFrame({text, 0, 300, 50, 13, 2});
    EXPECT_EQ(second.minY(), 50 - (28 - 9));
    // If the real ink had the same middle as the planted one, the check above would prove nothing.
    EXPECT_NE(first.minY(), second.minY());
    EXPECT_LE(BlockTextRaster::listCenterCache().countLimit(), BlockTextRaster::kListCenterCacheCountLimit);
}

TEST(BlockTextRasterMetrics, BaselineOffsetsAreCachedOncePerKeyAndBounded) {
    const auto font = graphics::Font::system(15, FontWeight::semibold());
    const std::size_t before = BlockTextRaster::baselineCache().count();
    const double offset = BlockTextRaster::baselineOffset(15, FontWeight::semibold());
    // The count grows by one unless the cache is already full at 64. This relies on no earlier
    // test having asked for 15-point semibold.
    EXPECT_EQ(BlockTextRaster::baselineCache().count(), std::min<std::size_t>(before + 1, 64));
    EXPECT_EQ(BlockTextRaster::baselineOffset(15, FontWeight::semibold()), offset);
    EXPECT_EQ(BlockTextRaster::baselineCache().count(), std::min<std::size_t>(before + 1, 64));
    // The top of the "H" plus its cap height lands near the ascender's baseline.
    EXPECT_NEAR(offset, font.metrics().ascender, 1.5);
    EXPECT_GT(offset, font.metrics().capHeight);

    // Seventy sizes, 8 to 77, are more than the cache may hold, so it must end exactly at its
    // limit.
    for (int size = 8; size < 8 + 70; ++size) BlockTextRaster::baselineOffset(size, FontWeight::regular());
    EXPECT_EQ(BlockTextRaster::baselineCache().count(), BlockTextRaster::kBaselineCacheCountLimit);
}

TEST(BlockTextRasterMetrics, ABaselineWithoutInkIsTheAscenderAndNotCached) {
    // Emptied first, so that a count of zero at the end shows the fallback value was not stored.
    BlockTextRaster::baselineCache().removeAllObjects();
    // So small that no pixel of the "H" reaches the ink threshold.
    const double size = 0.2;
    EXPECT_EQ(BlockTextRaster::baselineOffset(size, FontWeight::regular()),
              graphics::Font::system(size, FontWeight::regular()).metrics().ascender);
    EXPECT_EQ(BlockTextRaster::baselineCache().count(), 0u);
}

}  // namespace
}  // namespace vintrel
