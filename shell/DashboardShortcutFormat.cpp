#include "shell/DashboardShortcutFormat.h"

#include <iterator>
#include <utility>

#include "platform/foundation/TextServices.h"

namespace vintrel::DashboardShortcutFormat {

namespace {

const std::pair<std::uint16_t, const char*> englishKeyLabels[] = {
    // letters
    {0, "A"}, {1, "S"}, {2, "D"}, {3, "F"}, {4, "H"}, {5, "G"}, {6, "Z"}, {7, "X"}, {8, "C"}, {9, "V"},
    {11, "B"}, {12, "Q"}, {13, "W"}, {14, "E"}, {15, "R"}, {16, "Y"}, {17, "T"}, {31, "O"}, {32, "U"},
    {34, "I"}, {35, "P"}, {37, "L"}, {38, "J"}, {40, "K"}, {45, "N"}, {46, "M"},
    // digits
    {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {22, "6"}, {23, "5"}, {25, "9"}, {26, "7"}, {28, "8"}, {29, "0"},
    // punctuation
    {24, "="}, {27, "-"}, {30, "]"}, {33, "["}, {39, "'"}, {41, ";"}, {42, "\\"}, {43, ","}, {44, "/"},
    {47, "."}, {50, "`"},
    // keypad: the same labels as the main keys
    {65, "."}, {67, "*"}, {69, "+"}, {75, "/"}, {78, "-"}, {81, "="}, {82, "0"}, {83, "1"}, {84, "2"},
    {85, "3"}, {86, "4"}, {87, "5"}, {88, "6"}, {89, "7"}, {91, "8"}, {92, "9"},
    // arrows
    {123, "Left"}, {124, "Right"}, {125, "Down"}, {126, "Up"},
    // function keys
    {122, "F1"}, {120, "F2"}, {99, "F3"}, {118, "F4"}, {96, "F5"}, {97, "F6"}, {98, "F7"}, {100, "F8"},
    {101, "F9"}, {109, "F10"}, {103, "F11"}, {111, "F12"}, {105, "F13"}, {107, "F14"}, {113, "F15"},
    {106, "F16"}, {64, "F17"}, {79, "F18"}, {80, "F19"}, {90, "F20"},
};
static_assert(std::size(englishKeyLabels) == 87);

}  // namespace

std::optional<std::string> englishKeyLabel(std::uint32_t keyCode) {
    for (const auto& [code, label] : englishKeyLabels)
        if (code == keyCode)
            return std::string(label);
    return std::nullopt;
}

std::optional<std::string> englishKeyLabel(std::uint32_t keyCode, std::string_view charactersIgnoringModifiers) {
    if (auto label = englishKeyLabel(keyCode))
        return label;
    // Only a printable ASCII character that stands alone as the first user-perceived character
    // makes a label; a mark joining it would make it another character.
    using foundation::TextServices::graphemeCount;
    const auto& text = charactersIgnoringModifiers;
    const auto c = text.empty() ? 0 : static_cast<unsigned char>(text.front());
    if (c < 0x20 || c > 0x7e || graphemeCount(text) != graphemeCount(text.substr(1)) + 1)
        return std::nullopt;
    return std::string(1, static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
}

std::string title(const DashboardShortcut& shortcut) {
    // Named as the keys are printed on this desktop's keyboards, in the order its own shortcut
    // settings list them: Command is Ctrl here, Option is Alt and Control is Super.
    std::string result;
    if (shortcut.modifiers & DashboardShortcut::command)
        result += "Ctrl+";
    if (shortcut.modifiers & DashboardShortcut::option)
        result += "Alt+";
    if (shortcut.modifiers & DashboardShortcut::shift)
        result += "Shift+";
    if (shortcut.modifiers & DashboardShortcut::control)
        result += "Super+";
    // Space's label is the space it types, which reads as nothing after the last "+": the key
    // is named, as this desktop names it, whichever label the shortcut was stored with.
    if (shortcut.keyCode == spaceKeyCode)
        result += "Space";
    else
        result += englishKeyLabel(shortcut.keyCode).value_or(shortcut.key);
    return result;
}

std::optional<DashboardShortcut> fromKeyEvent(std::uint32_t keyCode, std::uint64_t modifierFlags,
                                              std::string_view charactersIgnoringModifiers) {
    std::uint32_t bits = 0;
    if (modifierFlags & commandFlag)
        bits |= DashboardShortcut::command;
    if (modifierFlags & optionFlag)
        bits |= DashboardShortcut::option;
    if (modifierFlags & controlFlag)
        bits |= DashboardShortcut::control;
    if (modifierFlags & shiftFlag)
        bits |= DashboardShortcut::shift;
    if (!(bits & (DashboardShortcut::command | DashboardShortcut::option | DashboardShortcut::control)))
        return std::nullopt;
    auto key = englishKeyLabel(keyCode, charactersIgnoringModifiers);
    if (!key)
        return std::nullopt;
    return DashboardShortcut{keyCode, bits, std::move(*key)};
}

bool isValid(const DashboardShortcut& shortcut) {
    // The stored value's own rule, so a recorded shortcut always loads again.
    return shortcut.isValid();
}

}  // namespace vintrel::DashboardShortcutFormat
