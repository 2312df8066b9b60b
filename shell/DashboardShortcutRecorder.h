#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/DashboardShortcut.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"

namespace vintrel {

class DashboardHotKey;

// The recorder bound to an optional shortcut, as the settings overlay hosts it: a light-surface
// button filling the view, enabled exactly when the view's surroundings are (a disabled
// container disables it), showing the bound value at once whoever changes it, and writing what
// the user records or clears into the binding.
class DashboardShortcutRecorder : public ui::View {
public:
    // The surface a recorder sits on: its recording look is drawn in black on a light one and in
    // white on a dark one.
    enum class RecordingSurface { light, dark };

    // A push button that, once clicked, listens for the next chord. While it records the global
    // hot key is held back (so the current shortcut can be typed again); a chord with Command,
    // Option or Control and a labelled key is recorded, Escape cancels, a plain Backspace or
    // Delete clears, any other key is swallowed and recording goes on. Recording ends (and the hot key resumes) on any
    // of those, when the button resigns first responder, when it moves to another window or out of
    // its window, and through endRecording() / endAllRecordings().
    //
    // The launcher's key monitor lets key events through while `isRecording()` holds for the
    // launcher window's first responder; ordering the launcher window out calls
    // `endAllRecordings()`: the window keeps its views, so nothing else would end the
    // recording, and the global shortcut would stay suspended with the launcher hidden.
    // Main thread only.
    class RecorderButton : public ui::Button {
    public:
        // Records against the system's hot key, or against `hotKey` (tests); the hot key must
        // outlive the button.
        static std::shared_ptr<RecorderButton> create(const graphics::Rect& frame = {}, DashboardHotKey* hotKey = nullptr);
        ~RecorderButton() override;

        const std::optional<DashboardShortcut>& shortcut() const { return shortcut_; }
        // Shows `shortcut`; the title is the host's to update (see idleTitle()).
        void setShortcut(std::optional<DashboardShortcut> shortcut);
        // Called with what the user recorded, or with nothing when the user cleared the shortcut.
        void setOnChange(std::function<void(const std::optional<DashboardShortcut>&)> onChange) {
            onChange_ = std::move(onChange);
        }
        RecordingSurface recordingSurface() const { return surface_; }
        void setRecordingSurface(RecordingSurface surface);
        bool isRecording() const { return isRecording_; }

        // The shortcut's title, or "Record shortcut" without one.
        std::string idleTitle() const;
        // The title while recording (not translated: it is what the design shows in every language).
        static constexpr const char* recordingTitle = "Press shortcut";

        // The click's action: starts recording when enabled (suspends the hot key, shows
        // "Press shortcut", takes the window's first responder).
        void beginRecording();
        // Ends a running recording as Escape does: the shortcut stays, the hot key resumes, the
        // idle title returns. Nothing when the button does not record.
        void endRecording();

        // Ends every running recording (see endRecording()); true when one was running.
        static bool endAllRecordings();
        // True while any recorder listens for a chord.
        static bool isAnyRecording();

        // The corner radii of the recording look for a button `height` points high: the outer
        // fill's and the inner fill's (2 points inside it).
        struct CornerRadii {
            double outer = 0;
            double inner = 0;
            friend bool operator==(const CornerRadii&, const CornerRadii&) = default;
        };
        static CornerRadii recordingCornerRadii(double height);

        bool acceptsFirstResponder() const override { return true; }
        bool resignFirstResponder() override;
        void keyDown(const ui::Event& event) override;
        void mouseDown(const ui::Event& event) override;
        void mouseUp(const ui::Event&) override {}
        bool accessibilityPerformPress() override;
        void viewWillMoveToWindow(const std::shared_ptr<ui::Window>& window) override;
        void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;

    protected:
        RecorderButton(const graphics::Rect& frame, DashboardHotKey* hotKey);
        friend class ui::View;

    private:
        DashboardHotKey& hotKey() const;
        // Leaves recording: redraws and resumes the hot key (the caller sets the title).
        void stopRecording();

        std::optional<DashboardShortcut> shortcut_;
        std::function<void(const std::optional<DashboardShortcut>&)> onChange_;
        RecordingSurface surface_ = RecordingSurface::dark;
        bool isRecording_ = false;
        DashboardHotKey* hotKey_;
    };

    static std::shared_ptr<DashboardShortcutRecorder> create(ui::Binding<std::optional<DashboardShortcut>> shortcut,
                                                 const graphics::Rect& frame = {}, DashboardHotKey* hotKey = nullptr);

    const std::shared_ptr<RecorderButton>& button() const { return button_; }
    graphics::Size intrinsicContentSize() const override;
    void layout() override;

protected:
    explicit DashboardShortcutRecorder(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;

private:
    // Reads the binding into the button: its shortcut, and its title unless it records.
    void update();

    std::optional<ui::Binding<std::optional<DashboardShortcut>>> shortcut_;
    ui::BindingObservation observation_;
    std::shared_ptr<RecorderButton> button_;
};

}  // namespace vintrel
