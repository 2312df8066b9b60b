#include <gtest/gtest.h>

#include <vector>

#include "ui-kit/BlockSurfaceBackdrop.h"

namespace vintrel {
namespace {

using graphics::Image;

// Left half black, right half white: a blur must soften the seam.
Image halves(int width, int height) {
    std::vector<std::uint8_t> bytes(std::size_t(width) * height * 4, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            for (int c = 0; c < 3; ++c) bytes[(std::size_t(y) * width + x) * 4 + c] = 0;
    return Image::fromPremultipliedRGBA(width, height, bytes.data(), std::size_t(width) * 4);
}

TEST(BlockSurfaceBackdropTest, FrostingBlursWithinTheImageExtentAndKeepsOpaqueEdges) {
    Image frosted = BlockSurfaceBackdrop::renderFrosted(halves(400, 40));
    ASSERT_FALSE(frosted.isNull());
    EXPECT_EQ(frosted.pixelWidth(), 400);
    EXPECT_EQ(frosted.pixelHeight(), 40);
    // The seam is spread over many pixels; the edges stay opaque (extended, not faded).
    EXPECT_GT(frosted.pixel(180, 20).r, 40);
    EXPECT_LT(frosted.pixel(220, 20).r, 215);
    EXPECT_EQ(frosted.pixel(0, 0).a, 255);
    EXPECT_EQ(frosted.pixel(399, 39).a, 255);
    EXPECT_TRUE(BlockSurfaceBackdrop::renderFrosted(Image()).isNull());
    EXPECT_TRUE(BlockSurfaceBackdrop::frostedImage(Image()).isNull());
}

TEST(BlockSurfaceBackdropTest, CacheIsKeyedByTheImageObjectAndBoundedByBytes) {
    BlockSurfaceBackdrop::cache().removeAllObjects();
    Image picture = halves(64, 64);
    Image first = BlockSurfaceBackdrop::frostedImage(picture);
    EXPECT_TRUE(first.isSameImage(BlockSurfaceBackdrop::frostedImage(picture)));
    // Equal pixels in another object render anew.
    EXPECT_FALSE(first.isSameImage(BlockSurfaceBackdrop::frostedImage(halves(64, 64))));

    // Three frosted rasters of 6.25 MB pass the 16 MiB limit: the oldest goes.
    BlockSurfaceBackdrop::cache().removeAllObjects();
    std::vector<Image> pictures{halves(1250, 1250), halves(1250, 1250), halves(1250, 1250)};
    for (auto& p : pictures) BlockSurfaceBackdrop::frostedImage(p);
    EXPECT_EQ(BlockSurfaceBackdrop::cache().count(), 2u);
    EXPECT_FALSE(BlockSurfaceBackdrop::cache().object(pictures[0]).has_value());
    EXPECT_LE(BlockSurfaceBackdrop::cache().totalCost(), BlockSurfaceBackdrop::cacheCostLimit);
}

}  // namespace
}  // namespace vintrel
