/*
 * Gives controls their shared behaviour: enabled state, sending the action, the focus ring and the
 * keyboard. A key is tried as Space, then as an arrow within a segment group, then handed to View.
 * Both uses press through accessibilityPerformPress, so a subclass decides there what a press
 * does.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/KeyCodes.h"
#include "platform/ui/Window.h"

namespace vintrel::ui {

void Control::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    setNeedsDisplay();
    enabledDidChange();
}

bool Control::sendAction() {
    if (!isEnabled() || !action_) return false;
    auto keep = sharedAs<Control>();  // the action may remove the control
    // A copy is called, so an action that replaces itself through setAction does not destroy the
    // function while it runs.
    auto action = action_;
    action(*this);
    return true;
}

std::optional<View::FocusRingShape> Control::focusRingShape() const {
    const graphics::Rect b = bounds().standardized();
    // A control 10 high gets a radius of 5, one 14 high gets 6 instead of 7.
    return FocusRingShape{b, std::min(b.size.height / 2, 6.0)};
}

bool Control::isPlainKey(const Event& event, std::uint16_t keyCode) {
    constexpr std::uint32_t held = ModifierFlag::shift | ModifierFlag::control | ModifierFlag::option | ModifierFlag::command;
    return event.keyCode() == keyCode && (event.modifierFlags() & held) == 0;
}

void Control::keyDown(const Event& event) {
    if (isPlainKey(event, KeyCode::space) && isEnabled()) {
        // The press may remove the control, and the code below still uses it when the press
        // returns false.
        auto keep = sharedAs<Control>();
        if (accessibilityPerformPress()) return;
    }
    if (moveWithinSegmentGroup(event)) return;
    View::keyDown(event);
}

int Control::arrowDirection(const Event& event) {
    if (isPlainKey(event, KeyCode::rightArrow) || isPlainKey(event, KeyCode::downArrow)) return 1;
    if (isPlainKey(event, KeyCode::leftArrow) || isPlainKey(event, KeyCode::upArrow)) return -1;
    return 0;
}

bool Control::moveWithinSegmentGroup(const Event& event) {
    auto group = superview();
    const int direction = arrowDirection(event);
    if (!group || !group->isSegmentGroup() || direction == 0) return false;
    // The segments the keyboard can reach, in the group's order.
    std::vector<std::shared_ptr<Control>> segments;
    for (const auto& child : group->subviews())
        if (auto control = std::dynamic_pointer_cast<Control>(child); control && !control->isHidden() && control->canBecomeKeyView())
            segments.push_back(control);
    const auto at = std::find(segments.begin(), segments.end(), sharedAs<Control>());
    // A control that is not among the reachable segments leaves the key to the caller.
    if (at == segments.end()) return false;
    const std::ptrdiff_t index = (at - segments.begin()) + direction;
    // Past either end the key is taken and nothing moves.
    if (index < 0 || index >= std::ptrdiff_t(segments.size())) return true;
    auto next = segments[std::size_t(index)];
    auto w = window();
    if (!w || !w->selectKeyView(next)) return true;
    next->accessibilityPerformPress();
    return true;
}

void Control::setFont(const graphics::Font& font) {
    if (font == font_) return;
    font_ = font;
    fontDidChange();
    setNeedsDisplay();
    setNeedsLayout(true);
}

}  // namespace vintrel::ui
