/*
 * Checks a button that records a shortcut. A click starts recording and suspends the hot key, so
 * that the current chord reaches the button instead of triggering it. The next accepted key is
 * reported to the change handler, which registers it the way a host would, and the end of
 * recording resumes the hot key. The tests send clicks and X key events through a window harness,
 * then compare the button, the reported changes and the chord the fake system holds.
 */
#include "shell/DashboardShortcutRecorder.h"

#include <gtest/gtest.h>

#include "platform/system/HotKey.h"
#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "shell/DashboardHotKey.h"

namespace vintrel {
namespace {

using RecorderButton = DashboardShortcutRecorder::RecorderButton;

// X key symbols and modifier states, as the server reports them.
constexpr std::uint32_t xEscape = 0xff1b, xBackSpace = 0xff08, xDelete = 0xffff, xShift = 1, xControl = 4, xAlt = 8;

// The display's side of the hot key: which chord it holds now.
class RecordingHotKey final : public system::HotKey {
public:
    // Accepts every chord and ignores the press handler, because these tests only ask which chord
    // is held.
    int registerChord(std::uint32_t keyCode, std::uint32_t modifierBits, PressHandler) override {
        chord = std::make_pair(keyCode, modifierBits);
        return registered;
    }
    void unregisterChord() override { chord.reset(); }
    std::optional<std::pair<std::uint32_t, std::uint32_t>> chord;
};

class DashboardShortcutRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared();
        // The hot key and the button start with the same shortcut, and the title is set to match,
        // so each test begins at rest with the chord held.
        hotKey.configure(current);
        button->setShortcut(current);
        button->setTitle(button->idleTitle());
        button->setOnChange([this](const std::optional<DashboardShortcut>& value) {
            changes.push_back(value);
            // What a host does: register the new shortcut at once.
            hotKey.configure(value);
        });
        window->contentView()->addSubview(button);
    }
    void TearDown() override { window->orderOut(); }

    // The system gets only the key code and the modifiers, so the key's text is not compared.
    bool hotKeyHoldsCurrent() const { return system->chord == std::make_pair(current.keyCode, current.modifiers); }

    const DashboardShortcut current{40, DashboardShortcut::command | DashboardShortcut::option, "K"};
    std::shared_ptr<RecordingHotKey> system = std::make_shared<RecordingHotKey>();
    // The button receives a plain pointer to this hot key. Being declared before the window and
    // the button, it is destroyed after them.
    DashboardHotKey hotKey{system};
    std::shared_ptr<ui::Panel> window = ui::Panel::create({0, 0, 300, 100});
    std::shared_ptr<RecorderButton> button = RecorderButton::create({20, 30, 160, 22}, &hotKey);
    ui::WindowTestHarness harness{window};
    std::vector<std::optional<DashboardShortcut>> changes;
};

TEST_F(DashboardShortcutRecorderTest, AClickRecordsWithTheHotKeyHeldBackAndEscapeLeavesEverythingAsItWas) {
    // The point is the middle of the button: its frame runs from 20 to 180 across and from 30 to
    // 52 up.
    harness.click({100, 41});
    EXPECT_TRUE(button->isRecording());
    EXPECT_TRUE(hotKey.isSuspended());
    EXPECT_FALSE(system->chord);  // the current shortcut can be typed again
    EXPECT_EQ(button->title(), "Press shortcut");
    EXPECT_EQ(window->firstResponder(), button);

    harness.pressKey(xEscape);
    EXPECT_FALSE(button->isRecording());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(button->shortcut(), current);
    EXPECT_TRUE(hotKeyHoldsCurrent());
    EXPECT_EQ(button->title(), "Ctrl+Alt+K");
    // Recording has ended, but the button keeps the keyboard focus.
    EXPECT_EQ(window->firstResponder(), button);
}

