/*
 * Makes, reads and prints 128-bit identifiers held as 16 bytes, and hashes them for unordered
 * containers. Parsing and printing share one layout, hyphens at text positions 8, 13, 18 and 23,
 * so printed text parses back to the same bytes.
 */
#include "platform/foundation/Uuid.h"

#include <cerrno>
#include <stdexcept>
#include <sys/random.h>

namespace vintrel::foundation {

namespace {

void fillRandom(std::uint8_t* out, std::size_t size) {
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from what is already filled.
    while (filled < size) {
        ssize_t n = ::getrandom(out + filled, size - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Identifiers must never repeat; without the kernel's source we have no safe fallback.
            throw std::runtime_error("getrandom failed: cannot make a random identifier");
        }
        filled += static_cast<std::size_t>(n);
    }
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

Uuid Uuid::random() {
    std::array<std::uint8_t, 16> bytes{};
    fillRandom(bytes.data(), bytes.size());
    // Only the high four bits are replaced: 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    // Only the top two bits are replaced: 0xFF becomes 0xBF.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    // This check keeps the indexing below in bounds: the digits between hyphens come in whole
    // pairs, and the last pair starts at 34.
    if (text.size() != 36) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int high = hexDigitValue(text[i]);
        int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "E6" gives 14 << 4 | 6, which is 0xE6.
        bytes[out++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return Uuid(bytes);
}

std::string Uuid::uuidString() const {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Four bytes make eight digits, so the first hyphen lands at position 8.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += hex[bytes_[i] >> 4];
        text += hex[bytes_[i] & 0xF];
    }
    return text;
}

}  // namespace vintrel::foundation

// Mixes in the bytes one at a time, so their order counts; the multiplication wraps, as unsigned
// arithmetic may.
std::size_t std::hash<vintrel::foundation::Uuid>::operator()(const vintrel::foundation::Uuid& u) const noexcept {
    std::size_t h = 14695981039346656037ull;
    for (auto b : u.bytes()) h = (h ^ b) * 1099511628211ull;
    return h;
}
