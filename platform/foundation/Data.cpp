/*
 * Converts between bytes and padded Base64, packing three bytes or four characters into a 24-bit
 * group each time round. Decoding returns nullopt at the first character outside the alphabet,
 * never the bytes read so far.
 */
#include "platform/foundation/Data.h"

namespace vintrel::foundation {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<Data> Data::fromBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // Counts the '=' at the end: "TQ==" gives 2, "TWE=" gives 1. A third '=' is not counted, so
    // sextet() rejects it.
    if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool lastGroup = i + 4 == text.size();
        std::size_t significant = lastGroup ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            int value = 0;
            if (k < significant) {
                value = sextet(text[i + k]);
                if (value < 0) return std::nullopt;  // '=' in the middle lands here too
            }
            // Padding shifts in zeros, so the bytes sit at the same place in every group: "TWE="
            // makes 0x4D6100, of which 0x4D and 0x61 are kept.
            group = group << 6 | static_cast<std::uint32_t>(value);
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (significant > 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (significant > 3) bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return Data(std::move(bytes));
}

std::string Data::base64EncodedString() const {
    std::string text;
    // Rounds up to whole groups, padding included: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes_.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes_.size(); i += 3) {
        std::uint32_t group = bytes_[i] << 16 | bytes_[i + 1] << 8 | bytes_[i + 2];
        text += kAlphabet[group >> 18 & 63];
        text += kAlphabet[group >> 12 & 63];
        text += kAlphabet[group >> 6 & 63];
        text += kAlphabet[group & 63];
    }
    std::size_t rest = bytes_.size() - i;
    if (rest > 0) {
        // One or two bytes remain, placed at the top of the group with zeros below. The single
        // byte 0x4D gives 0x4D0000, written as "TQ==".
        std::uint32_t group = bytes_[i] << 16 | (rest == 2 ? bytes_[i + 1] << 8 : 0);
        text += kAlphabet[group >> 18 & 63];
        text += kAlphabet[group >> 12 & 63];
        text += rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
        text += '=';
    }
    return text;
}

}  // namespace vintrel::foundation
