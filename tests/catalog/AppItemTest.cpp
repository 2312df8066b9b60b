#include <gtest/gtest.h>

#include <cmath>

#include "catalog/AppItem.h"
#include "catalog/ApplicationIconRaster.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/IdenticalImages.h"
#include "platform/graphics/CompressedImages.h"

namespace vintrel {
namespace {

using foundation::FileUrl;
using graphics::Rect;

// A 224 × 252 tile (scale 2) whose icon square holds an opaque 44 × 44-point block at the
// square's top-left corner.
graphics::Image sampleTile() {
    graphics::BitmapContext tile(224, 252, 2);
    tile.painter().fill(Rect(12, 126 - 44, 44, 44), graphics::Color::sRGB(0, 0.5, 1));
    return tile.makeImage();
}

class AppItemTest : public ::testing::Test {
protected:
    void SetUp() override { graphics::ensureGuiApplication(); }
    AppItem item(std::optional<graphics::Image> tile = sampleTile()) const {
        return AppItem::make(FileUrl::fromPath("/Applications/Mail.app", true), "Mail", "tessival.test.mail", tile);
    }
};

TEST_F(AppItemTest, MakeDerivesBoundsAndIconFromTheTile) {
    const AppItem measured = item();
    ASSERT_TRUE(measured.iconContentBounds);
    EXPECT_EQ(*measured.iconContentBounds, Rect(0, 0, 44, 44));
    ASSERT_TRUE(measured.cachedIconImage);
    EXPECT_EQ(measured.cachedIconImage->pixelWidth(), 88);
    EXPECT_EQ(measured.rasterScale(), 2.0);
    EXPECT_EQ(measured.id(), FileUrl::fromPath("/Applications/Mail.app", true));

    // Given bounds win over measuring.
    const AppItem given = AppItem::make(measured.url, "Mail", std::nullopt, sampleTile(), Rect(0, 0, 22, 22));
    EXPECT_EQ(given.iconContentBounds, Rect(0, 0, 22, 22));
    EXPECT_EQ(given.cachedIconImage->pixelWidth(), 44);

    // No tile (or a null image): nothing to cut out.
    for (const auto& tile : {std::optional<graphics::Image>(), std::optional<graphics::Image>(graphics::Image())}) {
        const AppItem bare = item(tile);
        EXPECT_FALSE(bare.tileImage);
        EXPECT_FALSE(bare.iconContentBounds);
        EXPECT_FALSE(bare.cachedIconImage);
        EXPECT_FALSE(bare.rasterScale());
        EXPECT_EQ(bare.titledTileImage(13, 6, 72, std::nullopt, true), std::nullopt);
    }
}

TEST_F(AppItemTest, ApplicationsWithTheSameIconShareOneImage) {
    // Drawn apart, equal in every pixel: one tile and one icon in memory for both.
    const AppItem mail = item();
    const AppItem notes = AppItem::make(FileUrl::fromPath("/Applications/Notes.app", true), "Notes", std::nullopt,
                                        sampleTile());
    ASSERT_TRUE(mail.tileImage && notes.tileImage && mail.cachedIconImage && notes.cachedIconImage);
    EXPECT_TRUE(mail.tileImage->isSameImage(*notes.tileImage));
    EXPECT_TRUE(mail.cachedIconImage->isSameImage(*notes.cachedIconImage));

    // One pixel apart: each keeps its own.
    graphics::BitmapContext other(224, 252, 2);
    other.painter().fill(Rect(12, 126 - 44, 44, 44), graphics::Color::sRGB(0, 0.5, 1));
    other.painter().fill(Rect(20, 100, 0.5, 0.5), graphics::Color::sRGB(1, 0, 0));
    const AppItem different = AppItem::make(FileUrl::fromPath("/Applications/Maps.app", true), "Maps", std::nullopt,
                                            other.makeImage());
    ASSERT_TRUE(different.tileImage && different.cachedIconImage);
    EXPECT_FALSE(different.tileImage->isSameImage(*mail.tileImage));
    EXPECT_FALSE(different.cachedIconImage->isSameImage(*mail.cachedIconImage));
}

// A tile kept compressed gives what the tile it was made from gives: its pixels, its icon and
// the tiles composed from it, also once its inflated pixels were dropped.
TEST_F(AppItemTest, ATileKeptCompressedGivesWhatItsTileGave) {
    const AppItem plain = item();
    AppItem kept = item();
    kept.keepTileCompressedWhileUnused();
    ASSERT_TRUE(kept.tileImage && kept.cachedIconImage);
    EXPECT_TRUE(graphics::CompressedImages::isKeptCompressed(*kept.tileImage));
    EXPECT_TRUE(graphics::CompressedImages::isKeptCompressed(*kept.cachedIconImage));
    graphics::CompressedImages::setResidentLimit(0);
    graphics::CompressedImages::setResidentLimit(graphics::CompressedImages::kDefaultResidentLimit);
    EXPECT_EQ(kept.iconContentBounds, plain.iconContentBounds);
    EXPECT_TRUE(graphics::IdenticalImages::samePixels(*kept.tileImage, *plain.tileImage));
    EXPECT_TRUE(graphics::IdenticalImages::samePixels(*kept.cachedIconImage, *plain.cachedIconImage));
    const auto composed = kept.titledTileImage(13, 6, 72, std::nullopt, true);
    const auto reference = plain.titledTileImage(13, 6, 72, std::nullopt, true);
    ASSERT_TRUE(composed && reference);
    EXPECT_TRUE(graphics::IdenticalImages::samePixels(*composed, *reference));
}

TEST_F(AppItemTest, TitledTileWidensOnlyForWideCaptions) {
    const AppItem app = item();
    struct Case {
        std::optional<double> captionWidth;
        int width;
    };
    const Case cases[] = {
        {200, 400},          // ceil(2 × 200) = 400: 88 pixels added on each side
        {80, 224},           // narrower than the tile: the tile's width
        {std::nullopt, 224}, // the tile's own caption width
        {113, 226},          // 226 − 224 = 2: one pixel on each side
        {0, 224},
    };
    for (const auto& c : cases) {
        const auto image = app.titledTileImage(13, 6, 72, c.captionWidth, true);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), 252);
    }
    EXPECT_EQ(app.titledTileImage(13, 6, 72, 1e12, true), std::nullopt);
}

