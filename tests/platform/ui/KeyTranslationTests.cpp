/*
 * Checks how X11 keysyms and modifier state become key codes, modifier flags and characters. A
 * table drives one parameterised test straight through KeyTranslation::fromX11, and a second test
 * covers keysyms that yield nothing and state bits that carry no flag. The last test sends presses
 * through the window harness instead and reads the finished events from a local monitor, so it
 * also covers what the table cannot: repeats, flag changes and letters without a key code.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/KeyTranslation.h"

namespace vintrel::ui::test {
namespace {

// Bits of the X11 state mask, where Alt is Mod1 and Super is Mod4. The expected flags cross over:
// Ctrl gives command, Super gives control and Alt gives option.
constexpr std::uint32_t xShift = 1 << 0, xLock = 1 << 1, xCtrl = 1 << 2, xAlt = 1 << 3, xSuper = 1 << 6;

// One row of input and expected output. The name becomes the suffix of a generated test, so it
// must be unique and hold nothing but letters, digits or underscores.
struct KeyCase {
    const char* name;
    std::uint32_t keysym;
    std::uint32_t xState;
    std::uint16_t keyCode;
    std::uint32_t flags;
    std::string characters;
    std::string ignoring;
};

// Spelled as UTF-8 bytes: U+F700 splits into F, 1C and 00, giving EF 9C 80. These strings stand
// above the table because its initialiser copies them, and objects in one file are built in order.
const std::string up = "\xEF\x9C\x80";     // U+F700
const std::string left = "\xEF\x9C\x82";   // U+F702
const std::string fwdDel = "\xEF\x9C\xA8"; // U+F728

// Shift and Caps Lock differ in the last column: 'z' with Shift expects "Z" in both strings, while
// 'a' with Caps Lock expects "A" but "a" once modifiers are ignored. The two rows for modifier
// keys themselves expect a key code with empty text.
const KeyCase keyCases[] = {
    {"Return", 0xff0d, 0, 36, 0, "\r", "\r"},
    {"KeypadEnter", 0xff8d, 0, 76, ModifierFlag::numericPad, "\x03", "\x03"},
    {"Escape", 0xff1b, 0, 53, 0, "\x1b", "\x1b"},
    {"Backspace", 0xff08, 0, 51, 0, "\x7f", "\x7f"},
    {"ForwardDelete", 0xffff, 0, 117, ModifierFlag::function, fwdDel, fwdDel},
    {"LeftArrow", 0xff51, 0, 123, ModifierFlag::numericPad | ModifierFlag::function, left, left},
    {"RightArrow", 0xff53, 0, 124, ModifierFlag::numericPad | ModifierFlag::function, "\xEF\x9C\x83", "\xEF\x9C\x83"},
    {"DownArrow", 0xff54, 0, 125, ModifierFlag::numericPad | ModifierFlag::function, "\xEF\x9C\x81", "\xEF\x9C\x81"},
    {"UpArrow", 0xff52, 0, 126, ModifierFlag::numericPad | ModifierFlag::function, up, up},
    {"CtrlIsCommand", 'k', xCtrl, 40, ModifierFlag::command, "k", "k"},
    {"AltIsOption", 'a', xAlt, 0, ModifierFlag::option, "a", "a"},
    {"SuperIsControl", 'c', xSuper, 8, ModifierFlag::control, "c", "c"},
    {"ShiftedLetter", 'A', xShift, 0, ModifierFlag::shift, "A", "A"},
    {"CapsLockTypesUpperCaseOnly", 'a', xLock, 0, ModifierFlag::capsLock, "A", "a"},
    {"ShiftedDigitIsItsKey", '!', xShift, 18, ModifierFlag::shift, "!", "!"},
    {"AllFour", 'z', xShift | xCtrl | xAlt | xSuper, 6,
     ModifierFlag::shift | ModifierFlag::command | ModifierFlag::option | ModifierFlag::control, "Z", "Z"},
    {"F1", 0xffbe, 0, 122, ModifierFlag::function, "\xEF\x9C\x84", "\xEF\x9C\x84"},
    {"ShiftF10", 0xffc7, xShift, 109, ModifierFlag::function | ModifierFlag::shift, "\xEF\x9C\x8D", "\xEF\x9C\x8D"},
    {"MenuKey", 0xff67, 0, 110, ModifierFlag::function, "\xEF\x9C\xB5", "\xEF\x9C\xB5"},
    {"ControlKeyIsCommandKey", 0xffe3, 0, 55, 0, "", ""},
    {"SuperKeyIsControlKey", 0xffeb, 0, 59, 0, "", ""},
};

class X11KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

TEST_P(X11KeyTranslation, GivesTheDesignsKeyCodeModifiersAndCharacters) {
    const auto& c = GetParam();
    auto key = KeyTranslation::fromX11(c.keysym, c.xState);
    // Stops here on an empty result, since the lines below dereference it.
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->keyCode, c.keyCode);
    EXPECT_EQ(key->modifierFlags, c.flags);
    EXPECT_EQ(key->characters, c.characters);
    EXPECT_EQ(key->charactersIgnoringModifiers, c.ignoring);
}

INSTANTIATE_TEST_SUITE_P(Keys, X11KeyTranslation, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(X11KeyTranslationEdges, UnplacedKeysymsGiveNothingAndNumLockIsNoModifier) {
    EXPECT_FALSE(KeyTranslation::fromX11(0x1008ff13, 0).has_value());  // a media key
    EXPECT_FALSE(KeyTranslation::fromX11(0, 0).has_value());
    EXPECT_EQ(KeyTranslation::modifierFlagsFromX11(1 << 4), 0u);       // Mod2 (Num Lock)
    // With all 32 bits set, just the five known flags may come out, so unknown bits must be
    // dropped.
    EXPECT_EQ(KeyTranslation::modifierFlagsFromX11(0xffffffff),
              ModifierFlag::shift | ModifierFlag::capsLock | ModifierFlag::command | ModifierFlag::option |
                  ModifierFlag::control);
}

// The same translation, reached through the native window as real key presses arrive.
TEST_F(UiTest, KeyEventsFromTheWindowSystemArriveTranslated) {
    auto harness = makeHarness();
    std::vector<Event> seen;
    // Returning the event passes it on unchanged. The lambda holds a reference to the local
    // vector, so the monitor is removed before the test ends.
    const auto token = EventMonitor::addLocalMonitor(eventMask(EventType::keyDown) | eventMask(EventType::flagsChanged),
                                                     [&](const Event& e) -> std::optional<Event> {
                                                         seen.push_back(e);
                                                         return e;
                                                     });
    harness->pressKey(0xff0d, 0, "\r");
    harness->pressKey('q', xCtrl);
    harness->pressKey('q', xSuper | xShift, "Q");
    // No text is supplied and the last argument marks a repeat, yet the up arrow's character is
    // still expected below.
    harness->keyDown(0xff52, 0, {}, true);
    harness->keyDown(0xffe9, 0);  // Alt alone: a modifier change, not a key
    harness->pressKey(0x6d6, 0, "\u0436");  // Cyrillic zhe: a letter of another layout
    harness->pressKey(0x6d6, xCtrl, "\u0436");  // with Ctrl: no shortcut can be made of it
    EventMonitor::removeMonitor(token);

    // Seven inputs leave six events, because Ctrl with the Cyrillic letter yields none. The check
    // must be fatal, as the indexing below relies on the size.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[5].keyCode(), KeyCode::unplacedCharacter);
    EXPECT_EQ(seen[5].characters(), "\u0436");
    EXPECT_EQ(seen[0].keyCode(), KeyCode::returnKey);
    EXPECT_EQ(seen[0].characters(), "\r");
    EXPECT_EQ(seen[1].keyCode(), KeyCode::q);
    EXPECT_EQ(seen[1].modifierFlags(), ModifierFlag::command);
    EXPECT_EQ(seen[2].modifierFlags(), ModifierFlag::control | ModifierFlag::shift);
    EXPECT_EQ(seen[2].characters(), "Q");
    EXPECT_EQ(seen[3].keyCode(), KeyCode::upArrow);
    EXPECT_TRUE(seen[3].isARepeat());
    EXPECT_EQ(seen[3].characters(), up);
    EXPECT_EQ(seen[4].type(), EventType::flagsChanged);
    EXPECT_EQ(seen[4].keyCode(), KeyCode::option);
}

}  // namespace
}  // namespace vintrel::ui::test