TEST_F(DashboardShortcutRecorderTest, KeysWhileRecording) {
    struct Case {
        const char* name;
        std::uint32_t keysym;
        std::uint32_t xState;
        std::string text;
        bool stillRecording;
        // The outer optional says whether a report is expected, the inner one what it holds. An
        // outer value with an empty inner one is a report that the shortcut was cleared, which
        // differs from no report at all.
        std::optional<std::optional<DashboardShortcut>> reported;  // nothing: no report
    };
    const DashboardShortcut commandShiftL{37, DashboardShortcut::command | DashboardShortcut::shift, "L"};
    // Either delete key clears, but only without modifiers; with one it does nothing and recording
    // goes on. The accepted chords carry no text, so their key must come from the key symbol. X
    // Control arrives as command and X Alt as option, which is why Control-Alt-K equals the
    // current shortcut.
    const Case cases[] = {
        {"plain Delete clears", xBackSpace, 0, "\b", false, std::optional<DashboardShortcut>()},
        {"Shift-Delete neither clears nor records", xBackSpace, xShift, "\b", true, std::nullopt},
        {"Option-Delete has no label", xBackSpace, xAlt, "\b", true, std::nullopt},
        {"the PC keyboard's Delete clears too", xDelete, 0, "", false, std::optional<DashboardShortcut>()},
        {"Shift and that Delete neither clear nor record", xDelete, xShift, "", true, std::nullopt},
        {"a plain letter is no shortcut", 'a', 0, "a", true, std::nullopt},
        {"Shift alone is no shortcut", 'L', xShift, "L", true, std::nullopt},
        {"a chord is recorded", 'L', xControl | xShift, "", false, commandShiftL},
        {"the current shortcut is recorded again", 'K', xControl | xAlt, "", false, current},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have cleared or replaced the shortcut, so the reports, the hot key
        // and the button are all put back before the next click.
        changes.clear();
        hotKey.configure(current);
        button->setShortcut(current);
        harness.click({100, 41});
        harness.keyDown(c.keysym, c.xState, c.text);
        EXPECT_EQ(button->isRecording(), c.stillRecording);
        // Suspension must match recording exactly: a hot key still suspended after recording would
        // stay dead.
        EXPECT_EQ(hotKey.isSuspended(), c.stillRecording);
        if (c.reported) {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0], *c.reported);
            EXPECT_EQ(button->shortcut(), *c.reported);
            // A cleared shortcut has no chord to show, so the title goes back to the invitation to
            // record.
            EXPECT_EQ(button->title(), *c.reported ? button->idleTitle() : "Record shortcut");
            // The host registered what was recorded, and the resume did not undo it.
            if (*c.reported)
                EXPECT_EQ(system->chord, std::make_pair((*c.reported)->keyCode, (*c.reported)->modifiers));
            else
                EXPECT_FALSE(system->chord);
        } else {
            EXPECT_TRUE(changes.empty());
            EXPECT_EQ(button->shortcut(), current);
            EXPECT_EQ(button->title(), "Press shortcut");
            // Ends the recording that the rejected key left open, so the next case starts with a
            // fresh click.
            harness.pressKey(xEscape);
        }
    }
}

// A recorded Space reads as the same chord read from a document does.
TEST_F(DashboardShortcutRecorderTest, ARecordedSpaceReadsAsAStoredOne) {
    struct Case {
        const char* name;
        std::string storedKey;
    };
    for (const Case& c : {Case{"as recorded", " "}, Case{"as a hand-written document holds it", "Space"}}) {
        SCOPED_TRACE(c.name);
        harness.click({100, 41});
        harness.keyDown(' ', xControl | xAlt, " ");
        // Has the same key code and modifiers as the recorded chord; only the key's text changes
        // between the two passes.
        const DashboardShortcut stored{49, DashboardShortcut::command | DashboardShortcut::option, c.storedKey};
        ASSERT_EQ(changes.size(), 1u);
        // The recorded text is a blank in both passes, so the spelling in a document does not
        // affect what gets recorded.
        EXPECT_EQ(changes[0], (DashboardShortcut{49, stored.modifiers, " "}));  // stored as the design stores it
        EXPECT_EQ(button->title(), "Ctrl+Alt+Space");
        // Showing the stored form must give the same title, since key 49 is named by its code and
        // not by its text.
        button->setShortcut(stored);
        EXPECT_EQ(button->idleTitle(), "Ctrl+Alt+Space");
        changes.clear();
    }
}

