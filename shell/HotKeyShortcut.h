#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace vintrel {

// A global shortcut as the layout document stores it: the design's key code, the modifier bits
// (bit 0 Command, bit 1 Option, bit 2 Control, bit 3 Shift) and the key's label as recorded.
struct HotKeyShortcut {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    std::string key;

    static constexpr std::uint32_t command = 1u << 0;
    static constexpr std::uint32_t option = 1u << 1;
    static constexpr std::uint32_t control = 1u << 2;
    static constexpr std::uint32_t shift = 1u << 3;

    friend bool operator==(const HotKeyShortcut&, const HotKeyShortcut&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::HotKeyShortcut> {
    std::size_t operator()(const vintrel::HotKeyShortcut& s) const noexcept {
        std::size_t h = std::hash<std::uint32_t>()(s.keyCode);
        h ^= std::hash<std::uint32_t>()(s.modifiers) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= std::hash<std::string>()(s.key) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};
