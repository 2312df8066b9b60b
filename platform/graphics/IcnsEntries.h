#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The entry table of an ICNS file, read without decoding anything: which entries hold images,
// how they are stored and how large they are. For the drawing layer's decoders.
namespace vintrel::graphics::detail {

struct IcnsImageEntry {
    enum class Encoding {
        png,       // PNG data; the size is the PNG header's own
        legacy,    // RLE or ARGB pixels at the type's nominal size (masks travel beside them)
        jpeg2000,  // stored as JPEG 2000, which we cannot decode
    };
    std::string type;                  // four characters, such as "ic08"
    std::span<const std::uint8_t> data;  // the entry's bytes after its 8-byte header
    Encoding encoding = Encoding::png;
    int pixelWidth = 0;
    int pixelHeight = 0;
    // For legacy RLE entries, the 8-bit mask entry of the same size, when the file has one.
    std::optional<std::span<const std::uint8_t>> mask;
};

// True when the bytes start like an ICNS file.
bool looksLikeIcns(std::span<const std::uint8_t> bytes);

// The image entries in file order; nullopt when the bytes are not an ICNS file. A damaged
// table ends the list at the damage (entries before it stay usable); entries that are not
// images (table of contents, version, names) and PNG entries without a readable header are
// left out.
std::optional<std::vector<IcnsImageEntry>> icnsImageEntries(std::span<const std::uint8_t> bytes);

// The width and height a PNG's header declares; nullopt when the bytes are not a PNG.
std::optional<std::pair<int, int>> pngHeaderSize(std::span<const std::uint8_t> bytes);

// A one-entry ICNS file holding `entry` (and its mask), for decoders that read whole files.
std::vector<std::uint8_t> icnsFileHolding(const IcnsImageEntry& entry);

}  // namespace vintrel::graphics::detail