TEST_F(DashboardShortcutRecorderTest, ADisabledRecorderNeverRecords) {
    button->setEnabled(false);
    harness.click({100, 41});
    // Accessibility is a second way to start recording, so it has to respect the disabled state
    // just as the click does, and it reports the refusal by returning false.
    EXPECT_FALSE(button->accessibilityPerformPress());
    EXPECT_FALSE(button->isRecording());
    EXPECT_FALSE(hotKey.isSuspended());

    button->setEnabled(true);
    EXPECT_TRUE(button->accessibilityPerformPress());
    EXPECT_TRUE(button->isRecording());
}

// Hiding the launcher keeps its views in the window, so the recording must be ended from
// outside; leaving the window or the first-responder status ends it from inside.
TEST_F(DashboardShortcutRecorderTest, EveryWayOutOfRecordingResumesTheHotKey) {
    harness.click({100, 41});
    EXPECT_TRUE(RecorderButton::isAnyRecording());
    // The result says whether a recording was ended, so a second call straight away returns false.
    EXPECT_TRUE(RecorderButton::endAllRecordings());
    EXPECT_FALSE(RecorderButton::isAnyRecording());
    EXPECT_FALSE(RecorderButton::endAllRecordings());
    EXPECT_TRUE(hotKeyHoldsCurrent());
    EXPECT_EQ(button->title(), "Ctrl+Alt+K");
    // Ending from outside works like Escape: the old shortcut stays and nothing is reported.
    EXPECT_TRUE(changes.empty());

    harness.click({100, 41});
    window->makeFirstResponder(nullptr);
    EXPECT_FALSE(button->isRecording());
    EXPECT_TRUE(hotKeyHoldsCurrent());
    EXPECT_EQ(button->title(), "Ctrl+Alt+K");

    harness.click({100, 41});
    // The fixture still holds the button, so its state can be read after it has left the window.
    button->removeFromSuperview();
    EXPECT_FALSE(button->isRecording());
    EXPECT_TRUE(hotKeyHoldsCurrent());
}

TEST_F(DashboardShortcutRecorderTest, TheBoundRecorderShowsAndWritesItsBinding) {
    // The binding starts empty, so the recorder opens with the title that invites a recording.
    auto binding = ui::Binding<std::optional<DashboardShortcut>>::state(std::nullopt);
    auto recorder = DashboardShortcutRecorder::create(binding, {20, 60, 160, 22}, &hotKey);
    window->contentView()->addSubview(recorder);
    const auto& recorderButton = recorder->button();
    EXPECT_EQ(recorderButton->recordingSurface(), DashboardShortcutRecorder::RecordingSurface::light);
    EXPECT_EQ(recorderButton->title(), "Record shortcut");

    binding.set(current);
    EXPECT_EQ(recorderButton->shortcut(), current);
    EXPECT_EQ(recorderButton->title(), "Ctrl+Alt+K");

    // The middle of the second recorder, whose frame runs from 60 to 82 up; the fixture's own
    // button ends at 52.
    harness.click({100, 71});
    binding.set(std::nullopt);  // a change from elsewhere while recording keeps the recording title
    EXPECT_EQ(recorderButton->title(), "Press shortcut");
    harness.keyDown('K', xControl, "");
    const DashboardShortcut commandK{40, DashboardShortcut::command, "K"};
    // What was recorded is written back through the binding and replaces the empty value set
    // during the recording.
    EXPECT_EQ(binding.get(), commandK);
    EXPECT_EQ(recorderButton->title(), "Ctrl+K");

    // A disabled container disables the recorder.
    window->contentView()->setSubtreeEnabled(false);
    harness.click({100, 71});
    EXPECT_FALSE(recorderButton->isRecording());
}

// The expected pairs fit a first radius of half the height, at most 8, and a second one 2 smaller
// but not below 0. Height 22 gives 8 and 6, height 10 gives 5 and 3, and height 3 gives 1.5 and 0,
// because 1.5 − 2 would be negative.
TEST(DashboardShortcutRecorderLook, RecordingCornerRadii) {
    EXPECT_EQ(RecorderButton::recordingCornerRadii(22), (RecorderButton::CornerRadii{8, 6}));
    EXPECT_EQ(RecorderButton::recordingCornerRadii(10), (RecorderButton::CornerRadii{5, 3}));
    EXPECT_EQ(RecorderButton::recordingCornerRadii(3), (RecorderButton::CornerRadii{1.5, 0}));
}

}  // namespace
}  // namespace vintrel
