#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/KeyCodes.h"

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
    auto action = action_;
    action(*this);
    return true;
}

std::optional<View::FocusRingShape> Control::focusRingShape() const {
    const graphics::Rect b = bounds().standardized();
    return FocusRingShape{b, std::min(b.size.height / 2, 6.0)};
}

bool Control::isPlainKey(const Event& event, std::uint16_t keyCode) {
    constexpr std::uint32_t held = ModifierFlag::shift | ModifierFlag::control | ModifierFlag::option | ModifierFlag::command;
    return event.keyCode() == keyCode && (event.modifierFlags() & held) == 0;
}

void Control::keyDown(const Event& event) {
    if (isPlainKey(event, KeyCode::space) && isEnabled()) {
        auto keep = sharedAs<Control>();
        if (accessibilityPerformPress()) return;
    }
    View::keyDown(event);
}

void Control::setFont(const graphics::Font& font) {
    if (font == font_) return;
    font_ = font;
    fontDidChange();
    setNeedsDisplay();
    setNeedsLayout(true);
}

}  // namespace vintrel::ui
