/*
 * Walks the entry table of an ICNS file and picks out the images without decoding them.
 * icnsImageEntries() steps from header to header, takes the size from a PNG's own header or else
 * from the table of known types, and pairs masks with images in a second pass. The entries are
 * views into the caller's bytes, so those bytes must outlive them. icnsFileHolding() goes the
 * other way and copies one entry, with its mask, into a small file of its own.
 */
#include "platform/graphics/IcnsEntries.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vintrel::graphics::detail {

namespace {

// Reads four bytes unchecked, so callers test the length first. Each byte is widened before its
// shift, since a plain byte would become a signed int and 0x80 << 24 does not fit one.
std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void appendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

// The size test comes first because std::equal reads as many bytes as the prefix has.
bool bytesStartWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

struct KnownType {
    const char* type;
    int side;
    const char* mask;  // the mask entry of an RLE type
};

// Image entry types and the square side they stand for.
constexpr std::array<KnownType, 21> kKnownTypes{{
    {"icp4", 16, nullptr}, {"icp5", 32, nullptr}, {"icp6", 64, nullptr}, {"ic07", 128, nullptr},
    {"ic08", 256, nullptr}, {"ic09", 512, nullptr}, {"ic10", 1024, nullptr}, {"ic11", 32, nullptr},
    {"ic12", 64, nullptr}, {"ic13", 256, nullptr}, {"ic14", 512, nullptr}, {"ic04", 16, nullptr},
    {"ic05", 32, nullptr}, {"icsb", 18, nullptr}, {"icsB", 36, nullptr}, {"sb24", 24, nullptr},
    {"SB24", 48, nullptr}, {"is32", 16, "s8mk"}, {"il32", 32, "l8mk"}, {"ih32", 48, "h8mk"},
    {"it32", 128, "t8mk"},
}};

// The pointer leads into the static table, so it stays valid; null means the type is not an image
// type listed there.
const KnownType* knownType(const std::string& type) {
    for (const auto& known : kKnownTypes)
        if (type == known.type) return &known;
    return nullptr;
}

}  // namespace

bool looksLikeIcns(std::span<const std::uint8_t> bytes) { return bytesStartWith(bytes, {'i', 'c', 'n', 's'}); }

std::optional<std::pair<int, int>> pngHeaderSize(std::span<const std::uint8_t> bytes) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height (big-endian).
    if (!bytesStartWith(bytes, {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a}) || bytes.size() < 24) return std::nullopt;
    // Eight signature bytes and a four-byte chunk length put the chunk name at 12, the width at 16
    // and the height at 20, which ends at the 24 bytes required above.
    if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    const std::uint32_t width = bigEndian32(bytes.data() + 16);
    const std::uint32_t height = bigEndian32(bytes.data() + 20);
    // PNG allows up to 2^31 - 1; anything larger is a damaged header.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return std::nullopt;
    return std::pair{int(width), int(height)};
}

std::optional<std::vector<IcnsImageEntry>> icnsImageEntries(std::span<const std::uint8_t> bytes) {
    if (!looksLikeIcns(bytes) || bytes.size() < 8) return std::nullopt;
    // The declared length bounds the table, and so do the bytes actually there.
    const std::size_t end = std::min<std::size_t>(bytes.size(), bigEndian32(bytes.data() + 4));
    std::vector<IcnsImageEntry> entries;
    std::vector<std::pair<std::string, std::span<const std::uint8_t>>> masks;
    for (std::size_t offset = 8; offset + 8 <= end;) {
        const std::string type(reinterpret_cast<const char*>(bytes.data() + offset), 4);
        const std::uint32_t length = bigEndian32(bytes.data() + offset + 4);
        // An entry's length counts its own header. Below 8 the subtraction in the next line would
        // wrap, and a length of 0 would never move the offset on. At offset 100 with end 160, a
        // length of 61 stops the walk.
        if (length < 8 || length > end - offset) break;
        const auto data = bytes.subspan(offset + 8, length - 8);
        // Moved on before the type is looked at, so that each `continue` below goes to the next
        // entry.
        offset += length;

        const KnownType* known = knownType(type);
        if (known == nullptr) {
            masks.emplace_back(type, data);  // kept in case an RLE entry names it
            continue;
        }
        IcnsImageEntry entry;
        entry.type = type;
        entry.data = data;
        if (auto size = pngHeaderSize(data)) {
            entry.encoding = IcnsImageEntry::Encoding::png;
            entry.pixelWidth = size->first;
            entry.pixelHeight = size->second;
        } else if (bytesStartWith(data, {0x89, 'P', 'N', 'G'})) {
            continue;  // PNG without a readable header
        } else {
            const bool jpeg2000 = bytesStartWith(data, {0, 0, 0, 0x0c, 'j', 'P', ' ', ' '}) || bytesStartWith(data, {0xff, 0x4f, 0xff, 0x51});
            entry.encoding = jpeg2000 ? IcnsImageEntry::Encoding::jpeg2000 : IcnsImageEntry::Encoding::legacy;
            entry.pixelWidth = entry.pixelHeight = known->side;
        }
        entries.push_back(std::move(entry));
    }
    // Done after the walk because a mask may come later in the file than its image. Only known
    // types were stored, so the look-up cannot give null here.
    for (auto& entry : entries) {
        const KnownType* known = knownType(entry.type);
        if (entry.encoding != IcnsImageEntry::Encoding::legacy || known->mask == nullptr) continue;
        // There is no early exit: of several masks with the same type, the last one is used.
        for (const auto& [type, data] : masks)
            if (type == known->mask) entry.mask = data;
    }
    return entries;
}

std::vector<std::uint8_t> icnsFileHolding(const IcnsImageEntry& entry) {
    std::vector<std::uint8_t> file{'i', 'c', 'n', 's'};
    // File header, entry header and data, then the mask with its header: 100 data bytes and a
    // 256-byte mask give 116 + 264 = 380.
    std::size_t total = 8 + 8 + entry.data.size();
    if (entry.mask) total += 8 + entry.mask->size();
    appendBigEndian32(file, std::uint32_t(total));
    auto append = [&](const std::string& type, std::span<const std::uint8_t> data) {
        file.insert(file.end(), type.begin(), type.end());
        appendBigEndian32(file, std::uint32_t(8 + data.size()));
        file.insert(file.end(), data.begin(), data.end());
    };
    append(entry.type, entry.data);
    // The entry keeps only the mask's bytes, so its type comes from the table. A mask may be set
    // only on an entry whose type names one there, as icnsImageEntries() does.
    if (entry.mask) append(knownType(entry.type)->mask, *entry.mask);
    return file;
}

}  // namespace vintrel::graphics::detail
