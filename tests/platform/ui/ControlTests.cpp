/*
 * Drives buttons, labels and text fields through a window harness that turns presses, keys and
 * input method text into events, then checks state, callbacks or rendered pixels. The button tests
 * follow one press from mouse-down to action and redraw. The label tests measure text and compare
 * pictures. The text field tests share a fixture that clicks a field into editing and logs its
 * delegate calls, so they can check the text, the editor's selection and the order of reports
 * together. Selections are counted in UTF-16 units, while the strings compared are UTF-8.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "UiTestSupport.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace vintrel::ui::test {
namespace {

using graphics::Point;
using graphics::Rect;

// Modifier bits as X11 numbers them, to go with the X11 key codes used below. Control plays the
// part of Command in these tests.
constexpr std::uint32_t controlXShift = 1 << 0, controlXCtrl = 1 << 2;

TEST_F(UiTest, ButtonActsOnReleaseInsideAndOnItsKeyEquivalent) {
    auto harness = makeHarness();
    int clicks = 0, cancels = 0;
    auto ok = Button::create("OK", [&](Control&) { ++clicks; }, {10, 10, 80, 24});
    ok->setKeyEquivalent("\r");
    auto cancel = Button::create("Cancel", [&](Control&) { ++cancels; }, {100, 10, 80, 24});
    cancel->setKeyEquivalent("\x1b");
    window->contentView()->addSubview(ok);
    window->contentView()->addSubview(cancel);

    harness->mouseDown({20, 20});
    // The highlight follows the pointer while the button is held: on after the press, off once the
    // drag leaves the frame.
    EXPECT_TRUE(ok->isHighlighted());
    harness->mouseDragged({300, 200});
    EXPECT_FALSE(ok->isHighlighted());
    harness->mouseUp({300, 200});  // released outside: nothing
    EXPECT_EQ(clicks, 0);
    harness->click({20, 20});
    EXPECT_EQ(clicks, 1);

    harness->pressKey(0xff0d, 0, "\r");
    // The keypad key has a code of its own, 0xff8d instead of 0xff0d, yet must match the same "\r"
    // equivalent.
    harness->pressKey(0xff8d, 0);  // keypad Enter too
    harness->pressKey(0xff1b, 0, "\x1b");
    harness->pressKey(0xff0d, controlXCtrl);  // with a modifier it is another key
    // One click by mouse, one by Return and one by keypad Enter make three. Return with Control
    // held adds nothing.
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(cancels, 1);

    // Disabling must close all three ways in: the mouse, the key equivalent and the accessibility
    // press.
    ok->setEnabled(false);
    harness->click({20, 20});
    harness->pressKey(0xff0d, 0, "\r");
    EXPECT_FALSE(ok->accessibilityPerformPress());
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(ok->accessibilityRole(), "button");
    EXPECT_EQ(ok->accessibilityLabel(), "OK");
}

TEST_F(UiTest, ToggleButtonsFlipTheirStateAndDrawHooksReplaceTheLook) {
    auto harness = makeHarness({100, 40});
    window->setBackgroundColor(graphics::Color::white());
    auto toggle = Button::create("T", {}, {0, 0, 100, 40});
    toggle->setType(Button::Type::toggle);
    bool hookSawState = false;
    // The hook fills the whole button with green when the state is on and red when it is off, so a
    // single pixel in the middle tells which state was drawn.
    toggle->setDrawHook([&](graphics::Painter& painter, const Button& b) {
        hookSawState = b.state();
        painter.fill(b.bounds(), b.state() ? graphics::Color::sRGB(0, 1, 0) : graphics::Color::sRGB(1, 0, 0));
    });
    window->contentView()->addSubview(toggle);
    EXPECT_EQ(harness->render().pixel(50, 20).r, 255);
    harness->click({50, 20});
    EXPECT_TRUE(toggle->state());
    // The hook runs as part of drawing, so the picture has to be made before what it saw is
    // checked.
    auto image = harness->render();
    EXPECT_TRUE(hookSawState);
    EXPECT_EQ(image.pixel(50, 20).g, 255);
    EXPECT_EQ(image.pixel(50, 20).r, 0);
}

// Owners set a button's title on every update: only a new one may draw the button again,
// or every picture kept of the tree around it is made again.
TEST_F(UiTest, AButtonDrawsAgainOnlyForANewTitle) {
    auto harness = makeHarness({100, 40});
    auto button = Button::create("Edit", {}, {0, 0, 100, 40});
    window->contentView()->addSubview(button);
    harness->render();
    // Rendering must have cleared the flag first, or the check after setting the same title would
    // prove nothing.
    ASSERT_FALSE(button->needsDisplay());
    button->setTitle("Edit");
    EXPECT_FALSE(button->needsDisplay());
    EXPECT_EQ(button->accessibilityLabel(), "Edit");
    button->setTitle("Done");
    EXPECT_TRUE(button->needsDisplay());
}

TEST_F(UiTest, LabelsTruncateOneLineAndWrapToTheirLineLimit) {
    auto label = Label::create("A fairly long line of text for a label");
    const auto natural = label->intrinsicContentSize();
    EXPECT_GT(natural.width, 100);
    // A frame of exactly the natural size is the limit case: the text just fits and must not be
    // cut.
    label->setFrame({0, 0, natural.width, natural.height});
    EXPECT_FALSE(label->isTruncated());
    label->setFrameSize({60, natural.height});
    EXPECT_TRUE(label->isTruncated());

    label->setWraps(true);
    const auto oneLine = label->font().metrics().lineHeight();
    // The argument is the width to wrap within. The text must keep inside 80 and need at least
    // three lines, so that the limit of two set next really takes something away.
    const auto wrapped = label->sizeThatFits(80);
    EXPECT_LE(wrapped.width, 80);
    EXPECT_GE(wrapped.height, 3 * oneLine);
    label->setMaximumNumberOfLines(2);
    EXPECT_EQ(label->sizeThatFits(80).height, 2 * oneLine);
    EXPECT_EQ(Label::create("")->intrinsicContentSize().width, 0);
}

// A label shapes its text once and draws from that after every change; each row changes a
// label that was measured and drawn, and it must draw what a label made in that state does.
TEST_F(UiTest, ALabelDrawnAgainAfterAChangeMatchesOneMadeThatWay) {
    struct Case {
        const char* name;
        std::function<void(Label&)> change;
    };
    // Each row touches something different that a label could have kept from its first drawing:
    // the text, the font, the colour, the enabled look or the width it was cut for.
    const Case cases[] = {
        {"new text", [](Label& l) { l.setStringValue("Another line entirely"); }},
        {"new font", [](Label& l) { l.setFont(graphics::Font::system(19, graphics::FontWeight::bold())); }},
        {"new colour", [](Label& l) { l.setTextColor(graphics::Color::sRGB(0.9, 0.1, 0.1)); }},
        {"disabled", [](Label& l) { l.setEnabled(false); }},
        {"cut short", [](Label& l) { l.setFrameSize({70, 30}); }},
    };
    auto harness = makeHarness({320, 50});
    window->setBackgroundColor(graphics::Color::white());
    auto pixels = [](const graphics::Image& image) {
        std::vector<graphics::PremultipliedPixel> all;
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < image.pixelWidth(); ++x) all.push_back(image.pixel(x, y));
        return all;
    };
    // Puts a label in the window with the change, if there is one, made before it is added and
    // drawn. A null change gives the plain starting label.
    auto place = [&](const std::function<void(Label&)>& change) {
        auto label = Label::create("Shaped once, drawn again", {10, 10, 300, 30});
        label->setTextColor(graphics::Color::black());
        if (change) change(*label);
        window->contentView()->addSubview(label);
        return label;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = place(nullptr);
        (void)label->intrinsicContentSize();
        // The label has been measured just above and is drawn here, so anything it keeps is filled
        // in before the change. Without this the changed label would be as new as the fresh one.
        const auto before = pixels(harness->render());
        c.change(*label);
        (void)label->intrinsicContentSize();
        const auto changed = pixels(harness->render());
        // The two labels share a frame, so the first must leave the window or it would show in the
        // picture of the second.
        label->removeFromSuperview();

        auto fresh = place(c.change);
        const auto expected = pixels(harness->render());
        fresh->removeFromSuperview();
        // Guards the comparison below, which would also pass if the change had no visible effect
        // at all.
        EXPECT_NE(expected, before);  // the change shows
        EXPECT_EQ(changed, expected);
    }
}

// Starts each test with a text field that is already being edited, since the click in the setup
// gives it focus. The delegate is set before that click so that the log catches the beginning of
// editing, and tests that check the whole log count on "begin" being its first entry.
class TextFieldTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        harness = makeHarness();
        field = TextField::create({10, 10, 300, 24});
        field->setDelegate({
            [this](TextField&) { log.push_back("begin"); },
            [this](TextField& f) { log.push_back("change:" + f.stringValue()); },
            [this](TextField&) { log.push_back("end"); },
            [this](TextField&, const std::string& command) {
                log.push_back("command:" + command);
                // True means the delegate has dealt with the command, so the editor leaves
                // "moveUp" alone and carries out or passes on the others.
                return command == "moveUp";
            },
        });
        window->contentView()->addSubview(field);
        harness->click({200, 20});
    }
    // Valid only while the field is being edited, because the field has no editor once it loses
    // focus.
    FieldEditor& editor() { return *field->currentEditor(); }
    std::unique_ptr<WindowTestHarness> harness;
    std::shared_ptr<TextField> field;
    std::vector<std::string> log;
};

TEST_F(TextFieldTest, TypingEditsAndReportsBeginChangeAndEnd) {
    ASSERT_EQ(window->firstResponder(), field);
    ASSERT_NE(field->currentEditor(), nullptr);
    harness->typeText("Hi!");
    EXPECT_EQ(field->stringValue(), "Hi!");
    // Each typed character is reported by itself, with the text as it stands after that character.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "change:H", "change:Hi", "change:Hi!"}));
    harness->pressKey(0xff08, 0);  // Backspace
    EXPECT_EQ(field->stringValue(), "Hi");
    harness->pressKey(0xff52, 0);  // Up: the delegate takes it, the caret stays
    EXPECT_EQ(editor().selectedRange(), (TextRange{2, 0}));
    // Emptied so that the next check sees only what giving up focus reports.
    log.clear();
    window->makeFirstResponder(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"end"}));
    // The editor goes away with the focus, but the text stays with the field.
    EXPECT_EQ(field->currentEditor(), nullptr);
    EXPECT_EQ(field->stringValue(), "Hi");
}

TEST_F(TextFieldTest, SelectionMovesWithArrowsAndShiftAndReplacesOnTyping) {
    harness->typeText("abcdef");
    harness->pressKey(0xff51, 0);                  // left
    harness->pressKey(0xff51, controlXShift);             // shift-left
    harness->pressKey(0xff51, controlXShift);
    // The caret was at 6 after typing and at 5 after the plain left. Two steps back with Shift
    // select units 3 and 4, and the range is given from its lower end.
    EXPECT_EQ(editor().selectedRange(), (TextRange{3, 2}));
    EXPECT_EQ(editor().selectedText(), "de");
    harness->typeText("X");
    EXPECT_EQ(field->stringValue(), "abcXf");
    harness->pressKey(0xff51, controlXCtrl);              // Command-left: to the start
    EXPECT_EQ(editor().selectedRange(), (TextRange{0, 0}));
    harness->pressKey('a', controlXCtrl);                 // Command-A
    EXPECT_EQ(editor().selectedRange(), (TextRange{0, 5}));
    harness->pressKey(0xffff, 0);                  // forward delete of the selection
    EXPECT_EQ(field->stringValue(), "");
    harness->pressKey(0xff08, 0);                  // nothing left to delete: harmless
    EXPECT_EQ(field->stringValue(), "");
}

TEST_F(TextFieldTest, AClickPutsTheCaretWhereTheCaretIsDrawn) {
    Application::shared().setDoubleClickIntervalForTesting(-1);  // every click is a first one
    for (const std::string text : {"Hello, world", "AVAVA Wave Tt", "naïve café", "emoji \U0001F642 pair", "iiiiWWWW"}) {
        SCOPED_TRACE(text);
        field->setStringValue(text);
        // Counted in UTF-16 units because caret positions are. The loop includes the count itself,
        // which is the caret after the last character.
        const std::size_t units = editor().utf16().size();
        for (std::size_t i = 0; i <= units; ++i) {
            // Skips the second half of a surrogate pair, where no caret can stand. In the emoji
            // text the pair takes units 6 and 7, so 7 is left out. The length check comes first
            // because the last index has no unit to read.
            if (i < units && editor().utf16()[i] >= 0xDC00 && editor().utf16()[i] <= 0xDFFF) continue;
            editor().setSelectedRange({i, 0});
            // The round trip under test: place the caret by index, ask where it is drawn, click
            // there and expect the same index back.
            const graphics::Rect caret = field->caretRectInWindow();
            harness->mouseDown({caret.midX(), caret.midY()});
            harness->mouseUp({caret.midX(), caret.midY()});
            EXPECT_EQ(editor().selectedRange(), (TextRange{i, 0})) << "caret " << i;
        }
    }
    // Beyond either end of the text: its ends.
    field->setStringValue("short");
    harness->click({12, 20});
    EXPECT_EQ(editor().selectedRange(), (TextRange{0, 0}));
    harness->click({300, 20});
    EXPECT_EQ(editor().selectedRange(), (TextRange{5, 0}));
    // The interval belongs to the shared application and would otherwise carry over into later
    // tests. The checks above are EXPECTs, which carry on after a failure, so this line is still
    // reached.
    Application::shared().setDoubleClickIntervalForTesting(0.5);
}

TEST_F(TextFieldTest, ClipboardCopiesCutsAndPastesOneLine) {
    harness->typeText("copy me");
    harness->pressKey('a', controlXCtrl);
    harness->pressKey('c', controlXCtrl);
    // Drops the selection that Command-A made. Pasting with it still in place would replace the
    // text instead of adding to it.
    harness->pressKey(0xff53, 0);  // right: caret at the end
    harness->pressKey('v', controlXCtrl);
    EXPECT_EQ(field->stringValue(), "copy mecopy me");
    harness->pressKey('a', controlXCtrl);
    harness->pressKey('x', controlXCtrl);
    EXPECT_EQ(field->stringValue(), "");
    // The cut has replaced the earlier copy on the clipboard, so both halves come back.
    harness->pressKey('v', controlXCtrl);
    EXPECT_EQ(field->stringValue(), "copy mecopy me");
}

// Command-Z (Ctrl-Z here) undoes the field's own typing a run at a time, Shift redoes it,
// and the delegate hears each change as typing.
TEST_F(TextFieldTest, UndoTakesBackTheFieldsOwnEditsARunAtATime) {
    constexpr std::uint32_t z = 'z';
    harness->pressKey(z, controlXCtrl);
    EXPECT_EQ(field->stringValue(), "") << "nothing typed: nothing to undo";
    harness->typeText("hello");
    // Left and right bring the caret back to where it was, so the text is unaffected, but the move
    // splits the typing into "hello" and " world", each undone by itself.
    harness->pressKey(0xff51, 0);  // left: the run ends
    harness->pressKey(0xff53, 0);
    harness->typeText(" world");
    harness->pressKey(0xff08, 0);  // Backspace twice: a run of its own
    harness->pressKey(0xff08, 0);
    EXPECT_EQ(field->stringValue(), "hello wor");
    harness->pressKey('a', controlXCtrl);
    harness->pressKey('c', controlXCtrl);
    harness->pressKey(0xff53, 0);
    harness->pressKey('v', controlXCtrl);
    EXPECT_EQ(field->stringValue(), "hello worhello wor");

    // Newest first: the paste, the two Backspaces as one step, " world", then "hello".
    const std::vector<std::string> undone{"hello wor", "hello world", "hello", ""};
    for (const auto& expected : undone) {
        harness->pressKey(z, controlXCtrl);
        EXPECT_EQ(field->stringValue(), expected);
    }
    // The last undo empties the field and is reported like any other change, with nothing after
    // the colon.
    EXPECT_EQ(log.back(), "change:");
    harness->pressKey(z, controlXCtrl | controlXShift);
    harness->pressKey(z, controlXCtrl | controlXShift);
    EXPECT_EQ(field->stringValue(), "hello world");
    // Redo brings back the caret too, here after the 11 units of "hello world".
    EXPECT_EQ(editor().selectedRange(), (TextRange{11, 0}));
    // A new edit drops what could be redone.
    harness->typeText("!");
    harness->pressKey(z, controlXCtrl | controlXShift);
    EXPECT_EQ(field->stringValue(), "hello world!");
    // Text the program puts in starts a new history.
    field->setStringValue("set");
    harness->pressKey(z, controlXCtrl);
    EXPECT_EQ(field->stringValue(), "set");
}

TEST_F(TextFieldTest, PreEditIsMarkedTextUntilCommittedOrWithdrawn) {
    harness->typeText("a");
    harness->inputMethod("", "ni", 2);
    EXPECT_TRUE(editor().hasMarkedText());
    // The marked text starts after the typed "a" and covers the two letters of the pre-edit.
    EXPECT_EQ(editor().markedRange(), (TextRange{1, 2}));
    // The field's text includes the pre-edit even before it is committed.
    EXPECT_EQ(field->stringValue(), "ani");
    harness->inputMethod("", "\xE4\xBD\xA0", 1);  // the pre-edit becomes 你
    EXPECT_EQ(field->stringValue(), "a\xE4\xBD\xA0");
    // One unit long, although the character takes three bytes in the UTF-8 string.
    EXPECT_EQ(editor().markedRange(), (TextRange{1, 1}));
    harness->inputMethod("\xE4\xBD\xA0\xE5\xA5\xBD", "");  // committed: 你好
    EXPECT_FALSE(editor().hasMarkedText());
    EXPECT_EQ(field->stringValue(), "a\xE4\xBD\xA0\xE5\xA5\xBD");
    // The committed text replaces the marked text instead of joining it: one unit for "a" and two
    // for the new characters put the caret at 3.
    EXPECT_EQ(editor().selectedRange(), (TextRange{3, 0}));
    harness->inputMethod("", "zz");
    harness->inputMethod("", "");  // withdrawn: the pre-edit goes, the text stays
    EXPECT_EQ(field->stringValue(), "a\xE4\xBD\xA0\xE5\xA5\xBD");
    // Emoji are two UTF-16 units and one caret step.
    harness->inputMethod("\xF0\x9F\x98\x80", "");
    harness->pressKey(0xff51, 0);
    // The emoji fills units 3 and 4, so one step left from 5 must pass over both and land on 3,
    // not between the halves.
    EXPECT_EQ(editor().selectedRange(), (TextRange{3, 0}));
    harness->pressKey(0xff08, 0);
    EXPECT_EQ(field->stringValue(), "a\xE4\xBD\xA0\xF0\x9F\x98\x80");  // 好 went, the emoji stayed whole
}

TEST_F(TextFieldTest, ReturnSendsTheActionAndEscapeIsOfferedAsACommand) {
    int actions = 0;
    field->setAction([&](Control&) { ++actions; });
    harness->typeText("x");
    harness->pressKey(0xff0d, 0, "\r");
    EXPECT_EQ(actions, 1);
    // Return leaves the field in editing with its whole text, one unit, selected.
    EXPECT_EQ(editor().selectedRange(), (TextRange{0, 1}));
    harness->pressKey(0xff1b, 0, "\x1b");
    // The delegate hears of Escape by its command name and answers false here, as it does for
    // everything but "moveUp".
    EXPECT_EQ(log.back(), "command:cancelOperation");
    // Clicking places the caret: the field's left edge is index 0.
    harness->click({12, 20});
    EXPECT_EQ(editor().selectedRange(), (TextRange{0, 0}));
}

}  // namespace
}  // namespace vintrel::ui::test
