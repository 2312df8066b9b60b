/*
 * Holds bytes in a vector and offers them as text, Base64 or raw bytes. No method edits the buffer
 * in place, so contents change only when a whole Data is assigned or moved from.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel::foundation {

// An owned byte buffer with value semantics.
class Data {
public:
    Data() = default;
    explicit Data(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    static Data fromString(std::string_view text) { return Data(std::vector<std::uint8_t>(text.begin(), text.end())); }

    // Strict, padded Base64 (RFC 4648 alphabet, no line breaks, no white space).
    static std::optional<Data> fromBase64(std::string_view text);
    std::string base64EncodedString() const;

    // Borrows the buffer without copying: the view dangles once this Data is destroyed or assigned
    // to. toString() gives an owned copy.
    std::string_view stringView() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
    std::string toString() const { return std::string(stringView()); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

    friend bool operator==(const Data&, const Data&) = default;

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vintrel::foundation

// Hashes the contents, so equal buffers hash alike, as unordered containers require.
template <>
struct std::hash<vintrel::foundation::Data> {
    std::size_t operator()(const vintrel::foundation::Data& d) const noexcept {
        return std::hash<std::string_view>()(d.stringView());
    }
};
