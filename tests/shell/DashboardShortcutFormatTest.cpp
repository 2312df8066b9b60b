/*
 * Checks how a key code with modifiers becomes a title, how a key press becomes a shortcut, and
 * which shortcuts are valid. Titles and key presses both look the key code up in a fixed table
 * first and use the text that came with it only when the table has no entry.
 */
#include "shell/DashboardShortcutFormat.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

namespace F = DashboardShortcutFormat;
// Short names keep the case tables readable. In titles command reads as Ctrl, option as Alt and
// control as Super.
constexpr auto cmd = DashboardShortcut::command;
constexpr auto opt = DashboardShortcut::option;
constexpr auto ctl = DashboardShortcut::control;
constexpr auto sft = DashboardShortcut::shift;

TEST(DashboardShortcutFormat, TitlesPutModifiersInFixedOrderThenTheTableLabel) {
    struct Case {
        DashboardShortcut shortcut;
        std::string title;
    };
    // Modifiers come out as Ctrl, Alt, Shift, Super, whatever was combined. Key 49 therefore reads
    // as Space whether the stored text is a blank, a word or an x, while key 10 falls back on its
    // stored text.
    const Case cases[] = {
        {{49, ctl | opt, " "}, "Alt+Super+Space"},                  // Control-Option-Space, as recorded
        {{49, cmd | opt, "Space"}, "Ctrl+Alt+Space"},                // as a hand-written document holds it
        {{49, cmd | opt, "x"}, "Ctrl+Alt+Space"},
        {{37, cmd | sft, "L"}, "Ctrl+Shift+L"},                      // Command-Shift-L
        {{0, cmd | opt | ctl | sft, "A"}, "Ctrl+Alt+Shift+Super+A"},
        {{50, cmd, "§"}, "Ctrl+`"},                                  // the table wins over the stored key
        {{83, cmd, "1"}, "Ctrl+1"},                                  // keypad 1 reads like 1
        {{122, opt, "x"}, "Alt+F1"},
        {{126, ctl, "?"}, "Super+Up"},
        {{10, cmd, "<"}, "Ctrl+<"},                                  // not in the table: the stored key
    };
    for (const auto& c : cases)
        EXPECT_EQ(F::title(c.shortcut), c.title) << c.shortcut.keyCode;
}

TEST(DashboardShortcutFormat, KeyTableHasEightySevenKeysAndNoOthers) {
    int known = 0;
    // The sweep goes well past the highest valid key code, 127, so a stray entry beyond it would
    // change the count. Adding or removing a key means changing the 87 as well.
    for (std::uint32_t code = 0; code < 256; ++code)
        known += F::englishKeyLabel(code).has_value() ? 1 : 0;
    EXPECT_EQ(known, 87);
    EXPECT_EQ(F::englishKeyLabel(22), "6");  // the number row is not in key-code order
    EXPECT_EQ(F::englishKeyLabel(23), "5");
    EXPECT_EQ(F::englishKeyLabel(42), "\\");
    EXPECT_EQ(F::englishKeyLabel(64), "F17");
}

TEST(DashboardShortcutFormat, KeyPressesMakeShortcutsOnlyWithACommandModifierAndALabel) {
    struct Case {
        const char* name;
        std::uint32_t keyCode;
        std::uint64_t flags;
        std::string characters;
        std::optional<DashboardShortcut> expected;
    };
    // These two flags can accompany a key press but must not reach the shortcut: Command-Shift-A
    // with caps lock on still holds just command and shift.
    const auto capsLock = 1ull << 16;
    const auto function = 1ull << 23;
    // A press needs command, option or control; shift alone does not do. Key 40 becomes K although
    // it types a Cyrillic letter, because the table wins. Key 10 has no entry, so its text
    // decides, and that must be a single printable ASCII character: an e with a combining accent
    // fails although its first byte is ASCII.
    const Case cases[] = {
        {"ShiftAloneIsNone", 0, F::shiftFlag, "a", std::nullopt},
        {"NoModifierIsNone", 0, 0, "a", std::nullopt},
        {"CommandShiftA", 0, F::commandFlag | F::shiftFlag | capsLock, "a", DashboardShortcut{0, cmd | sft, "A"}},
        {"ControlOptionSpace", 49, F::controlFlag | F::optionFlag, " ", DashboardShortcut{49, ctl | opt, " "}},
        {"CommandReturnIsNone", 36, F::commandFlag, "\r", std::nullopt},
        {"CommandTabIsNone", 48, F::commandFlag, "\t", std::nullopt},
        {"CommandEscapeIsNone", 53, F::commandFlag, "\x1b", std::nullopt},
        {"CommandDeleteIsNone", 51, F::commandFlag, "\x7f", std::nullopt},
        {"CommandKeypad1", 83, F::commandFlag | function, "1", DashboardShortcut{83, cmd, "1"}},
        {"NonASCIIIsNone", 10, F::optionFlag, "\u00a7", std::nullopt},
        {"CombiningMarkIsNone", 10, F::optionFlag, "e\u0301", std::nullopt},
        {"UnknownKeyTypingAscii", 10, F::optionFlag, "<", DashboardShortcut{10, opt, "<"}},
        {"NoCharactersIsNone", 10, F::commandFlag, "", std::nullopt},
        {"LineSeparatorIsNone", 10, F::commandFlag, "\u2028", std::nullopt},
        {"MalformedUTF8IsNone", 10, F::commandFlag, "\xff", std::nullopt},
        {"TableWinsOverCharacters", 40, F::controlFlag, "\u043b", DashboardShortcut{40, ctl, "K"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(F::fromKeyEvent(c.keyCode, c.flags, c.characters), c.expected) << c.name;
}

TEST(DashboardShortcutFormat, Validity) {
    struct Case {
        DashboardShortcut shortcut;
        bool valid;
    };
    // Key codes end at 127, at least one of command, option and control must be set, and an
    // unknown modifier bit spoils the whole value. The key text holds 1 to 12 characters, counted
    // as characters and not bytes: twelve accented letters in 24 bytes pass, thirteen digits do
    // not.
    const Case cases[] = {
        {{37, cmd, "L"}, true},
        {{127, ctl | sft, "x"}, true},
        {{128, cmd, "x"}, false},
        {{37, sft, "L"}, false},
        {{37, 0, "L"}, false},
        {{37, cmd | (1u << 4), "L"}, false},
        {{37, cmd, ""}, false},
        {{37, cmd, "123456789012"}, true},
        {{37, cmd, "1234567890123"}, false},
        {{37, cmd, "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"}, true},  // 12 characters, 24 bytes
    };
    // The recorder and the stored value must agree, or a recorded shortcut could fail to load.
    for (const auto& c : cases) {
        EXPECT_EQ(F::isValid(c.shortcut), c.valid) << F::title(c.shortcut);
        EXPECT_EQ(c.shortcut.isValid(), c.valid) << F::title(c.shortcut);
    }

    // Every shortcut made from a key of the table passes.
    for (std::uint32_t code = 0; code < 128; ++code) {
        // With empty text only a key from the table can produce a shortcut, so the other codes are
        // skipped here.
        if (auto made = F::fromKeyEvent(code, F::commandFlag | F::shiftFlag, "")) {
            EXPECT_TRUE(F::isValid(*made)) << code;
            EXPECT_TRUE(made->isValid()) << code;
        }
    }
}

}  // namespace
}  // namespace vintrel
