#pragma once
#include <functional>
#include <memory>

#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

namespace vintrel::ui {

// The base of the controls we draw ourselves: enabled state, an action sent on the user's
// change, a font, and the first click taken even in an inactive window (controls answer the
// click that brings their window forward).
class Control : public View {
public:
    using Action = std::function<void(Control&)>;

    // Enabled by its own setting and not inside a disabled container.
    bool isEnabled() const { return enabled_ && isEnabledByAncestors(); }
    void setEnabled(bool enabled);
    void setAction(Action action) { action_ = std::move(action); }
    const Action& action() const { return action_; }
    // Runs the action (when enabled); true when there was one.
    bool sendAction();

    const graphics::Font& font() const { return font_; }
    void setFont(const graphics::Font& font);

    bool acceptsFirstMouse(const Event&) override { return true; }

    // An enabled control takes the keyboard from the key view loop (Space, the arrows act on
    // it) unless it refuses to; a click never gives it the keyboard.
    bool acceptsFirstResponder() const override { return !refusesFirstResponder_ && isEnabled(); }
    bool refusesFirstResponder() const { return refusesFirstResponder_; }
    void setRefusesFirstResponder(bool refuses) { refusesFirstResponder_ = refuses; }
    bool focusesOnClick() const override { return false; }
    // The bounds, with corners as round as a rounded control's (at most 6 points).
    std::optional<FocusRingShape> focusRingShape() const override;

    // A control keeps the clicks and drags that land on it, enabled or not: a press on a
    // switch or a slider must not also start whatever the view behind it does with a drag.
    // Subclasses that act on the mouse override these; a label lets them through.
    void mouseDown(const Event&) override {}
    void mouseDragged(const Event&) override {}
    void mouseUp(const Event&) override {}
    // Space presses a control that has the keyboard (its accessibility press); every other key
    // goes on up the chain.
    void keyDown(const Event& event) override;

protected:
    explicit Control(const graphics::Rect& frame) : View(frame) {}
    // `keyCode` with no Shift, Control, Option or Command held.
    static bool isPlainKey(const Event& event, std::uint16_t keyCode);
    // +1 for a plain Right or Down arrow, -1 for Left or Up, 0 for any other key.
    static int arrowDirection(const Event& event);
    bool drawsOwnContent() const override { return true; }
    // After the font changed: drop whatever was measured with the old one.
    virtual void fontDidChange() {}
    // After setEnabled changed the state: controls whose look lives in their own layers
    // (rather than in draw) update it here.
    virtual void enabledDidChange() {}
    void ancestorEnabledStateDidChange() override { enabledDidChange(); }

private:
    // In a segment group (View::setSegmentGroup) the arrows give the keyboard to the segment
    // beside this one and press it; true when the key was the group's.
    bool moveWithinSegmentGroup(const Event& event);

    bool enabled_ = true;
    bool refusesFirstResponder_ = false;
    Action action_;
    graphics::Font font_ = graphics::Font::system(13);
};

}  // namespace vintrel::ui
