#pragma once
#include <cstdint>
#include <optional>

namespace vintrel::system::HotKeyTranslation {

// The launcher stores shortcuts with the design's key codes and its four modifier bits
// (bit 0 Command, bit 1 Option, bit 2 Control, bit 3 Shift). X knows key symbols and its own
// modifier masks; this is the one place where the two meet.

// X modifier masks.
inline constexpr std::uint16_t shiftMask = 1 << 0;
inline constexpr std::uint16_t lockMask = 1 << 1;
inline constexpr std::uint16_t controlMask = 1 << 2;
inline constexpr std::uint16_t mod1Mask = 1 << 3;  // Alt
inline constexpr std::uint16_t mod2Mask = 1 << 4;  // Num Lock on most keymaps
inline constexpr std::uint16_t mod4Mask = 1 << 6;  // Super

// The key symbol (lower case for letters) that a design key code stands for; nothing for codes
// this keyboard model does not place.
std::optional<std::uint32_t> keysymForKeyCode(std::uint32_t keyCode);

// The X modifiers of the stored bits: Command → Control, Option → Alt, Control → Super,
// Shift → Shift. Bits above bit 3 are not modifiers and are ignored.
std::uint16_t xModifiers(std::uint32_t modifierBits);

}  // namespace vintrel::system::HotKeyTranslation
