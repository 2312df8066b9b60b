#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/ImageDecoding.h"
#include "support/FifoGuard.h"
#include "support/IcnsFile.h"
#include "support/TemporaryFolder.h"

using namespace vintrel::graphics;
using vintrel::foundation::Data;
namespace support = vintrel::test_support;

namespace {

Image solid(int w, int h) {
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4, 200);
    return Image::fromPremultipliedRGBA(w, h, bytes.data(), std::size_t(w) * 4);
}

std::string bytesOf(const Data& data) { return std::string(reinterpret_cast<const char*>(data.bytes().data()), data.size()); }

std::string be32(std::uint32_t v) {
    return std::string{char(v >> 24), char((v >> 16) & 0xff), char((v >> 8) & 0xff), char(v & 0xff)};
}

// An ICNS file from raw entries (type, data), as a damaged or unusual file might hold them.
std::string rawIcns(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string body;
    for (const auto& [type, data] : entries) body += type + be32(std::uint32_t(data.size() + 8)) + data;
    return "icns" + be32(std::uint32_t(body.size() + 8)) + body;
}

// 16 × 16 RLE channel data: one run of 130 and one of 126 of `value`, for each of R, G, B.
std::string rle16(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::string data;
    for (std::uint8_t v : {r, g, b}) data += std::string{char(0xff), char(v), char(0xfb), char(v)};
    return data;
}

class Files {
public:
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = folder_.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    support::TemporaryFolder folder_{"vintrel-decoding"};
};

}  // namespace

// Sizes come from headers, so nothing larger than the cap is ever decoded: a plain PNG one
// pixel over, an ICNS entry over (the entry that fits is used instead), and an ICNS whose
// every entry is over (nothing at all). An SVG is drawn no larger than the cap.
TEST(ImageDecodingLimits, NothingLargerThanTheCapIsDecoded) {
    Files files;
    const std::string fits = files.write("fits.png", bytesOf(encodePNG(solid(kMaxDecodedIconSide, 2))));
    const std::string over = files.write("over.png", bytesOf(encodePNG(solid(kMaxDecodedIconSide + 1, 2))));
    EXPECT_EQ(decodeImage(fits).pixelWidth(), kMaxDecodedIconSide);
    EXPECT_TRUE(decodeImage(over).isNull());
    EXPECT_TRUE(decodeRepresentations(over).empty());

    const std::string mixed = files.write("mixed.icns", support::icnsFile({{"ic07", solid(128, 128)},
                                                                          {"ic10", solid(kMaxDecodedIconSide + 1, 4)}}));
    EXPECT_EQ(decodeImage(mixed, 1024).pixelWidth(), 128);
    EXPECT_EQ(decodeImage(mixed).pixelWidth(), 128);
    EXPECT_EQ(decodeRepresentations(mixed).size(), 1u);

    const std::string huge = files.write("huge.icns", support::icnsFile({{"ic10", solid(kMaxDecodedIconSide + 1, 4)},
                                                                         {"ic09", solid(4, kMaxDecodedIconSide + 1)}}));
    EXPECT_TRUE(decodeImage(huge).isNull());
    EXPECT_TRUE(decodeRepresentations(huge).empty());

    const std::string svg = files.write(
        "wide.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='50000'><rect width='100000' "
                    "height='50000' fill='red'/></svg>");
    const Image drawn = decodeImage(svg);
    EXPECT_EQ(drawn.pixelWidth(), kMaxDecodedIconSide);
    EXPECT_EQ(drawn.pixelHeight(), kMaxDecodedIconSide / 2);
}

