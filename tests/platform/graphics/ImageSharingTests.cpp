#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/foundation/GlobalQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/IdenticalImages.h"
#include "platform/graphics/ImagePrivate.h"
#include "platform/graphics/PixelBounds.h"
#include "platform/graphics/PixelMemory.h"
#include "platform/graphics/CompressedImages.h"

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

// Screen-sized pictures take memory kept apart from the heap, reused for the next of about
// their size: whatever was drawn in it before, a new picture and a transparency layer start
// transparent, the memory is counted while held and once dropped, from any thread, and all of
// it can be given back.
TEST(ImageSharing, LargePicturesReuseKeptMemoryClearedAndGiveItBack) {
    const auto countTransparent = [](const Image& image) {
        const QImage pixels = qImageOf(image);
        long long clear = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(y));
            for (int x = 0; x < pixels.width(); ++x) clear += row[x] == 0;
        }
        return clear;
    };
    const PixelMemoryUse before = pixelMemoryUse();
    // A piece of whole pages to itself (4.3 MB), and one sharing a page with others (360 KB).
    for (const auto& [width, height] : {std::pair{1200, 900}, std::pair{300, 300}}) {
        SCOPED_TRACE(width);
        const long long all = (long long)width * height;
        for (int round = 0; round < 2; ++round) {
            BitmapContext dirty(width, height);
            dirty.painter().fill(Rect(0, 0, width, height), Color::sRGB(1, 0, 0));
            EXPECT_GT(pixelMemoryUse().held, before.held);
        }
        {
            BitmapContext fresh(width, height);
            EXPECT_EQ(countTransparent(fresh.makeImage()), all) << "a new picture";
        }
        {
            BitmapContext layered(width, height);
            layered.painter().beginTransparencyLayer();
            layered.painter().fill(Rect(0, 0, 10, 10), Color::sRGB(0, 0, 1));
            layered.painter().endTransparencyLayer();
            EXPECT_EQ(countTransparent(layered.makeImage()), all - 100) << "a transparency layer";
        }
        EXPECT_EQ(pixelMemoryUse().held, before.held);
    }
    EXPECT_GT(pixelMemoryUse().kept, 0u) << "dropped, the memory is kept";
    // Made on some threads and dropped on others, of sizes that share pages and do not.
    std::vector<Image> made(12);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < made.size(); ++i)
        threads.emplace_back([&made, i] {
            BitmapContext context(i % 2 ? 1200 + int(i) * 64 : 128 + int(i) * 40, 300);
            context.painter().fill(Rect(0, 0, 4, 4), Color::sRGB(0, 1, 0));
            made[i] = context.takeImage();
        });
    for (auto& thread : threads) thread.join();
    threads.clear();
    for (std::size_t i = 0; i < made.size(); ++i) threads.emplace_back([&made, i] { made[i] = Image(); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(pixelMemoryUse().held, before.held);
    releaseUnusedPixelMemory();
    EXPECT_EQ(pixelMemoryUse().kept, 0u);
    BitmapContext afterwards(1200, 900);
    EXPECT_EQ(countTransparent(afterwards.makeImage()), 1200LL * 900) << "mapped again";
}

// Kept memory serves a smaller picture with what it needs, the rest kept apart, and joins
// again when that picture goes: a picture of the first size then takes it without mapping
// more. Neither may lose or double count a byte.
TEST(ImageSharing, KeptPictureMemoryIsSplitForSmallerPicturesAndJoinedAgain) {
    releaseUnusedPixelMemory();
    const auto total = [] { return pixelMemoryUse().held + pixelMemoryUse().kept; };
    { BitmapContext large(1200, 900); }  // 4.3 MB
    const std::size_t mapped = total();
    const std::size_t kept = pixelMemoryUse().kept;
    ASSERT_GT(kept, 0u);
    {
        BitmapContext smaller(1200, 440);  // 2.1 MB
        EXPECT_EQ(total(), mapped);
        EXPECT_GT(pixelMemoryUse().kept, 0u) << "the rest is kept";
        EXPECT_LT(pixelMemoryUse().kept, kept);
    }
    EXPECT_EQ(pixelMemoryUse().kept, kept);
    {
        BitmapContext again(1200, 900);
        EXPECT_EQ(total(), mapped) << "joined again";
        EXPECT_EQ(pixelMemoryUse().kept, 0u);
    }
    releaseUnusedPixelMemory();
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

namespace {

// Sets the resident bound for one test and puts the default back after it.
struct ResidentLimit {
    explicit ResidentLimit(std::size_t bytes) { CompressedImages::setResidentLimit(bytes); }
    ~ResidentLimit() { CompressedImages::setResidentLimit(CompressedImages::kDefaultResidentLimit); }
};

// A picture of its own for each seed, with transparent and translucent parts.
Image seeded(int seed, int width = 37, int height = 23) {
    BitmapContext context(width, height, 2, BitmapContext::Orientation::topDown);
    context.painter().fill(Rect(1, 1, 6 + seed % 5, 4), Color::sRGB(0.1 * (seed % 10), 0.5, 1.0, 0.6));
    context.painter().fill(Rect(10, 3 + seed % 4, 5, 5), Color::sRGB(1, 0.2, 0.02 * seed, 1));
    return context.makeImage();
}

void expectSamePixels(const Image& actual, const Image& expected) {
    ASSERT_EQ(actual.pixelWidth(), expected.pixelWidth());
    ASSERT_EQ(actual.pixelHeight(), expected.pixelHeight());
    EXPECT_EQ(actual.scale(), expected.scale());
    EXPECT_TRUE(IdenticalImages::samePixels(actual, expected));
}

}  // namespace

// A picture kept compressed reads as the original, whether its pixels are inflated or were
// dropped and made again, and so do the parts cut from it sharing its pixels; bytes() and
// drawing it see the same.
TEST(ImageSharing, APictureKeptCompressedReadsAsTheOriginalBeforeAndAfterItsPixelsAreDropped) {
    ResidentLimit bound(CompressedImages::kDefaultResidentLimit);
    const Image original = seeded(3);
    const Image kept = CompressedImages::keptCompressed(original);
    ASSERT_TRUE(CompressedImages::isKeptCompressed(kept));
    EXPECT_FALSE(CompressedImages::isKeptCompressed(original));
    EXPECT_TRUE(CompressedImages::keptCompressed(kept).isSameImage(kept));
    const Rect area(8, 2, 14, 9);
    const Image part = kept.croppedSharingPixels(area);
    EXPECT_TRUE(CompressedImages::isKeptCompressed(part));
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "inflated");
        if (dropped) {
            CompressedImages::setResidentLimit(0);
            CompressedImages::setResidentLimit(CompressedImages::kDefaultResidentLimit);
            EXPECT_EQ(CompressedImages::residentCount(), 0u);
        }
        expectSamePixels(kept, original);
        expectSamePixels(part, original.cropped(area));
        EXPECT_EQ(kept.visiblePixelBounds(), original.visiblePixelBounds());
        EXPECT_EQ(kept.isOpaque(), original.isOpaque());
        BitmapContext drawn(20, 12, 2, BitmapContext::Orientation::topDown), reference(20, 12, 2, BitmapContext::Orientation::topDown);
        drawn.painter().drawImage(kept, Rect(0, 0, 20, 12));
        reference.painter().drawImage(original, Rect(0, 0, 20, 12));
        EXPECT_TRUE(IdenticalImages::samePixels(drawn.makeImage(), reference.makeImage()));
    }
    for (int y = 0; y < kept.pixelHeight(); ++y)
        ASSERT_EQ(0, std::memcmp(kept.bytes() + std::size_t(y) * kept.bytesPerRow(),
                                 original.bytes() + std::size_t(y) * original.bytesPerRow(), std::size_t(kept.pixelWidth()) * 4));
}

