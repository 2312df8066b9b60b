#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"

using namespace vintrel::graphics;

// A part that shares its image's pixels reads exactly what a copied part reads, outlives the
// image it was cut from, and measures visible pixels like a scan of every byte would.
TEST(ImageSharing, SharedPartsReadLikeCopiesAndOutliveTheirImage) {
    Image part, copy;
    {
        BitmapContext context(40, 30, 1, BitmapContext::Orientation::topDown);
        context.painter().fill(Rect(10, 5, 12, 8), Color::sRGB(0.2, 0.6, 1.0, 0.5));
        context.painter().fill(Rect(30, 20, 3, 3), Color::sRGB(1, 0, 0));
        const Image whole = context.makeImage();
        const Rect area(8, 4, 27, 20);
        part = whole.croppedSharingPixels(area);
        copy = whole.cropped(area);
        EXPECT_TRUE(whole.croppedSharingPixels(Rect(0, 0, 40, 30)).isSameImage(whole));
        EXPECT_TRUE(whole.croppedSharingPixels(Rect(50, 50, 5, 5)).isNull());
        EXPECT_EQ(whole.visiblePixelBounds(), Rect(10, 5, 23, 18));
    }
    ASSERT_EQ(part.pixelWidth(), copy.pixelWidth());
    ASSERT_EQ(part.pixelHeight(), copy.pixelHeight());
    for (int y = 0; y < part.pixelHeight(); ++y)
        for (int x = 0; x < part.pixelWidth(); ++x) ASSERT_EQ(part.pixel(x, y), copy.pixel(x, y)) << x << "," << y;
    // Byte access (converted rows) agrees too, row padding of the shared buffer included.
    for (int y = 0; y < part.pixelHeight(); ++y)
        for (int x = 0; x < part.pixelWidth(); ++x)
            ASSERT_EQ(part.bytes()[std::size_t(y) * part.bytesPerRow() + std::size_t(x) * 4 + 3], copy.pixel(x, y).a);
    EXPECT_EQ(part.visiblePixelBounds(), Rect(2, 1, 23, 18));
    EXPECT_TRUE(Image().visiblePixelBounds().isNull());
    BitmapContext clear(4, 4);
    EXPECT_TRUE(clear.makeImage().visiblePixelBounds().isNull());
}