// Only the launcher's own formats are read, recognised by their bytes: a BMP or GIF named
// like a PNG gives nothing, while XPM and SVG (desktop icons) and legacy ICNS entries read.
TEST(ImageDecodingLimits, OnlyTheLaunchersFormatsAreRead) {
    Files files;
    const std::string bmp = std::string("BM") + std::string("\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 52) +
                            std::string("\0\0\xff\0", 4);
    const std::string gif("GIF89a\x01\0\x01\0\x80\0\0\xff\0\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 35);
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{{"bmp.png", bmp}, {"gif.png", gif}}) {
        const std::string path = files.write(name, bytes);
        EXPECT_TRUE(decodeImage(path).isNull()) << name;
        EXPECT_TRUE(decodeRepresentations(path).empty()) << name;
        EXPECT_TRUE(decodeThumbnail(path, 64).isNull()) << name;
    }

    const std::string xpm = files.write("icon.png", "/* XPM */\nstatic char *icon[] = {\n\"3 2 2 1\",\n\". c #ff0000\",\n"
                                                    "\"# c None\",\n\"..#\",\n\"#..\"};\n");
    const Image fromXpm = decodeImage(xpm);
    ASSERT_FALSE(fromXpm.isNull());
    EXPECT_EQ(fromXpm.pixelWidth(), 3);
    EXPECT_EQ(fromXpm.pixel(0, 0), (PremultipliedPixel{255, 0, 0, 255}));
    EXPECT_EQ(fromXpm.pixel(2, 0).a, 0);

    const std::string svg = files.write("icon.svg", "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' "
                                                    "width='48' height='32'><rect width='48' height='32' fill='#00f'/></svg>");
    EXPECT_EQ(decodeImage(svg).pixelWidth(), 48);
    EXPECT_EQ(decodeThumbnail(svg, 24).pixelHeight(), 16);

    // An old-style entry (run-length RGB with its mask) beside a JPEG 2000 one we cannot read.
    const std::string legacy = files.write(
        "legacy.icns", rawIcns({{"ic09", std::string("\0\0\0\x0cjP  \r\n\x87\n", 12)},
                                {"is32", rle16(0, 255, 0)},
                                {"s8mk", std::string(256, '\xff')}}));
    const Image green = decodeImage(legacy, 512);
    ASSERT_FALSE(green.isNull());
    EXPECT_EQ(green.pixelWidth(), 16);
    EXPECT_EQ(green.pixel(5, 5), (PremultipliedPixel{0, 255, 0, 255}));
    EXPECT_EQ(decodeRepresentations(legacy).size(), 1u);
}

// A table that lies about its lengths ends where the lie starts; what came before is used.
TEST(ImageDecodingLimits, DamagedEntryTablesKeepTheEntriesBeforeTheDamage) {
    Files files;
    const std::string good = bytesOf(encodePNG(solid(32, 32)));
    const std::string table = "icns" + be32(4096) + "icp5" + be32(std::uint32_t(good.size() + 8)) + good + "ic10" +
                              be32(0x7fffffff) + "garbage";
    const std::string path = files.write("lying.icns", table);
    EXPECT_EQ(decodeImage(path, 1024).pixelWidth(), 32);
    const std::string shortEntry = "icns" + be32(24) + "ic08" + be32(4) + "ic09" + be32(8);
    EXPECT_TRUE(decodeImage(files.write("short.icns", shortEntry)).isNull());
}

// A picture path that names a FIFO, a folder or nothing gives no image, and never waits for a
// writer on the FIFO.
TEST(ImageDecodingLimits, ThumbnailsAreReadOnlyFromRegularFiles) {
    support::TemporaryFolder folder{"vintrel-thumbnail"};
    const std::string fifo = folder.path() + "/picture.png";
    ASSERT_TRUE(vintrel::test_support::makeFifo(fifo));
    EXPECT_TRUE(vintrel::test_support::returnsWithoutWaitingOn(fifo, [&] { EXPECT_TRUE(decodeThumbnail(fifo, 64).isNull()); }));
    EXPECT_TRUE(decodeThumbnail(folder.path(), 64).isNull());
    EXPECT_TRUE(decodeThumbnail(folder.path() + "/missing.png", 64).isNull());
}
