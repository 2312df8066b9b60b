/*
 * Turns X11 key symbols and modifier states into key codes, modifier bits and typed text. Two
 * constant tables drive it: one for keys with a fixed meaning, searched first, and one for the
 * character pairs of the ANSI layout. A symbol found in neither gives nothing, which the caller
 * has to handle. There is no state between calls, so the modifiers come solely from the X state
 * passed in.
 */
#include "platform/ui/KeyTranslation.h"

#include <array>
#include <string_view>

#include "platform/ui/KeyCodes.h"

namespace vintrel::ui::KeyTranslation {

namespace {

constexpr std::uint32_t xShift = 1u << 0, xLock = 1u << 1, xControl = 1u << 2, xMod1 = 1u << 3, xMod4 = 1u << 6;

// Printable characters of the ANSI layout, unshifted then shifted, with the key they sit on.
struct CharacterKey {
    char plain;
    char shifted;
    std::uint16_t keyCode;
};
// X key symbols for these characters equal their ASCII codes, so a symbol can be compared with
// either column directly. Space is not here; it sits in the table of special keys.
constexpr std::array<CharacterKey, 47> characterKeys{{
    {'a', 'A', 0},  {'s', 'S', 1},  {'d', 'D', 2},  {'f', 'F', 3},  {'h', 'H', 4},  {'g', 'G', 5},
    {'z', 'Z', 6},  {'x', 'X', 7},  {'c', 'C', 8},  {'v', 'V', 9},  {'b', 'B', 11}, {'q', 'Q', 12},
    {'w', 'W', 13}, {'e', 'E', 14}, {'r', 'R', 15}, {'y', 'Y', 16}, {'t', 'T', 17}, {'1', '!', 18},
    {'2', '@', 19}, {'3', '#', 20}, {'4', '$', 21}, {'6', '^', 22}, {'5', '%', 23}, {'=', '+', 24},
    {'9', '(', 25}, {'7', '&', 26}, {'-', '_', 27}, {'8', '*', 28}, {'0', ')', 29}, {']', '}', 30},
    {'o', 'O', 31}, {'u', 'U', 32}, {'[', '{', 33}, {'i', 'I', 34}, {'p', 'P', 35}, {'l', 'L', 37},
    {'j', 'J', 38}, {'\'', '"', 39}, {'k', 'K', 40}, {';', ':', 41}, {'\\', '|', 42}, {',', '<', 43},
    {'/', '?', 44}, {'n', 'N', 45}, {'m', 'M', 46}, {'.', '>', 47}, {'`', '~', 50},
}};

// Keys that type no printable character.
struct SpecialKey {
    std::uint32_t keysym;
    std::uint16_t keyCode;
    char32_t character;  // 0: none
    // Added to the event's flags even when no modifier is held.
    std::uint32_t extraFlags;
};
constexpr std::uint32_t arrowFlags = ModifierFlag::numericPad | ModifierFlag::function;
// The array size has to equal the number of rows: a larger one would be padded with zeroed rows,
// and key symbol 0 would then match one of them. Rows with character 0 produce empty text.
constexpr std::array<SpecialKey, 54> specialKeys{{
    {0xff0d, KeyCode::returnKey, U'\r', 0},
    {0xff8d, KeyCode::keypadEnter, 0x03, ModifierFlag::numericPad},
    {0xff1b, KeyCode::escape, 0x1b, 0},
    {0xff08, KeyCode::deleteKey, 0x7f, 0},
    {0xff09, KeyCode::tab, U'\t', 0},
    {0xfe20, KeyCode::tab, 0x19, 0},  // Shift-Tab
    {0x0020, KeyCode::space, U' ', 0},
    {0xffff, KeyCode::forwardDelete, FunctionKey::forwardDelete, ModifierFlag::function},
    {0xff51, KeyCode::leftArrow, FunctionKey::leftArrow, arrowFlags},
    {0xff52, KeyCode::upArrow, FunctionKey::upArrow, arrowFlags},
    {0xff53, KeyCode::rightArrow, FunctionKey::rightArrow, arrowFlags},
    {0xff54, KeyCode::downArrow, FunctionKey::downArrow, arrowFlags},
    {0xff50, KeyCode::home, FunctionKey::home, ModifierFlag::function},
    {0xff57, KeyCode::end, FunctionKey::end, ModifierFlag::function},
    {0xff55, KeyCode::pageUp, FunctionKey::pageUp, ModifierFlag::function},
    {0xff56, KeyCode::pageDown, FunctionKey::pageDown, ModifierFlag::function},
    {0xff67, KeyCode::contextualMenu, FunctionKey::menu, ModifierFlag::function},
    {0xffbe, 122, FunctionKey::f1 + 0, ModifierFlag::function},
    {0xffbf, 120, FunctionKey::f1 + 1, ModifierFlag::function},
    {0xffc0, 99, FunctionKey::f1 + 2, ModifierFlag::function},
    {0xffc1, 118, FunctionKey::f1 + 3, ModifierFlag::function},
    {0xffc2, 96, FunctionKey::f1 + 4, ModifierFlag::function},
    {0xffc3, 97, FunctionKey::f1 + 5, ModifierFlag::function},
    {0xffc4, 98, FunctionKey::f1 + 6, ModifierFlag::function},
    {0xffc5, 100, FunctionKey::f1 + 7, ModifierFlag::function},
    {0xffc6, 101, FunctionKey::f1 + 8, ModifierFlag::function},
    {0xffc7, KeyCode::f10, FunctionKey::f1 + 9, ModifierFlag::function},
    {0xffc8, 103, FunctionKey::f1 + 10, ModifierFlag::function},
    {0xffc9, 111, FunctionKey::f1 + 11, ModifierFlag::function},
    {0xffb0, 82, U'0', ModifierFlag::numericPad},
    {0xffb1, 83, U'1', ModifierFlag::numericPad},
    {0xffb2, 84, U'2', ModifierFlag::numericPad},
    {0xffb3, 85, U'3', ModifierFlag::numericPad},
    {0xffb4, 86, U'4', ModifierFlag::numericPad},
    {0xffb5, 87, U'5', ModifierFlag::numericPad},
    {0xffb6, 88, U'6', ModifierFlag::numericPad},
    {0xffb7, 89, U'7', ModifierFlag::numericPad},
    {0xffb8, 91, U'8', ModifierFlag::numericPad},
    {0xffb9, 92, U'9', ModifierFlag::numericPad},
    {0xffae, 65, U'.', ModifierFlag::numericPad},
    {0xffaa, 67, U'*', ModifierFlag::numericPad},
    {0xffab, 69, U'+', ModifierFlag::numericPad},
    {0xffaf, 75, U'/', ModifierFlag::numericPad},
    {0xffad, 78, U'-', ModifierFlag::numericPad},
    {0xffbd, 81, U'=', ModifierFlag::numericPad},
    // Modifier keys: Ctrl is Command, Alt is Option, Super is Control.
    {0xffe1, KeyCode::shift, 0, 0},
    {0xffe2, KeyCode::rightShift, 0, 0},
    {0xffe3, KeyCode::command, 0, 0},
    {0xffe4, KeyCode::rightCommand, 0, 0},
    {0xffe9, KeyCode::option, 0, 0},
    {0xffea, KeyCode::rightOption, 0, 0},
    {0xffeb, KeyCode::control, 0, 0},
    {0xffec, KeyCode::rightControl, 0, 0},
    {0xffe5, KeyCode::capsLock, 0, 0},
}};

// Picks one to four bytes by the size of the code point: six low bits go into each continuation
// byte and the rest into the lead byte. U+F700 (up arrow) takes the three-byte branch and becomes
// EF 9C 80. Surrogates and values above U+10FFFF are not checked for; the tables hold neither.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

// Zero means no character, so it gives an empty string instead of one holding a NUL byte. Modifier
// keys rely on this.
std::string utf8(char32_t c) {
    std::string s;
    if (c != 0) appendUtf8(s, c);
    return s;
}

// The pointer leads into the constant table, so it stays valid for the life of the program.
const SpecialKey* specialKey(std::uint32_t keysym) {
    for (const auto& key : specialKeys)
        if (key.keysym == keysym) return &key;
    return nullptr;
}

// Finds the key that carries the symbol in either column and reports which column matched.
// `shifted` is written on a match and left alone otherwise, so callers initialise it.
const CharacterKey* characterKey(std::uint32_t keysym, bool* shifted) {
    // '~' (0x7e) is the highest character in the table, so symbols beyond it, such as those of
    // Cyrillic letters, can skip the search.
    if (keysym > 0x7e) return nullptr;
    for (const auto& key : characterKeys) {
        if (std::uint32_t(key.plain) == keysym) {
            *shifted = false;
            return &key;
        }
        if (std::uint32_t(key.shifted) == keysym) {
            *shifted = true;
            return &key;
        }
    }
    return nullptr;
}

}  // namespace

// Maps by role, not by name: X Control becomes command and Mod4 becomes control. Shift with Ctrl
// (0x5) gives shift | command, 0x120000. State bits outside the five masks are dropped.
std::uint32_t modifierFlagsFromX11(std::uint32_t xState) {
    std::uint32_t flags = 0;
    if (xState & xShift) flags |= ModifierFlag::shift;
    if (xState & xLock) flags |= ModifierFlag::capsLock;
    if (xState & xControl) flags |= ModifierFlag::command;
    if (xState & xMod1) flags |= ModifierFlag::option;
    if (xState & xMod4) flags |= ModifierFlag::control;
    return flags;
}

// Searches in the same order as fromX11, so both give the same code for a symbol. 'a' and 'A' both
// answer 0, because the code names the key and not the character.
std::optional<std::uint16_t> keyCodeForKeysym(std::uint32_t keysym) {
    if (const auto* special = specialKey(keysym)) return special->keyCode;
    bool shifted = false;
    if (const auto* key = characterKey(keysym, &shifted)) return key->keyCode;
    return std::nullopt;
}

std::optional<TranslatedKey> fromX11(std::uint32_t keysym, std::uint32_t xState) {
    TranslatedKey result;
    result.modifierFlags = modifierFlagsFromX11(xState);
    if (const auto* special = specialKey(keysym)) {
        result.keyCode = special->keyCode;
        result.modifierFlags |= special->extraFlags;
        // The text of these keys comes from the table whatever modifiers are held, so both strings
        // are equal. Shift-Tab differs from Tab because it arrives as its own symbol with its own
        // row.
        result.characters = result.charactersIgnoringModifiers = utf8(special->character);
        return result;
    }
    bool shifted = false;
    const auto* key = characterKey(keysym, &shifted);
    if (key == nullptr) return std::nullopt;
    result.keyCode = key->keyCode;
    const bool shift = (xState & xShift) != 0;
    // Letters are told apart because Caps Lock affects them but leaves digits and punctuation
    // alone.
    const bool letter = key->plain >= 'a' && key->plain <= 'z';
    // X reports the shifted symbol already; Caps Lock only changes what letters type.
    const bool upper = letter ? (shift != ((xState & xLock) != 0)) : (shift || shifted);
    // For a letter, Shift and Caps Lock cancel out: with both held it types "a", with either one
    // "A". For other keys the shifted column is used if Shift is held or the symbol itself came
    // from that column, so '!' stays "!" even without the Shift bit.
    result.characters = std::string(1, upper ? key->shifted : key->plain);
    // Caps Lock must not show here: with it on and Shift up, symbol 'A' gives "A" above but "a"
    // here, so a shortcut that compares with a lower-case letter still matches.
    result.charactersIgnoringModifiers = std::string(1, (shift || (shifted && !letter)) ? key->shifted : key->plain);
    return result;
}

}  // namespace vintrel::ui::KeyTranslation
