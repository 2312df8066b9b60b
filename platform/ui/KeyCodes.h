#pragma once
#include <cstdint>

// The key codes and modifier bits that events and stored shortcuts carry: the design's own
// numbering (a physical key position on the ANSI layout), whatever the window system says.
namespace vintrel::ui {

namespace KeyCode {
inline constexpr std::uint16_t a = 0, s = 1, d = 2, f = 3, h = 4, g = 5, z = 6, x = 7, c = 8, v = 9;
inline constexpr std::uint16_t b = 11, q = 12, w = 13, e = 14, r = 15, y = 16, t = 17;
inline constexpr std::uint16_t o = 31, u = 32, i = 34, p = 35, l = 37, j = 38, k = 40, n = 45, m = 46;
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t deleteKey = 51;  // backspace
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t rightCommand = 54, command = 55, shift = 56, capsLock = 57, option = 58;
inline constexpr std::uint16_t control = 59, rightShift = 60, rightOption = 61, rightControl = 62;
inline constexpr std::uint16_t keypadEnter = 76;
inline constexpr std::uint16_t f10 = 109;
// The PC keyboard's Menu key (the design's code for its contextual-menu key).
inline constexpr std::uint16_t contextualMenu = 110;
inline constexpr std::uint16_t home = 115, pageUp = 116, forwardDelete = 117, end = 119, pageDown = 121;
inline constexpr std::uint16_t leftArrow = 123, rightArrow = 124, downArrow = 125, upArrow = 126;
// A key that types a character the ANSI layout has no key for (a Cyrillic layout's letters):
// it names no position, so no stored shortcut can be made of it.
inline constexpr std::uint16_t unplacedCharacter = 0xffff;
}  // namespace KeyCode

// Modifier bits of an event (device-independent part).
namespace ModifierFlag {
inline constexpr std::uint32_t capsLock = 1u << 16;
inline constexpr std::uint32_t shift = 1u << 17;
inline constexpr std::uint32_t control = 1u << 18;
inline constexpr std::uint32_t option = 1u << 19;
inline constexpr std::uint32_t command = 1u << 20;
inline constexpr std::uint32_t numericPad = 1u << 21;
inline constexpr std::uint32_t help = 1u << 22;
inline constexpr std::uint32_t function = 1u << 23;
inline constexpr std::uint32_t deviceIndependentFlagsMask = 0xffff0000u;
}  // namespace ModifierFlag

// Characters of keys without a printable character, in the private-use range.
namespace FunctionKey {
inline constexpr char32_t upArrow = 0xF700, downArrow = 0xF701, leftArrow = 0xF702, rightArrow = 0xF703;
inline constexpr char32_t f1 = 0xF704;  // F2 … F35 follow
inline constexpr char32_t forwardDelete = 0xF728, home = 0xF729, end = 0xF72B, pageUp = 0xF72C, pageDown = 0xF72D;
inline constexpr char32_t menu = 0xF735;
}  // namespace FunctionKey

}  // namespace vintrel::ui