// However many pictures are used, the inflated ones never take more than the bound: the least
// recently used go first and come back the same when used again. A copy of pixels taken
// before the drop stays readable.
TEST(ImageSharing, InflatedPicturesNeverExceedTheirBound) {
    const std::size_t oneImage = seeded(0).byteCount();
    ResidentLimit bound(3 * oneImage);
    std::vector<Image> originals, kept;
    for (int seed = 0; seed < 10; ++seed) {
        originals.push_back(seeded(seed));
        kept.push_back(CompressedImages::keptCompressed(originals.back()));
    }
    const QImage heldPixels = qImageOf(kept[0]);
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < kept.size(); ++i) {
            ASSERT_EQ(kept[i].pixel(12, 7), originals[i].pixel(12, 7)) << i;
            EXPECT_LE(CompressedImages::residentBytes(), 3 * oneImage);
            EXPECT_LE(CompressedImages::residentCount(), 3u);
        }
    // The most recently used stay: reading the last one again inflates nothing.
    const std::size_t before = CompressedImages::residentBytes();
    EXPECT_EQ(kept.back().pixel(1, 1), originals.back().pixel(1, 1));
    EXPECT_EQ(CompressedImages::residentBytes(), before);
    expectSamePixels(imageFromQImage(heldPixels, 2), originals[0]);
    // A picture that goes takes its inflated pixels out of the count.
    kept.clear();
    EXPECT_EQ(CompressedImages::residentBytes(), 0u);
}

