#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/DashboardShortcut.h"

namespace vintrel {

// How a stored shortcut reads and how one is made from a key press.
namespace DashboardShortcutFormat {

// Key-event modifier flags, as key events carry them.
inline constexpr std::uint64_t shiftFlag = 1ull << 17;
inline constexpr std::uint64_t controlFlag = 1ull << 18;
inline constexpr std::uint64_t optionFlag = 1ull << 19;
inline constexpr std::uint64_t commandFlag = 1ull << 20;

// The key code of Space, whose stored label is " ".
inline constexpr std::uint32_t spaceKeyCode = 49;

// "Ctrl+", "Alt+", "Shift+", "Super+" in that order for the set bits, then "Space" for Space,
// else the English label of the key code, or the stored label for a key the table does not
// know.
std::string title(const DashboardShortcut& shortcut);

// The English label of a key code, from the fixed table of 87 keys.
std::optional<std::string> englishKeyLabel(std::uint32_t keyCode);

// The label of a pressed key: the table's, else the first character the key types (upper
// case), when that is a printable ASCII character.
std::optional<std::string> englishKeyLabel(std::uint32_t keyCode, std::string_view charactersIgnoringModifiers);

// The shortcut a key press makes: it needs Command, Option or Control (Shift alone is no
// shortcut) and a key with a label. Caps Lock, Function and keypad flags are ignored.
std::optional<DashboardShortcut> fromKeyEvent(std::uint32_t keyCode, std::uint64_t modifierFlags,
                                              std::string_view charactersIgnoringModifiers);

// Key code at most 127, only the four modifier bits with at least one of Command, Option and
// Control, and a label of 1 to 12 characters.
bool isValid(const DashboardShortcut& shortcut);

}  // namespace DashboardShortcutFormat

}  // namespace vintrel
