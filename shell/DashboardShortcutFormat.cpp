#include "shell/DashboardShortcutFormat.h"

#include <utility>
#include <vector>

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

// Decodes UTF-8 into scalars; a malformed sequence becomes U+FFFD, which no label accepts.
std::vector<char32_t> scalars(std::string_view text) {
    std::vector<char32_t> result;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xe ? 3 : (byte >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
            result.push_back(0xfffd);
            ++i;
            continue;
        }
        char32_t scalar = length == 1 ? byte : byte & (0x7f >> length);
        bool ok = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            ok = ok && (next & 0xc0) == 0x80;
            scalar = (scalar << 6) | (next & 0x3f);
        }
        result.push_back(ok ? scalar : 0xfffd);
        i += ok ? static_cast<std::size_t>(length) : 1;
    }
    return result;
}

// Scalars that join the character before them (combining marks, joiners, variation selectors,
// skin tones), so a base letter followed by one is still a single character.
bool extendsCharacter(char32_t s) {
    return (s >= 0x300 && s <= 0x36f) || (s >= 0x1ab0 && s <= 0x1aff) || (s >= 0x1dc0 && s <= 0x1dff) ||
           (s >= 0x20d0 && s <= 0x20ff) || (s >= 0xfe00 && s <= 0xfe0f) || (s >= 0xfe20 && s <= 0xfe2f) ||
           s == 0x200d || (s >= 0x1f3fb && s <= 0x1f3ff) || (s >= 0xe0020 && s <= 0xe007f) ||
           (s >= 0xe0100 && s <= 0xe01ef);
}

// The scalars of the first character of `text`.
std::vector<char32_t> firstCharacter(std::string_view text) {
    const auto all = scalars(text);
    std::vector<char32_t> character;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0 && !extendsCharacter(all[i]) && !(all[i - 1] == '\r' && all[i] == '\n'))
            break;
        character.push_back(all[i]);
    }
    return character;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    const auto all = scalars(text);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (i == 0 || (!extendsCharacter(all[i]) && !(all[i - 1] == '\r' && all[i] == '\n')))
            ++count;
    return count;
}

bool isNewline(char32_t s) {
    return (s >= 0x0a && s <= 0x0d) || s == 0x85 || s == 0x2028 || s == 0x2029;
}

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
    const auto character = firstCharacter(charactersIgnoringModifiers);
    if (character.empty() || isNewline(character.front()))
        return std::nullopt;
    bool allControl = true;
    for (char32_t s : character) {
        if (s > 127)
            return std::nullopt;
        allControl = allControl && (s <= 31 || s == 127);
    }
    if (allControl)
        return std::nullopt;
    std::string label;
    for (char32_t s : character)
        label.push_back(static_cast<char>(s >= 'a' && s <= 'z' ? s - 'a' + 'A' : s));
    return label;
}

std::string title(const DashboardShortcut& shortcut) {
    std::string result;
    if (shortcut.modifiers & DashboardShortcut::control)
        result += "\u2303";
    if (shortcut.modifiers & DashboardShortcut::option)
        result += "\u2325";
    if (shortcut.modifiers & DashboardShortcut::shift)
        result += "\u21e7";
    if (shortcut.modifiers & DashboardShortcut::command)
        result += "\u2318";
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
    const std::size_t length = characterCount(shortcut.key);
    return shortcut.keyCode <= 127 && (shortcut.modifiers & ~0xfu) == 0 && (shortcut.modifiers & 0x7u) != 0 &&
           length >= 1 && length <= 12;
}

}  // namespace vintrel::DashboardShortcutFormat
