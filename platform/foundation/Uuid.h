#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vintrel::foundation {

// A 128-bit identifier. Random ones are version 4 from the kernel's random source.
// Text form is hyphenated; parsing takes either case, writing gives upper case.
class Uuid {
public:
    Uuid() = default;  // the nil identifier (all zero)
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    static Uuid random();
    static std::optional<Uuid> parse(std::string_view text);

    std::string uuidString() const;  // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace vintrel::foundation

template <>
struct std::hash<vintrel::foundation::Uuid> {
    std::size_t operator()(const vintrel::foundation::Uuid& u) const noexcept;
};
