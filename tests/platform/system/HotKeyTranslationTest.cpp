/*
 * Checks two table-driven translations from the design's key numbering to X11: modifier bits to a
 * modifier mask, and key codes to keysyms.
 */
#include "platform/system/HotKeyTranslation.h"

#include <gtest/gtest.h>

namespace vintrel::system {
namespace {

namespace T = HotKeyTranslation;

TEST(HotKeyTranslation, DesignModifiersMapToTheirXCounterparts) {
    struct Case {
        std::uint32_t bits;
        std::uint16_t x;
    };
    // 0xf sets the four known bits together, so their masks must be combined; the bits in 0xfff0
    // must be dropped.
    const Case cases[] = {
        {1u << 0, T::controlMask},  // Command → Ctrl
        {1u << 1, T::mod1Mask},     // Option → Alt
        {1u << 2, T::mod4Mask},     // Control → Super
        {1u << 3, T::shiftMask},
        {0xf, T::controlMask | T::mod1Mask | T::mod4Mask | T::shiftMask},
        {0xfff0, 0},                // not modifiers
    };
    for (const auto& c : cases)
        EXPECT_EQ(T::xModifiers(c.bits), c.x) << c.bits;
}

TEST(HotKeyTranslation, DesignKeyCodesNameTheSameKeys) {
    struct Case {
        std::uint32_t keyCode;
        std::optional<std::uint32_t> keysym;
    };
    // Printable keys have their character code as keysym, 'a' being 0x61. Codes 10 and 200 have no
    // counterpart and give nullopt, not a substitute key.
    const Case cases[] = {
        {0, 'a'},        {40, 'k'},       {22, '6'},       {23, '5'},       {49, ' '},
        {50, '`'},       {42, '\\'},      {83, 0xffb1},    {76, 0xff8d},    {126, 0xff52},
        {122, 0xffbe},   {90, 0xffd1},    {36, 0xff0d},    {10, std::nullopt}, {200, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(T::keysymForKeyCode(c.keyCode), c.keysym) << c.keyCode;
}

}  // namespace
}  // namespace vintrel::system
