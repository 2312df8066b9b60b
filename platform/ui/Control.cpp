#include "platform/ui/Control.h"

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

void Control::setFont(const graphics::Font& font) {
    if (font == font_) return;
    font_ = font;
    fontDidChange();
    setNeedsDisplay();
    setNeedsLayout(true);
}

}  // namespace vintrel::ui
