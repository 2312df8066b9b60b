/*
 * Exercises images from pixels to finished pictures: building, cropping and tinting them, decoding
 * files, blurring, caching by cost and drawing symbols. Expected pixels come from literal values
 * or from a slower reference computed in the test, such as a direct convolution or a template
 * drawing. Decoding tests write their input into a temporary folder that goes away with the test.
 * The symbol tests work on state that belongs to the whole process, the registered drawings and
 * the count of images drawn, so they compare counts before and after a call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/CostCache.h"
#include "platform/graphics/GaussianBlur.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Symbols.h"
#include "support/IcnsFile.h"

using namespace vintrel::graphics;
using vintrel::foundation::Data;

namespace {
// The colour is taken as already multiplied by its alpha and is stored as given, in rows without
// padding.
Image solidImage(int w, int h, PremultipliedPixel p, double scale = 1) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < w * h; ++i) bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
    return Image::fromPremultipliedRGBA(w, h, bytes.data(), std::size_t(w) * 4, scale);
}

// A folder for one test's files, removed with everything in it when the object goes. Its name
// depends only on the process id, so two objects alive at once in a process would share the folder
// and the first to go would delete the other's files.
class TempDir {
public:
    TempDir() : path_(std::filesystem::temp_directory_path() / ("vintrel-graphics-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const auto file = path_ / name;
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file, so a decoder given the returned path sees every byte.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file.string();
    }

private:
    std::filesystem::path path_;
};

// An ICNS file whose entries hold PNG data, the form our demo icons use.
std::vector<std::uint8_t> icns(const std::vector<std::pair<std::string, int>>& entries) {
    std::vector<vintrel::test_support::IcnsEntry> typed;
    // The side is reduced modulo 256 to fit the red byte, so a 256-pixel entry gets red 0. Entries
    // are therefore told apart by their width, not their colour.
    for (const auto& [type, side] : entries) typed.push_back({type, solidImage(side, side, {std::uint8_t(side % 256), 0, 0, 255})});
    const std::string file = vintrel::test_support::icnsFile(typed);
    return std::vector<std::uint8_t>(file.begin(), file.end());
}
}  // namespace

TEST(Image, SharedPixelsCroppingAndIdentity) {
    const std::uint8_t straight[] = {255, 0, 0, 128};
    // Scale 2 means two pixels to a point, so this single pixel measures half a point each way.
    const Image half = Image::fromRGBA(1, 1, straight, 4, 2);
    EXPECT_EQ(half.pixel(0, 0), (PremultipliedPixel{128, 0, 0, 128}));  // premultiplied on the way in
    EXPECT_EQ(half.size(), (Size{0.5, 0.5}));

    BitmapContext c(4, 4, 1, BitmapContext::Orientation::topDown);
    c.painter().fill(Rect(2, 0, 2, 1), Color::sRGB(0, 0, 1));  // top-right pixels blue
    const Image image = c.makeImage();
    const Image copy = image;
    EXPECT_TRUE(copy.isSameImage(image));
    EXPECT_EQ(copy, image);
    // Copies point at the same memory; comparing the addresses shows that no pixels were
    // duplicated.
    EXPECT_EQ(copy.bytes(), image.bytes());
    EXPECT_FALSE(c.makeImage().isSameImage(image));  // a second snapshot is another image
    // Four pixels need 16 bytes, but a row may be padded, so code that walks the bytes has to step
    // by bytesPerRow() and not by width times 4.
    EXPECT_GE(image.bytesPerRow(), 16u);

    // The area is in pixels counted from the top left, so pixel (1, 0) of the part is pixel (3, 0)
    // of the image, one of the blue ones.
    const Image corner = image.cropped({2, 0, 2, 1});
    EXPECT_EQ(corner.pixelWidth(), 2);
    EXPECT_EQ(corner.pixelHeight(), 1);
    EXPECT_EQ(corner.pixel(1, 0), (PremultipliedPixel{0, 0, 255, 255}));
    EXPECT_EQ(image.cropped({3, 3, 10, 10}).pixelWidth(), 1);  // clipped to the image
    EXPECT_TRUE(image.cropped({5, 5, 2, 2}).isNull());
    // NaN compares false with everything, so it can slip through plain range checks, and
    // converting it to an integer is undefined in C++. The result has to be a null image.
    EXPECT_TRUE(image.cropped({0, 0, std::nan(""), 1}).isNull());
    EXPECT_TRUE(Image().cropped({0, 0, 1, 1}).isNull());
    // Reading outside the image gives a transparent pixel; the ink count in the symbol test below
    // can rely on this.
    EXPECT_EQ(image.pixel(-1, 0), PremultipliedPixel{});
    // Two pixels need 8 bytes a row and only 4 are offered. The source array holds just 4 bytes in
    // all, so the refusal must come before any pixel is read.
    EXPECT_TRUE(Image::fromRGBA(2, 2, straight, 4).isNull());  // rows too short
    EXPECT_TRUE(Image::fromRGBA(0, 2, straight, 4).isNull());
    // Four pixels at scale 2 measure two points.
    EXPECT_EQ(image.withScale(2).size(), (Size{2, 2}));
    EXPECT_EQ(image.resized(8, 2).pixelWidth(), 8);
}

// A tinted image is what drawing the image as a template into a like bitmap gives, pixel for
// pixel: a soft coverage (a blurred shape whose colour bytes must be ignored) in several
// tints, at two scales.
TEST(Image, TintedIsTheTemplateDrawnOnWholePixels) {
    for (const double scale : {1.0, 2.0}) {
        BitmapContext shape(90, 70, scale);
        // The size is divided by the scale, so the shape covers 70 × 50 pixels at both scales. Its
        // origin is not divided: at scale 2 it starts at pixel (16, 12) and ends at (86, 62),
        // still inside the 90 × 70 bitmap.
        shape.painter().fill(Path::roundedRect(Rect(8, 6, 70 / scale, 50 / scale), 9), Color::sRGB(0.9, 0.3, 0.1, 0.7));
        const Image coverage = gaussianBlur(shape.makeImage(), 3);
        for (const Color& tint : {Color::black(0.28), Color::sRGB(0.2, 0.5, 0.9, 0.6), Color::white()}) {
            BitmapContext drawn(90, 70, scale);
            // The target rectangle is the whole bitmap in points, so each pixel of the coverage
            // falls on exactly one pixel of the drawing and no resampling blurs the comparison.
            drawn.painter().drawTemplateImage(coverage, Rect(0, 0, 90 / scale, 70 / scale), tint);
            const Image expected = drawn.makeImage(), tinted = coverage.tinted(tint);
            ASSERT_EQ(tinted.pixelWidth(), 90);
            EXPECT_EQ(tinted.scale(), scale);
            // Mismatches are counted and checked once, so a failure prints one number and not a
            // line for each of 6300 pixels.
            int differing = 0;
            for (int y = 0; y < 70; ++y)
                for (int x = 0; x < 90; ++x) differing += tinted.pixel(x, y) != expected.pixel(x, y);
            EXPECT_EQ(differing, 0) << "scale " << scale;
        }
    }
    EXPECT_TRUE(Image().tinted(Color::black()).isNull());
}

TEST(ImageDecoding, ReadsPngJpegAndIcnsAndRejectsDamagedFiles) {
    TempDir dir;
    const Data png = encodePNG(solidImage(3, 2, {10, 20, 30, 255}));
    const std::string pngPath = dir.write("a.png", png.bytes());
    const Image decoded = decodeImage(pngPath);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.pixelWidth(), 3);
    // PNG is lossless and the colour is opaque, so the values must come back exactly.
    EXPECT_EQ(decoded.pixel(2, 1), (PremultipliedPixel{10, 20, 30, 255}));
    EXPECT_FALSE(decodeImage(png).isNull());

    // Stored 4 × 2 with an orientation that turns it a quarter: read upright as 2 × 4.
    const Image rotated = decodeImage(std::string(VINTREL_TEST_DATA_DIR) + "/orientation-6.jpg");
    EXPECT_EQ(rotated.pixelWidth(), 2);
    EXPECT_EQ(rotated.pixelHeight(), 4);

    std::vector<std::uint8_t> truncated(png.bytes().begin(), png.bytes().begin() + long(png.size() / 2));
    // The files fail in different ways: cut short, not an image, empty, with false lengths, and
    // absent. The last ICNS claims a total of 0xffffffff bytes and an entry of 1 byte, less than
    // the 8 that the entry's own type and length take up.
    const std::string damaged[] = {
        dir.write("half.png", truncated),
        dir.write("text.png", {'h', 'e', 'l', 'l', 'o'}),
        dir.write("empty.icns", {}),
        dir.write("bad.icns", {'i', 'c', 'n', 's', 0xff, 0xff, 0xff, 0xff, 'i', 'c', '0', '8', 0, 0, 0, 1}),
        (std::filesystem::temp_directory_path() / "no-such-file.png").string(),
    };
    // Each of the three ways to decode must report failure through an empty result, never by
    // throwing.
    for (const std::string& path : damaged) {
        EXPECT_TRUE(decodeImage(path).isNull()) << path;
        EXPECT_TRUE(decodeThumbnail(path, 100).isNull()) << path;
        EXPECT_TRUE(decodeRepresentations(path).empty()) << path;
    }
}

TEST(ImageDecoding, IcnsRepresentationNearestTheTargetWithoutEnlarging) {
    TempDir dir;
    // The 64-pixel entry is stored after the 256 one, so picking by position in the file would
    // fail the cases below.
    const std::string path = dir.write("app.icns", icns({{"icp5", 32}, {"ic07", 128}, {"ic08", 256}, {"icp6", 64}}));
    EXPECT_EQ(decodeRepresentations(path).size(), 4u);
    struct Case { std::optional<int> target; int side; };
    // The choice is the smallest entry at least as large as the target: 33 passes over 32 and
    // takes 64. A target above them all, such as 1024, gets the largest, and so does no target.
    const Case cases[] = {{16, 32}, {32, 32}, {33, 64}, {100, 128}, {176, 256}, {256, 256}, {1024, 256}, {std::nullopt, 256}};
    for (const Case& c : cases) EXPECT_EQ(decodeImage(path, c.target).pixelWidth(), c.side) << c.target.value_or(-1);
}

TEST(ImageDecoding, ThumbnailsAreCappedKeepingTheirShape) {
    TempDir dir;
    const std::string path = dir.write("wide.png", encodePNG(solidImage(300, 150, {0, 0, 0, 255})).bytes());
    // The longer side is brought down to 120, a factor of 0.4, which takes the height from 150 to
    // 60.
    const Image small = decodeThumbnail(path, 120);
    EXPECT_EQ(small.pixelWidth(), 120);
    EXPECT_EQ(small.pixelHeight(), 60);
    EXPECT_EQ(decodeThumbnail(path, 1200).pixelWidth(), 300);  // never enlarged
    EXPECT_TRUE(decodeThumbnail(path, 0).isNull());
}

TEST(GaussianBlur, MatchesAReferenceGaussianWithClampedEdges) {
    // A hard vertical edge and a lone bright square, blurred against a direct convolution.
    const int w = 160, h = 40;
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    auto value = [&](int x, int y) { return (x < 60 || (x >= 110 && x < 116 && y >= 16 && y < 22)) ? 255 : 0; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bytes[(std::size_t(y) * w + x) * 4];
            // All four channels get the same value, which keeps the pixel valid as premultiplied
            // white or clear and lets the comparison below read alpha alone.
            p[0] = p[1] = p[2] = p[3] = std::uint8_t(value(x, y));
        }
    const Image input = Image::fromPremultipliedRGBA(w, h, bytes.data(), std::size_t(w) * 4);

    for (double sigma : {1.5, 6.0, 30.0}) {
        // At four sigmas the weight has fallen to exp(-8), about 0.0003 of the centre's, so
        // cutting the kernel there hardly changes the sum. For sigma 30 the radius is 120, three
        // times the image height, so clamping matters everywhere.
        const int radius = int(std::ceil(4 * sigma));
        std::vector<double> kernel;
        double total = 0;
        // emplace_back returns the new element, so the same step stores the weight and adds it to
        // the total. Dividing by that total later keeps flat areas at their value.
        for (int i = -radius; i <= radius; ++i) total += kernel.emplace_back(std::exp(-i * i / (2 * sigma * sigma)));
        auto clampX = [&](int x) { return std::clamp(x, 0, w - 1); };
        auto clampY = [&](int y) { return std::clamp(y, 0, h - 1); };
        // A Gaussian is separable, so the reference blurs along rows first and then along columns
        // of that result. Both passes stay in double, leaving rounding to the blur under test.
        std::vector<double> rows(std::size_t(w) * h), reference(std::size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double s = 0;
                // The kernel index is shifted by the radius because i starts at -radius, while the
                // vector starts at 0.
                for (int i = -radius; i <= radius; ++i) s += kernel[i + radius] * value(clampX(x + i), y);
                rows[std::size_t(y) * w + x] = s / total;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double s = 0;
                for (int i = -radius; i <= radius; ++i) s += kernel[i + radius] * rows[std::size_t(clampY(y + i)) * w + x];
                reference[std::size_t(y) * w + x] = s / total;
            }

        const Image blurred = gaussianBlur(input, sigma);
        ASSERT_EQ(blurred.pixelWidth(), w);
        ASSERT_EQ(blurred.pixelHeight(), h);
        // The largest single error is kept, not an average, which would hide a bad spot beside the
        // small square.
        double worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) worst = std::max(worst, std::abs(blurred.pixel(x, y).a - reference[std::size_t(y) * w + x]));
        EXPECT_LT(worst, 5.1) << "sigma " << sigma;  // within 2 % of full scale
        // Edges are clamped, not faded: the left border stays nearly opaque (transparent
        // surroundings would halve it).
        EXPECT_GT(blurred.pixel(0, 0).a, 240);
    }
    EXPECT_TRUE(gaussianBlur(input, 0).isSameImage(input));
    EXPECT_TRUE(gaussianBlur(Image(), 30).isNull());
}

TEST(CostCache, EvictsLeastRecentlyUsedByCostAndCount) {
    // The first limit is on the total cost, the second on the number of objects; either one can
    // push an object out.
    CostCache<std::string, int> cache(100, 3);
    cache.setObject("a", 1, 40);
    cache.setObject("b", 2, 40);
    EXPECT_EQ(cache.object("a"), 1);  // a is now the most recent
    cache.setObject("c", 3, 40);      // 120 > 100: b goes
    EXPECT_FALSE(cache.object("b"));
    // a and c remain, at 40 each.
    EXPECT_EQ(cache.totalCost(), 80u);
    // Objects of no cost leave the total at 80, so only the count limit can act on the next
    // insertion.
    cache.setObject("d", 4, 0);
    cache.setObject("e", 5, 0);  // count limit 3: a (least recent) goes
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_FALSE(cache.object("a"));
    cache.setObject("huge", 9, 101);  // larger than the whole limit: not kept
    EXPECT_FALSE(cache.object("huge"));
    cache.setObject("c", 30, 10);  // replacing updates the cost
    // The new cost of 10 takes the place of the old 40, and d and e cost nothing.
    EXPECT_EQ(cache.totalCost(), 10u);
    cache.setTotalCostLimit(5);
    EXPECT_FALSE(cache.object("c"));
    cache.removeAllObjects();
    EXPECT_EQ(cache.count(), 0u);

    // Four threads overwrite and read the same 50 keys at once. What is held costs at most 4 a
    // key, so 200 in all; adding up the cost of every write instead would come to 20000.
    CostCache<int, int> shared(1000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared, t] {
            for (int i = 0; i < 2000; ++i) {
                // Stepping by 7 through 50 keys visits them all, in another order than the writes,
                // so reads and writes meet on different keys.
                shared.setObject(i % 50, i, std::size_t(t + 1));
                (void)shared.object((i * 7) % 50);
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_LE(shared.totalCost(), 1000u);
}

// A symbol asked again as it was drawn before is the picture already drawn; anything that
// changes the drawing draws it again, and a symbol registered anew is never shown as it was.
TEST(Symbols, APictureIsDrawnOnceForEachWayOfDrawingIt) {
    struct Case {
        const char* name;
        std::string_view symbol;
        double pointSize;
        FontWeight weight;
        double scale;
        bool drawnAgain;
    };
    // Each row follows a first picture of "chevron.down" at 17 points, regular, scale 2.
    const Case cases[] = {
        {"asked again", "chevron.down", 17, FontWeight::regular(), 2, false},
        {"another symbol", "chevron.up", 17, FontWeight::regular(), 2, true},
        {"another size", "chevron.down", 17.5, FontWeight::regular(), 2, true},
        {"another weight", "chevron.down", 17, FontWeight::bold(), 2, true},
        {"another scale", "chevron.down", 17, FontWeight::regular(), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image first = Symbols::image("chevron.down", 17, FontWeight::regular(), 2);
        // The count is read after the first picture, so drawing that one on the first pass is not
        // charged to the second. A row that expects a new drawing must name a combination not
        // asked for earlier in the process.
        const auto drawn = Symbols::imagesDrawn();
        const Image second = Symbols::image(c.symbol, c.pointSize, c.weight, c.scale);
        EXPECT_EQ(Symbols::imagesDrawn() - drawn, c.drawnAgain ? 1u : 0u);
        EXPECT_EQ(second.identity() == first.identity(), !c.drawnAgain);
    }

    // Registered anew under a name already drawn: the new drawing shows.
    auto square = [](double inset) {
        // Defined on a 1 × 1 square, with the fill running from inset to 1 - inset on both axes.
        // The inset is captured by value because the stored drawing outlives this call.
        return Symbols::Definition{{1, 1}, [inset](Painter& p, double) { p.fill(Rect{inset, inset, 1 - 2 * inset, 1 - 2 * inset}, Color::black()); }};
    };
    Symbols::registerSymbol("test.square", square(0));
    // Asking for the picture between the two registrations matters: without it there would be no
    // earlier drawing that could wrongly show up again.
    EXPECT_EQ(Symbols::image("test.square", 10, FontWeight::regular(), 1).pixel(0, 0).a, 255);
    Symbols::registerSymbol("test.square", square(0.3));
    // At 10 pixels an inset of 0.3 starts the fill at pixel 3, so the corner is clear. The earlier
    // picture would read 255 here.
    EXPECT_EQ(Symbols::image("test.square", 10, FontWeight::regular(), 1).pixel(0, 0).a, 0);
}

TEST(Symbols, KnownNamesDrawAtTheirSizeAndUnknownNamesGiveNothing) {
    const char* names[] = {"magnifyingglass", "xmark.circle.fill", "checkmark", "lock.shield",
                           "exclamationmark.triangle", "exclamationmark.triangle.fill", "chevron.up",
                           "chevron.down", "arrow.down", "slider.horizontal.3", "textformat", "info.circle",
                           "square.and.arrow.up", "square.and.arrow.down", "checkmark.circle", "envelope",
                           "square.grid.3x3", "sparkles", "clock.arrow.circlepath"};
    for (const char* name : names) {
        const Image regular = Symbols::image(name, 16, FontWeight::regular(), 2);
        ASSERT_FALSE(regular.isNull()) << name;
        // The width is rounded up to whole pixels: at scale 2, 15.3 points would become 31 pixels,
        // or 15.5 points.
        EXPECT_EQ(regular.size().width, std::ceil(Symbols::size(name, 16).width * 2) / 2) << name;
        int regularInk = 0, boldInk = 0;
        const Image bold = Symbols::image(name, 16, FontWeight::bold(), 2);
        for (int y = 0; y < regular.pixelHeight(); ++y)
            for (int x = 0; x < regular.pixelWidth(); ++x) {
                // Ink is the sum of alpha, so partly covered edge pixels count in proportion and a
                // small change in stroke width still shows.
                regularInk += regular.pixel(x, y).a;
                boldInk += bold.pixel(x, y).a;
            }
        EXPECT_GT(regularInk, 0) << name;
        // Heavier weight, heavier strokes; in filled symbols the heavier cut-out takes ink away.
        const bool filled = std::string_view(name).ends_with(".fill");
        EXPECT_EQ(boldInk > regularInk, !filled) << name;
    }
    // The filled cross is cut out of its disc.
    const Image cross = Symbols::image("xmark.circle.fill", 20, FontWeight::regular(), 1);
    // The centre, where the strokes cross, is cut right through; six pixels above it, between the
    // arms, the disc is solid.
    EXPECT_EQ(cross.pixel(10, 10).a, 0);
    EXPECT_EQ(cross.pixel(10, 4).a, 255);

    // Names match exactly: a capital letter or a trailing space makes another, unknown name.
    for (const char* unknown : {"", "gearshape.nonexistent", "Checkmark", "checkmark "}) {
        EXPECT_FALSE(Symbols::exists(unknown));
        EXPECT_TRUE(Symbols::image(unknown, 16).isNull());
        EXPECT_EQ(Symbols::size(unknown, 16), Size{});
    }
    EXPECT_TRUE(Symbols::image("checkmark", 0).isNull());

    BitmapContext c(40, 40);
    // draw() reports whether the name was known, and this call leaves the red strokes searched for
    // below.
    EXPECT_TRUE(Symbols::draw(c.painter(), "chevron.down", {0, 0, 40, 24}, Color::sRGB(1, 0, 0)));
    EXPECT_FALSE(Symbols::draw(c.painter(), "nope", {0, 0, 40, 40}, Color::black()));
    // One fully opaque, pure red pixel anywhere is enough. Edge pixels may be only partly covered,
    // and the test does not fix where in the rectangle the strokes fall.
    bool red = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) red = red || (c.pixel(x, y).a == 255 && c.pixel(x, y).r == 255 && c.pixel(x, y).g == 0);
    EXPECT_TRUE(red);
}
