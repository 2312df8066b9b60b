/*
 * Turns a stored shortcut into X terms: a key symbol looked up in a fixed table, and a modifier
 * mask built up bit by bit. The two functions keep no state and do not depend on each other, so
 * they can be called in any order.
 */
#include "platform/system/HotKeyTranslation.h"

#include <utility>

namespace vintrel::system::HotKeyTranslation {

namespace {

// Design key code → X key symbol. Letters, digits and punctuation by their ASCII symbols; the
// keypad, arrows, function keys and editing keys by their X symbols.
constexpr std::pair<std::uint32_t, std::uint32_t> table[] = {
    {0, 'a'}, {1, 's'}, {2, 'd'}, {3, 'f'}, {4, 'h'}, {5, 'g'}, {6, 'z'}, {7, 'x'}, {8, 'c'}, {9, 'v'},
    {11, 'b'}, {12, 'q'}, {13, 'w'}, {14, 'e'}, {15, 'r'}, {16, 'y'}, {17, 't'}, {31, 'o'}, {32, 'u'},
    {34, 'i'}, {35, 'p'}, {37, 'l'}, {38, 'j'}, {40, 'k'}, {45, 'n'}, {46, 'm'},
    {18, '1'}, {19, '2'}, {20, '3'}, {21, '4'}, {22, '6'}, {23, '5'}, {25, '9'}, {26, '7'}, {28, '8'}, {29, '0'},
    {24, '='}, {27, '-'}, {30, ']'}, {33, '['}, {39, '\''}, {41, ';'}, {42, '\\'}, {43, ','}, {44, '/'},
    {47, '.'}, {50, '`'}, {49, ' '},
    {65, 0xffae}, {67, 0xffaa}, {69, 0xffab}, {75, 0xffaf}, {78, 0xffad}, {81, 0xffbd}, {76, 0xff8d},
    {82, 0xffb0}, {83, 0xffb1}, {84, 0xffb2}, {85, 0xffb3}, {86, 0xffb4}, {87, 0xffb5}, {88, 0xffb6},
    {89, 0xffb7}, {91, 0xffb8}, {92, 0xffb9},
    {123, 0xff51}, {124, 0xff53}, {125, 0xff54}, {126, 0xff52},
    {122, 0xffbe}, {120, 0xffbf}, {99, 0xffc0}, {118, 0xffc1}, {96, 0xffc2}, {97, 0xffc3}, {98, 0xffc4},
    {100, 0xffc5}, {101, 0xffc6}, {109, 0xffc7}, {103, 0xffc8}, {111, 0xffc9}, {105, 0xffca}, {107, 0xffcb},
    {113, 0xffcc}, {106, 0xffcd}, {64, 0xffce}, {79, 0xffcf}, {80, 0xffd0}, {90, 0xffd1},
    {36, 0xff0d}, {48, 0xff09}, {53, 0xff1b}, {51, 0xff08}, {117, 0xffff}, {115, 0xff50}, {119, 0xff57},
    {116, 0xff55}, {121, 0xff56}, {114, 0xff63}, {71, 0xff0b},
};

}  // namespace

std::optional<std::uint32_t> keysymForKeyCode(std::uint32_t keyCode) {
    // The first match wins, so a code must have only one row in the table; a second row for it
    // would never be reached. Code 0 is a real key, which is why a miss is nullopt and not zero.
    for (const auto& [code, keysym] : table)
        if (code == keyCode)
            return keysym;
    return std::nullopt;
}

std::uint16_t xModifiers(std::uint32_t modifierBits) {
    // The bits add up independently: stored bits 0 and 3 (value 9) give controlMask | shiftMask =
    // 4 | 1 = 5, and no bits give 0.
    std::uint16_t mask = 0;
    if (modifierBits & (1u << 0))
        mask |= controlMask;
    if (modifierBits & (1u << 1))
        mask |= mod1Mask;
    // Bit 0 already takes controlMask, so bit 2 needs a mask of its own; sharing one would turn
    // two different stored chords into the same X chord.
    if (modifierBits & (1u << 2))
        mask |= mod4Mask;
    if (modifierBits & (1u << 3))
        mask |= shiftMask;
    return mask;
}

}  // namespace vintrel::system::HotKeyTranslation