// Pictures asked to be made ready are inflated off the asking thread, the pictures not kept
// compressed left as they are; reading them afterwards inflates nothing more and reads the
// originals.
TEST(ImageSharing, PicturesMadeReadyAreInflatedOnAWorker) {
    ResidentLimit bound(CompressedImages::kDefaultResidentLimit);
    CompressedImages::setResidentLimit(0);
    CompressedImages::setResidentLimit(CompressedImages::kDefaultResidentLimit);
    std::vector<Image> originals, kept;
    for (int seed = 0; seed < 4; ++seed) {
        originals.push_back(seeded(seed));
        kept.push_back(CompressedImages::keptCompressed(originals.back()));
    }
    ASSERT_EQ(CompressedImages::residentCount(), 0u);
    CompressedImages::inflateSoon({kept[0], kept[1], originals[2], Image()});
    ASSERT_TRUE(vintrel::foundation::GlobalQueue::waitUntilIdle(10));
    EXPECT_EQ(CompressedImages::residentCount(), 2u);
    const std::size_t ready = CompressedImages::residentBytes();
    EXPECT_EQ(ready, 2 * originals[0].byteCount());
    expectSamePixels(kept[0], originals[0]);
    expectSamePixels(kept[1], originals[1]);
    EXPECT_EQ(CompressedImages::residentBytes(), ready);
}

// Threads reading pictures whose pixels other threads drop all the while read the right ones.
TEST(ImageSharing, PicturesKeptCompressedReadRightFromManyThreads) {
    std::vector<Image> originals, kept;
    for (int seed = 0; seed < 8; ++seed) {
        originals.push_back(seeded(seed, 64, 48));
        kept.push_back(CompressedImages::keptCompressed(originals.back()));
    }
    ResidentLimit bound(2 * originals[0].byteCount());
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < 300; ++n) {
                const std::size_t i = std::size_t(n * 3 + t) % kept.size();
                const Image part = kept[i].croppedSharingPixels(Rect(10, 3, 8, 8));
                if (kept[i].pixel(12, 5) != originals[i].pixel(12, 5) || part.pixel(2, 2) != originals[i].pixel(12, 5))
                    ++wrong;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(CompressedImages::residentBytes(), 2 * originals[0].byteCount());
}
