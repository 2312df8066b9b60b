/*
 * Checks which key presses the search field takes from the rest of its window, which it hands to
 * the host and which it leaves alone, and when the field may hold the keyboard. The fixture keeps
 * the query, the typing permission and the focus counter; a test changes them and calls
 * update(inputs()) so that the field sees the new values. The table test calls the coordinator's
 * two key handlers directly, one after the other, while the later tests send keys through the
 * harness and the window. Recording, focus and query outlast a single key, so each table case
 * resets them first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "panel/DashboardSearchField.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WindowTestHarness.h"
#include "shell/DashboardShortcutRecorder.h"
#include "platform/system/HotKey.h"
#include "shell/DashboardHotKey.h"

namespace vintrel {
namespace {

// A button that takes the keyboard focus, as a recorder or a focused control does.
class FocusableButton : public ui::Button {
public:
    // The table's button cases assert that makeFirstResponder succeeds on this button, so it has
    // to accept the role.
    bool acceptsFirstResponder() const override { return true; }

protected:
    using ui::Button::Button;
    // ui::View::make builds the button in SetUp and needs access to its non-public constructors.
    friend class ui::View;
};

// The system's hot key as the recorder sees it: every chord is taken.
class AcceptingHotKey final : public system::HotKey {
public:
    // Reports 0 for whatever chord it gets and drops the handler, so no press ever comes back from
    // here.
    int registerChord(std::uint32_t, std::uint32_t, PressHandler) override { return 0; }
    void unregisterChord() override {}
};

// One bit each, so a case can combine them: kFunction | kShift is 0x820000.
constexpr std::uint32_t kShift = 1u << 17, kControl = 1u << 18, kOption = 1u << 19, kCommand = 1u << 20,
                        kFunction = 1u << 23;

// The search field in a key window beside another text field and a button; the host's key
// handler records what it is given and consumes it.
class SearchFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared();
        // The queue does not belong to the fixture, so work left by an earlier test could
        // otherwise run during this one.
        foundation::MainQueue::discardAll();
        window = ui::Panel::create({0, 0, 800, 200}, true);
        auto root = ui::View::create({0, 0, 800, 200});
        window->setContentView(root);
        field = DashboardSearchField::create(inputs());
        field->setFrame({20, 150, 300, 30});
        // The Tab test expects the key view loop to visit this field first and the other text
        // field next, the order in which they are added here.
        root->addSubview(field);
        other = ui::TextField::create({20, 100, 300, 24});
        root->addSubview(other);
        button = ui::View::make<FocusableButton>(graphics::Rect{20, 50, 80, 24});
        root->addSubview(button);
        recorder = DashboardShortcutRecorder::RecorderButton::create({120, 50, 160, 24}, &hotKey);
        root->addSubview(recorder);
        harness = std::make_unique<ui::WindowTestHarness>(window);
        window->makeKeyAndOrderFront();
    }
    void TearDown() override {
        // The recorder was given the address of hotKey, so a recording is ended here, while hotKey
        // still exists.
        if (recorder->isRecording()) recorder->endRecording();
        harness.reset();
        field.reset();
        window->orderOut();
        // Queued work runs now, while the members that the callbacks reach through this are still
        // alive.
        foundation::MainQueue::drain();
    }

    // The query is read and written live through the two lambdas, but acceptsTyping and
    // focusRequest are copied at the call. Changing either member therefore reaches the field only
    // with the next update(inputs()).
    DashboardSearchField::Inputs inputs() {
        DashboardSearchField::Inputs in;
        in.query = {[this] { return query; }, [this](const std::string& q) { query = q; }};
        in.acceptsTyping = acceptsTyping;
        in.fontSize = 14;
        in.focusRequest = focusRequest;
        in.onApplicationKeyDown = [this](const ui::Event& e) {
            routed.push_back(e.keyCode());
            return true;
        };
        return in;
    }
    // The same string fills both text arguments, so a case states exactly what its key types,
    // whatever the modifiers are.
    ui::Event key(std::uint16_t code, const std::string& text, std::uint32_t modifiers = 0) {
        return ui::Event::key(ui::EventType::keyDown, code, text, text, modifiers, 0, window);
    }

    std::shared_ptr<ui::Panel> window;
    std::shared_ptr<DashboardSearchField> field;
    std::shared_ptr<ui::TextField> other;
    DashboardHotKey hotKey{std::make_shared<AcceptingHotKey>()};
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<DashboardShortcutRecorder::RecorderButton> recorder;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::string query;
    bool acceptsTyping = true;
    std::int64_t focusRequest = 0;
    std::vector<std::uint16_t> routed;
};

TEST_F(SearchFieldTest, RoutingAndRedirectionFollowTheOrderedTests) {
    enum class Responder { none, searchField, otherField, button, recorder };
    // Routed means handleApplicationKeyDown consumed the key, redirected means it declined and
    // handleTyping took it, and passed means both declined.
    enum class Outcome { routed, redirected, passed };
    struct Case {
        const char* name;
        Responder responder;
        std::uint32_t modifiers;
        std::uint16_t code;
        std::string text;
        std::string query;
        bool acceptsTyping;
        Outcome outcome;
    };
    const std::string up = "\xEF\x9C\x80";  // U+F700, as the arrow keys type
    // These keys carry text too, so having text is not enough to count as typing. The plain
    // function key below carries U+F704 and must still pass.
    const std::string menu = "\xEF\x9C\xB5", f10 = "\xEF\x9C\x8D";  // U+F735, U+F70D
    // Neighbouring cases often differ in one condition, which shows what decides. A space passes
    // while the query is empty but is redirected once it is "ma"; the Menu key is routed without
    // Shift, while F10 needs it.
    const Case cases[] = {
        {"Return to the host", Responder::none, 0, 36, "\r", "", true, Outcome::routed},
        {"keypad Enter while the field edits", Responder::searchField, 0, 76, "\r", "ma", true, Outcome::routed},
        {"an arrow while a button has focus", Responder::button, 0, 126, up, "", true, Outcome::passed},
        {"an arrow with Shift", Responder::none, kShift, 125, up, "", true, Outcome::passed},
        {"Return with Command", Responder::none, kCommand, 36, "\r", "", true, Outcome::passed},
        {"Return while another field edits", Responder::otherField, 0, 36, "\r", "", true, Outcome::passed},
        {"the Menu key to the host", Responder::none, kFunction, 110, menu, "", true, Outcome::routed},
        {"the Menu key while the field edits", Responder::searchField, kFunction, 110, menu, "ma", true, Outcome::routed},
        {"Shift+F10 to the host", Responder::none, kFunction | kShift, 109, f10, "", true, Outcome::routed},
        {"F10 alone", Responder::none, kFunction, 109, f10, "", true, Outcome::passed},
        {"the Menu key while a button has focus", Responder::button, kFunction, 110, menu, "", true, Outcome::passed},
        {"Return while recording", Responder::recorder, 0, 36, "\r", "", true, Outcome::passed},
        {"a letter starts a search", Responder::none, 0, 0, "a", "", true, Outcome::redirected},
        {"Shift-letter types a capital", Responder::none, kShift, 0, "A", "", true, Outcome::redirected},
        {"Option-letter types", Responder::none, kOption, 0, "\xC3\xA5", "", true, Outcome::redirected},
        {"a letter over a focused button", Responder::button, 0, 0, "a", "", true, Outcome::redirected},
        {"Command-A stays with the window", Responder::none, kCommand, 0, "a", "", true, Outcome::passed},
        {"Control-F stays with the window", Responder::none, kControl, 3, "f", "", true, Outcome::passed},
        {"a space does not start a search", Responder::none, 0, 49, " ", "", true, Outcome::passed},
        {"a space joins a standing search", Responder::none, 0, 49, " ", "ma", true, Outcome::redirected},
        {"Tab", Responder::none, 0, 48, "\t", "", true, Outcome::passed},
        {"Escape", Responder::none, 0, 53, "\x1B", "", true, Outcome::passed},
        {"Delete", Responder::none, 0, 51, "\x7F", "ma", true, Outcome::passed},
        {"a function key", Responder::none, 0, 122, "\xEF\x9C\x84", "", true, Outcome::passed},
        {"typing while another field edits", Responder::otherField, 0, 0, "a", "", true, Outcome::passed},
        {"typing while recording", Responder::recorder, 0, 0, "a", "", true, Outcome::passed},
        {"no typing while the panel refuses it", Responder::none, 0, 0, "a", "", false, Outcome::passed},
        {"no routing while the panel refuses it", Responder::none, 0, 36, "\r", "", false, Outcome::passed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left the field or another control with the keyboard, so the
        // focus is cleared before the new state is handed over.
        window->makeFirstResponder(nullptr);
        routed.clear();
        query = c.query;
        acceptsTyping = c.acceptsTyping;
        // A recording left running would change the next result: "Return while recording" is
        // followed by "a letter starts a search", and typing during a recording is passed, not
        // redirected.
        if (recorder->isRecording()) recorder->endRecording();
        field->update(inputs());
        switch (c.responder) {
        case Responder::none: break;
        // makeFirstResponder is no use here, because the search field refuses it unless the focus
        // was asked for.
        case Responder::searchField: ASSERT_TRUE(field->field()->focusForInput()); break;
        case Responder::otherField: ASSERT_TRUE(window->makeFirstResponder(other)); break;
        case Responder::button: ASSERT_TRUE(window->makeFirstResponder(button)); break;
        case Responder::recorder:
            recorder->beginRecording();
            ASSERT_TRUE(recorder->isRecording());
            break;
        }
        // Taken after the responder is set up, so the comparisons below see only what the key
        // itself changed.
        const std::string before = query;
        const bool routedKey = field->coordinator()->handleApplicationKeyDown(key(c.code, c.text, c.modifiers));
        // The order matters: typing is tried only when routing declined, so one key can never be
        // both sent to the host and added to the query.
        const bool typed = !routedKey && field->coordinator()->handleTyping(key(c.code, c.text, c.modifiers));
        const Outcome outcome = routedKey ? Outcome::routed : typed ? Outcome::redirected : Outcome::passed;
        EXPECT_EQ(outcome, c.outcome);
        if (outcome == Outcome::redirected) {
            // The text has to land after the standing query: "ma" and a space give "ma ". If
            // taking the focus left the old text selected, the key would replace it and the query
            // would be " ".
            EXPECT_EQ(query, before + c.text);
            EXPECT_EQ(window->firstResponder(), field->field());
        } else {
            EXPECT_EQ(query, before);
        }
    }
}

TEST_F(SearchFieldTest, TheFieldFocusesOnlyWhenAskedAndGivesUpFocusWhenClearedFromOutside) {
    // The window never focuses the field by itself.
    EXPECT_FALSE(window->makeFirstResponder(field->field()));
    EXPECT_FALSE(field->field()->isEditing());

    // Clearing the query from outside empties the field and ends its editing.
    ++focusRequest;
    field->update(inputs());
    ASSERT_TRUE(field->field()->isEditing());
    harness->typeText("ma");
    EXPECT_EQ(query, "ma");
    // This changes only the fixture's string, as an outside owner would; the field learns of it
    // from the update that follows.
    query.clear();
    field->update(inputs());
    EXPECT_EQ(field->field()->stringValue(), "");
    EXPECT_FALSE(field->field()->isEditing());

    // The focus request is edge-triggered.
    field->update(inputs());
    // focusRequest is still 1, as it was when the field first took the focus, so this update asks
    // for nothing. Raising it to 2 below is a new request.
    EXPECT_FALSE(field->field()->isEditing());
    ++focusRequest;
    field->update(inputs());
    EXPECT_TRUE(field->field()->isEditing());
}

// Tab asks for the focus: the field is the loop's first stop here, and takes the keyboard from
// it as from a click; code alone still cannot focus it.
TEST_F(SearchFieldTest, TabReachesTheFieldAndFocusesIt) {
    // With no first responder, Tab starts from the front of the loop.
    window->makeFirstResponder(nullptr);
    ASSERT_FALSE(window->keyViewLoop().empty());
    EXPECT_EQ(window->keyViewLoop().front(), field->field());
    harness->pressKey(0xff09, 0, "\t");
    EXPECT_EQ(window->firstResponder(), field->field());
    EXPECT_TRUE(field->field()->isEditing());
    harness->typeText("ma");
    EXPECT_EQ(query, "ma");
    harness->pressKey(0xff09, 0, "\t");
    EXPECT_EQ(window->firstResponder(), other) << "Tab goes on from the field";
    // Tab's permission lasts for one stay in the field. Once the second Tab has moved on,
    // makeFirstResponder is refused again, just as it is before any request.
    EXPECT_FALSE(field->field()->allowsExplicitFocus()) << "the focus it was given ended with its editing";
    EXPECT_FALSE(window->makeFirstResponder(field->field()));
}

TEST_F(SearchFieldTest, TypingAnywhereGoesIntoTheFieldThroughTheWindowAndDismantlingRemovesTheMonitor) {
    // Nothing has the keyboard, so "C" can reach the query only by being redirected. The field is
    // editing when "a" arrives, and "Ca" shows that the second key did not replace the first.
    window->makeFirstResponder(nullptr);
    harness->typeText("Ca");
    EXPECT_EQ(query, "Ca");
    EXPECT_TRUE(field->field()->isEditing());
    // The caret took the field's colour while editing, and gets its own back afterwards.
    auto& editor = window->fieldEditor();
    // The editor belongs to the window, not to the search field, so a colour left behind would
    // show up in whichever text is edited next.
    EXPECT_EQ(editor.insertionPointColor(), DashboardSearchTextField::textColour);
    // Dismantled while still editing, so this one call has to stop the monitor and also give the
    // caret its colour back.
    field->dismantle();
    EXPECT_FALSE(field->coordinator()->isMonitoring());
    EXPECT_NE(editor.insertionPointColor(), DashboardSearchTextField::textColour);
}

}  // namespace
}  // namespace vintrel
