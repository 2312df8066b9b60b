#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageDecoding.h"

// ICNS files built in memory, each entry holding PNG data: the form the demo icons use.
namespace vintrel::test_support {

struct IcnsEntry {
    std::string type;  // four characters, such as "ic07"
    graphics::Image image;
};

// The PNG entry type for an image of `side` pixels; anything unlisted is taken as 1024.
inline std::string icnsTypeForSide(int side) {
    switch (side) {
        case 16: return "icp4";
        case 32: return "icp5";
        case 64: return "icp6";
        case 128: return "ic07";
        case 256: return "ic08";
        case 512: return "ic09";
        default: return "ic10";
    }
}

// An ICNS file holding each entry's image as PNG data under the entry's type.
inline std::string icnsFile(const std::vector<IcnsEntry>& entries) {
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 0xff), char((v >> 8) & 0xff), char(v & 0xff)};
    };
    std::string body;
    for (const auto& entry : entries) {
        const auto png = graphics::encodePNG(entry.image);
        const std::string data(reinterpret_cast<const char*>(png.bytes().data()), png.size());
        body += entry.type + be32(std::uint32_t(data.size() + 8)) + data;
    }
    return "icns" + be32(std::uint32_t(body.size() + 8)) + body;
}

// An ICNS file holding each image as a PNG entry typed by its width.
inline std::string icnsFile(const std::vector<graphics::Image>& images) {
    std::vector<IcnsEntry> entries;
    for (const auto& image : images) entries.push_back({icnsTypeForSide(image.pixelWidth()), image});
    return icnsFile(entries);
}

}  // namespace vintrel::test_support
