/*
 * Follows a wallpaper from the desktop setting to a finished picture: a setting gives a path, a
 * description file gives the picture it names, and a signature identifies the file to render and
 * the entry in the cache. The fixture supplies a temporary folder in which the tests write real
 * files, both good and damaged. The cache belongs to the process and not to an object, so its test
 * has to empty it before counting.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/FileSystem.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/system/DesktopPicture.h"
#include "shell/Wallpaper.h"
#include "support/TemporaryFolder.h"

namespace vintrel {
namespace {

using foundation::FileUrl;
using graphics::Image;

// Red grows with x and green with y: at width 40 the last column gets 39 * 255 / 40 = 248. Alpha
// is 255 throughout, so premultiplied and plain values are the same.
Image gradient(int width, int height) {
    // The cast comes first so that the whole product is computed in size_t and not in int.
    std::vector<std::uint8_t> bytes(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = &bytes[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t(x * 255 / width);
            p[1] = std::uint8_t(y * 255 / height);
            p[2] = 90;
            p[3] = 255;
        }
    return Image::fromPremultipliedRGBA(width, height, bytes.data(), std::size_t(width) * 4);
}

// Replaces an existing file and writes by length, so zero bytes survive. The temporary stream
// closes at the end of the statement, and the file is complete on return.
void writeBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
void writePNG(const std::string& path, const Image& image) { writeBytes(path, std::string(graphics::encodePNG(image).stringView())); }

class WallpaperTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test writes to a folder that
    // does not exist.
    void SetUp() override { ASSERT_TRUE(folder.created()); }
    test_support::TemporaryFolder folder{"vintrel-wallpaper"};
};

TEST_F(WallpaperTest, SignatureFollowsTheFileItsSizeAndDateAndTheAppearance) {
    const std::string path = folder / "picture.png";
    writePNG(path, gradient(40, 30));
    const auto light = Wallpaper::signatureForPicture(path, false);
    EXPECT_EQ(light.url, FileUrl::fromPath(path));
    ASSERT_TRUE(light.fileSize.has_value());
    ASSERT_TRUE(light.modificationDate.has_value());
    EXPECT_EQ(Wallpaper::signatureForPicture(path, false), light);

    const auto dark = Wallpaper::signatureForPicture(path, true);
    EXPECT_NE(dark, light);
    EXPECT_TRUE(dark.isDark);

    // Another picture written to the same path.
    writePNG(path, gradient(80, 30));
    // Size and date may both have changed here; the next step isolates the date.
    EXPECT_NE(Wallpaper::signatureForPicture(path, false), light);
    // The same bytes with another date.
    const auto sized = Wallpaper::signatureForPicture(path, false);
    // Access time and modification time, in that order, set to a fixed second in the past without
    // touching the bytes.
    struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
    EXPECT_NE(Wallpaper::signatureForPicture(path, false), sized);

    // Unreadable facts still give a signature.
    const auto missing = Wallpaper::signatureForPicture(folder / "gone.png", false);
    EXPECT_FALSE(missing.fileSize.has_value());
    EXPECT_FALSE(missing.modificationDate.has_value());
}

TEST_F(WallpaperTest, TheDesktopSettingNamesTheLightOrDarkPicture) {
    using system::DesktopPicture::Source;
    // Passes the settings in as a Source, so the result does not depend on the desktop the test
    // runs on.
    auto read = [](std::map<std::string, std::string> values, bool dark) {
        return system::DesktopPicture::picturePath(dark, Source{system::DesktopPicture::backgroundSchema, std::move(values)});
    };
    const std::map<std::string, std::string> both{{"picture-uri", "file:///usr/share/backgrounds/a%20b.jpg"},
                                                  {"picture-uri-dark", "file:///usr/share/backgrounds/dark.jpg"}};
    // The path comes back percent-decoded: a%20b becomes "a b".
    EXPECT_EQ(read(both, false), std::optional<std::string>("/usr/share/backgrounds/a b.jpg"));
    EXPECT_EQ(read(both, true), std::optional<std::string>("/usr/share/backgrounds/dark.jpg"));
    // An empty dark entry falls back to the light picture.
    EXPECT_EQ(read({{"picture-uri", "file:///p/light.png"}, {"picture-uri-dark", ""}}, true),
              std::optional<std::string>("/p/light.png"));
    EXPECT_EQ(read({{"picture-uri", ""}, {"picture-uri-dark", ""}}, false), std::nullopt);
    // Only a file address yields a path; a web address counts as no picture.
    EXPECT_EQ(read({{"picture-uri", "https://example.org/a.jpg"}}, false), std::nullopt);
    EXPECT_EQ(system::DesktopPicture::picturePath(false, Source{"org.example.vintrel.missing", {}}), std::nullopt);
}

TEST_F(WallpaperTest, DescriptionFilesResolveToThePictureTheyName) {
    // Names two pictures. The first one wins, and its relative name is resolved against the folder
    // of the description.
    const std::string slideShow = folder / "slides.xml";
    writeBytes(slideShow,
               "<background><starttime><year>2011</year></starttime>"
               "<static><duration>1795.0</duration><file>first.png</file></static>"
               "<transition><duration>5.0</duration><from>first.png</from><to>second.png</to></transition>"
               "<static><duration>1795.0</duration><file>second.png</file></static></background>");
    const std::string sizes = folder / "sizes.xml";
    // The first size listed wins and not the largest, so 1024 by 768 is taken over 2560 by 1600.
    writeBytes(sizes, "<background><static><file><size width=\"1024\" height=\"768\">/p/small.jpg</size>"
                      "<size width=\"2560\" height=\"1600\">/p/large.jpg</size></file></static></background>");
    const std::string broken = folder / "broken.xml";
    writeBytes(broken, "<background><static><file>");
    const std::string huge = folder / "huge.xml";
    // The padding alone reaches the size limit, so the whole file exceeds it and is left
    // unresolved although it names a picture.
    writeBytes(huge, "<background>" + std::string(system::DesktopPicture::maximumDescriptionSize, ' ') +
                         "<static><file>/p/far.jpg</file></static></background>");
    const std::string described = folder / "Picture.madesktop";
    writeBytes(described, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                          "<key>thumbnailPath</key><string>/p/thumbnail.png</string></dict></plist>");
    // The extension is matched with its case: this content is well formed, yet the path comes back
    // unchanged.
    const std::string upper = folder / "Picture.MADESKTOP";
    writeBytes(upper, "<plist version=\"1.0\"><dict><key>thumbnailPath</key><string>/p/t.png</string></dict></plist>");
    const std::string emptyPlist = folder / "Empty.madesktop";
    writeBytes(emptyPlist, "not a property list");

    struct Case {
        std::string given, expected;
    };
    // Whatever cannot be resolved maps to itself, including a missing file and a folder, so
    // callers always get a URL back in these cases.
    const Case cases[] = {
        {slideShow, folder / "first.png"},
        {sizes, "/p/small.jpg"},
        {broken, broken},
        {huge, huge},
        {folder / "missing.xml", folder / "missing.xml"},
        {folder.path(), folder.path()},
        {described, "/p/thumbnail.png"},
        {upper, upper},
        {emptyPlist, emptyPlist},
        {folder / "plain.png", folder / "plain.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Wallpaper::imageURL(FileUrl::fromPath(c.given)).path(), c.expected) << c.given;
}

TEST_F(WallpaperTest, RenderReducesAndBlursAndFailsSoftOnBadFiles) {
    const std::string picture = folder / "wide.png";
    writePNG(picture, gradient(2400, 1200));
    const Image rendered = Wallpaper::render(Wallpaper::signatureForPicture(picture, false));
    ASSERT_FALSE(rendered.isNull());
    // 2400 by 1200 is halved in both directions, which keeps the ratio.
    EXPECT_EQ(rendered.pixelWidth(), 1200);
    EXPECT_EQ(rendered.pixelHeight(), 600);
    EXPECT_EQ(rendered.pixel(0, 0).a, 255);  // edges extended, not faded

    const std::string damaged = folder / "damaged.jpg";
    writeBytes(damaged, "\xFF\xD8\xFF\xE0 not really a picture");
    // A PNG header claiming 100000 × 100000 pixels with nothing behind it.
    const std::string enormous = folder / "enormous.png";
    // The length is given because the text contains zero bytes and would otherwise be cut at the
    // first one. It is 8 bytes of signature, 4 of length, 4 of chunk name, 8 of dimensions and 5
    // more, 29 in all; 0x000186a0 is 100000.
    writeBytes(enormous, std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0", 29));
    const std::string fifo = folder / "fifo.png";
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a render that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& bad : {damaged, enormous, fifo, folder.path(), folder / "missing.png"})
        EXPECT_TRUE(Wallpaper::render(Wallpaper::signatureForPicture(bad, false)).isNull()) << bad;
}

TEST_F(WallpaperTest, TheFifthPictureEmptiesTheCacheFirst) {
    Wallpaper::emptyCache();
    const Image image = gradient(4, 4);
    // None of these files exists; the signatures differ by their URL alone, which is enough for
    // separate entries.
    for (int i = 0; i < 4; ++i) Wallpaper::store(image, Wallpaper::signatureForPicture(folder / std::to_string(i), false));
    EXPECT_EQ(Wallpaper::cacheCount(), 4u);
    const auto fifth = Wallpaper::signatureForPicture(folder / "5", false);
    Wallpaper::store(image, fifth);
    // The store that finds four entries drops them all and then adds its own, leaving 1 and not 5.
    EXPECT_EQ(Wallpaper::cacheCount(), 1u);
    EXPECT_TRUE(Wallpaper::cached(fifth).isSameImage(image));
    EXPECT_TRUE(Wallpaper::cached(Wallpaper::signatureForPicture(folder / "0", false)).isNull());
}

TEST(WallpaperAppearanceTest, TheAppearanceTagPicksTheLightOrDarkImageWhenInRange) {
    const std::string plist = "<plist version=\"1.0\"><dict><key>l</key><integer>1</integer>"
                              "<key>d</key><integer>2</integer></dict></plist>";
    const std::string tag = foundation::Data(std::vector<std::uint8_t>(plist.begin(), plist.end())).base64EncodedString();
    struct Case {
        std::size_t count;
        std::optional<std::string> tag;
        bool dark;
        std::size_t index;
    };
    // The tag maps light to 1 and dark to 2. With 3 images both are valid; with 2 the dark index 2
    // is out of range and becomes 0. Without a tag, or with either of the last two strings, the
    // result is 0 as well.
    const Case cases[] = {{3, tag, true, 2}, {3, tag, false, 1}, {2, tag, true, 0}, {1, tag, true, 0},
                          {3, std::nullopt, true, 0}, {3, "%%%", true, 0}, {3, "bm90IGEgcGxpc3Q=", false, 0}};
    for (const auto& c : cases) EXPECT_EQ(Wallpaper::appearanceImageIndex(c.count, c.tag, c.dark), c.index);
}

}  // namespace
}  // namespace vintrel
