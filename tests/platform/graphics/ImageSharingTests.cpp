#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/IdenticalImages.h"
#include "platform/graphics/ImagePrivate.h"
#include "platform/graphics/PixelBounds.h"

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

// Painting over a spent image keeps its memory only when nothing else holds its pixels: a
// copy or a part sharing them still reads what it read. Whatever is reused starts transparent.
TEST(ImageSharing, ASpentImageIsPaintedOverOnlyWhenNothingElseHoldsItsPixels) {
    const auto painted = [](Color colour) {
        BitmapContext context(20, 10, 2, BitmapContext::Orientation::topDown);
        context.painter().fill(Rect(0, 0, 10, 5), colour);
        return context.takeImage();
    };
    const auto buffer = [](const Image& image) { return qImageOf(image).constBits(); };
    struct Case {
        const char* name;
        int width;
        bool copyHeld, partHeld, reused;
    };
    const Case cases[] = {
        {"held by nothing else", 20, false, false, true},
        {"of another size", 22, false, false, false},
        {"held by a copy", 20, true, false, false},
        {"held by a part sharing its pixels", 20, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image spent = painted(Color::sRGB(1, 0, 0));
        const uchar* old = buffer(spent);
        const Image copy = c.copyHeld ? spent : Image();
        const Image part = c.partHeld ? spent.croppedSharingPixels(Rect(0, 0, 4, 4)) : Image();
        auto context = BitmapContext::reusing(std::move(spent), Size(c.width / 2.0, 5), 2);
        EXPECT_TRUE(spent.isNull());
        ASSERT_TRUE(context->isValid());
        EXPECT_EQ(context->pixelWidth(), c.width);
        EXPECT_EQ(context->pixel(3, 3), PremultipliedPixel{}) << "not cleared";
        context->painter().fill(Rect(0, 0, 2, 2), Color::sRGB(0, 0, 1));
        const Image result = context->takeImage();
        // A freed buffer may come back from the allocator; one still held cannot.
        if (c.reused) EXPECT_EQ(buffer(result), old);
        if (c.copyHeld || c.partHeld) EXPECT_NE(buffer(result), old);
        for (const Image& other : {copy, part})
            if (!other.isNull()) EXPECT_EQ(other.pixel(1, 1), (PremultipliedPixel{255, 0, 0, 255}));
    }
}

// Every application's tile and icon is offered for sharing, measured for its ink and costed
// in caches: none of that may keep a second, byte-ordered copy of its pixels.
TEST(ImageSharing, MeasuringCostingAndSharingKeepThePixelsOnce) {
    const auto drawn = [] {
        BitmapContext context(64, 48, 2, BitmapContext::Orientation::topDown);
        context.painter().fill(Rect(4, 3, 10, 6), Color::sRGB(0.2, 0.6, 1.0, 0.5));
        return context.makeImage();
    };
    const Image image = drawn();
    const Image twin = drawn();
    EXPECT_TRUE(IdenticalImages::shared(image).isSameImage(image));
    EXPECT_TRUE(IdenticalImages::shared(twin).isSameImage(image));
    EXPECT_EQ(opaquePixelBounds(image, 128), Rect(8, 6, 20, 12));
    EXPECT_EQ(opaquePixelBounds(image, 200), Rect::null());
    EXPECT_EQ(image.visiblePixelBounds(), Rect(8, 6, 20, 12));
    EXPECT_EQ(image.byteCount(), std::size_t(64 * 48 * 4));
    EXPECT_FALSE(image.storage()->hasRgbaPixels());
    EXPECT_FALSE(twin.storage()->hasRgbaPixels());
    // Byte access is what makes it.
    ASSERT_NE(image.bytes(), nullptr);
    EXPECT_TRUE(image.storage()->hasRgbaPixels());
}
