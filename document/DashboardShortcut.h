#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "document/Hashing.h"

namespace vintrel {

// The global shortcut that opens and closes the panel.
struct DashboardShortcut {
    // Our own modifier bits; the platform layer maps its modifiers onto them.
    static constexpr std::uint32_t command = 1u << 0;
    static constexpr std::uint32_t option = 1u << 1;
    static constexpr std::uint32_t control = 1u << 2;
    static constexpr std::uint32_t shift = 1u << 3;

    std::uint32_t keyCode = 0;    // virtual key code
    std::uint32_t modifiers = 0;  // bit set of the four modifiers above
    std::string key;              // the key's label as recorded

    // A key code up to 127, only the four known modifier bits, at least one of command,
    // option and control (shift alone would steal ordinary typing), and a label of 1 to 12
    // user-perceived characters.
    bool isValid() const;

    friend bool operator==(const DashboardShortcut&, const DashboardShortcut&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::DashboardShortcut> {
    std::size_t operator()(const vintrel::DashboardShortcut& s) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, s.keyCode);
        vintrel::hashAppend(seed, s.modifiers);
        vintrel::hashAppend(seed, s.key);
        return seed;
    }
};
