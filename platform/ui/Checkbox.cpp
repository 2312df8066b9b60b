/*
 * Shows an on/off box and flips it when a press that began on it is released inside. The mouse and
 * accessibility paths meet in accessibilityPerformPress(), which changes the state and then sends
 * the action; setState() alone sends nothing. The pressed flag links mouseDown to mouseUp and also
 * selects the pressed fill.
 */
#include "platform/ui/Checkbox.h"

#include <algorithm>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/SystemColor.h"

namespace vintrel::ui {

using graphics::Color;
using graphics::Rect;

void Checkbox::setState(bool on) {
    if (on == on_) return;
    on_ = on;
    setAccessibilityValue(on ? "1" : "0");
    setNeedsDisplay();
}

void Checkbox::mouseDown(const Event&) {
    if (!isEnabled()) return;
    pressed_ = true;
    setNeedsDisplay();
}

void Checkbox::mouseCancelled(const Event&) {
    pressed_ = false;
    setNeedsDisplay();
}

void Checkbox::mouseUp(const Event& event) {
    // A release counts only after a press that mouseDown accepted and mouseCancelled did not end.
    // The flag is cleared before the inside test, so a release outside drops the pressed look too.
    if (!pressed_) return;
    pressed_ = false;
    setNeedsDisplay();
    if (isEnabled() && bounds().contains(convertPointFrom(event.locationInWindow(), nullptr))) accessibilityPerformPress();
}

bool Checkbox::accessibilityPerformPress() {
    if (!isEnabled()) return false;
    // Keeps the checkbox alive if its action drops the last other reference.
    auto keep = sharedAs<Checkbox>();
    setState(!on_);
    sendAction();
    return true;
}

void Checkbox::draw(graphics::Painter& painter, const Rect&) {
    const Rect b = bounds();
    const double side = std::min({boxSide, b.size.width, b.size.height});
    const Rect box{b.midX() - side / 2, b.midY() - side / 2, side, side};
    const Appearance appearance = effectiveAppearance();
    const auto shape = graphics::Path::roundedRect(box.insetBy(0.5, 0.5), 3.5, graphics::CornerStyle::continuous);
    const double dim = isEnabled() ? 1 : 0.45;
    if (on_) {
        Color fill = SystemColor::accent();
        if (pressed_) fill = Color::sRGB(fill.red * 0.8, fill.green * 0.8, fill.blue * 0.8, fill.alpha);
        painter.fill(shape, fill.withAlpha(fill.alpha * dim));
        graphics::Path tick;
        // Corners are fractions of the side, y upwards: for a side of 10 the tick runs from (2.4,
        // 5.2) down to (4.2, 3) and up to (7.6, 7.2).
        tick.moveTo({box.origin.x + side * 0.24, box.origin.y + side * 0.52});
        tick.lineTo({box.origin.x + side * 0.42, box.origin.y + side * 0.3});
        tick.lineTo({box.origin.x + side * 0.76, box.origin.y + side * 0.72});
        painter.stroke(tick, Color::white(1, dim), detail::line(side * 0.13, graphics::LineCap::round, graphics::LineJoin::round));
    } else {
        Color fill = SystemColor::controlBackground().resolved(appearance);
        if (pressed_) fill = SystemColor::controlFill().resolved(appearance);
        painter.fill(shape, fill.withAlpha(fill.alpha * dim));
        const Color border = SystemColor::secondaryLabel().resolved(appearance);
        painter.stroke(shape, border.withAlpha(border.alpha * dim), detail::line(1));
    }
}

}  // namespace vintrel::ui