TEST_F(AppItemTest, TitledTileCentresIconSpacingAndCaptionAsOneBlock) {
    // Icon 72, spacing 6, caption 28: margin (126 − 28 − 6 − 72) / 2 = 10 points.
    const auto image = item().titledTileImage(13, 6, 72, std::nullopt, false);
    ASSERT_TRUE(image);
    // The icon (a square block) is fitted into (20, 44, 72, 72) against its top: rows 10…82
    // points from the top, columns 20…92.
    EXPECT_EQ(image->pixel(2 * 56, 2 * 46).a, 255);
    EXPECT_EQ(image->pixel(2 * 56, 2 * 9).a, 0);
    EXPECT_EQ(image->pixel(2 * 56, 2 * 83).a, 0);
    EXPECT_EQ(image->pixel(2 * 19, 2 * 46).a, 0);
    EXPECT_EQ(image->pixel(2 * 93, 2 * 46).a, 0);
    // Without the caption the band stays empty; with it there is ink in the band.
    auto inkInBand = [](const graphics::Image& tile) {
        for (int y = 2 * (126 - 38); y < 2 * (126 - 10); ++y)
            for (int x = 0; x < tile.pixelWidth(); ++x)
                if (tile.pixel(x, y).a > 0) return true;
        return false;
    };
    EXPECT_FALSE(inkInBand(*image));
    EXPECT_TRUE(inkInBand(*item().titledTileImage(13, 6, 72, std::nullopt, true)));
}

}  // namespace
}  // namespace vintrel
