#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "blocks/BlockTextRaster.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/layers/TextLayer.h"

namespace vintrel {
namespace {

using BlockTextRaster::TextSpec;
using graphics::FontWeight;
using graphics::TextAlignment;

TextSpec spec(std::string text, graphics::Size box, TextAlignment alignment = TextAlignment::left) {
    return {std::move(text), 12, FontWeight::medium(), box, 2, alignment};
}

TEST(BlockTextRaster, KeysJoinEveryInputInItsShortestExactForm) {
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
    EXPECT_EQ(BlockTextRaster::raster(spec("Shared title", {80, 20})), first);
    EXPECT_NE(BlockTextRaster::raster(spec("Shared title", {80, 20}, TextAlignment::right)), first);
    EXPECT_NE(BlockTextRaster::raster(spec("Shared title", {80.5, 20})), first);
    EXPECT_EQ(first->image.pixelWidth(), 160);
    EXPECT_EQ(first->image.pixelHeight(), 40);
    // A box 80.25 wide needs a partly covered pixel column; 20.3 high is cut to 40 rows.
    auto odd = BlockTextRaster::raster(spec("Shared title", {80.25, 20.3}));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->image.pixelWidth(), 161);
    EXPECT_EQ(odd->image.pixelHeight(), 40);
}

TEST(BlockTextRaster, NoBoxNoRasterAndNothingCached) {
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
    EXPECT_EQ(BlockTextRaster::raster(spec("Wide two", {2000, 200})), second);
    // The first was evicted: asking again draws it anew.
    auto again = BlockTextRaster::raster(spec("Wide one", {2000, 200}));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
}

TEST(BlockTextRaster, InkBoundsCountPixelsOfAlpha65AndMore) {
    std::vector<std::uint8_t> pixels(20 * 10 * 4, 0);
    auto put = [&](int x, int y, std::uint8_t alpha) { pixels[(y * 20 + x) * 4 + 3] = alpha; };
    put(4, 2, 255);
    put(15, 8, 64);  // too faint to count
    const auto image = graphics::Image::fromPremultipliedRGBA(20, 10, pixels.data(), 80);
    const auto ink = BlockTextRaster::inkBounds(image, {2, 2});
    ASSERT_TRUE(ink.has_value());
    EXPECT_EQ(*ink, graphics::Rect(0.5 * 4, 0.5 * 2, 0.5, 0.5));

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
    EXPECT_GT(inked, 100);
    EXPECT_EQ(differing, 0);
    // Truncated to the box: ink stays inside it.
    const auto ink = BlockTextRaster::inkBounds(*raster, 2);
    ASSERT_TRUE(ink.has_value());
    EXPECT_LE(ink->maxX(), 70);
    EXPECT_EQ(raster->inkBounds, ink);  // remembered in the shared raster
}

}  // namespace
}  // namespace vintrel
