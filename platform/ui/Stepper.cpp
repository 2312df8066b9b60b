/*
 * Keeps a number within a range and moves it by one increment for each click or arrow key. Both
 * inputs end in step(), which works out the next value, lets setDoubleValue() clamp and store it,
 * and sends the action only if the value really changed. Setting the value from code updates the
 * display and accessibility text without sending the action.
 */
#include "platform/ui/Stepper.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/SystemColor.h"

namespace vintrel::ui {

using graphics::Color;
using graphics::Rect;

void Stepper::setDoubleValue(double value) {
    // NaN must stop here: clamping would let it through, and it would then compare unequal to
    // every value.
    if (!std::isfinite(value)) return;
    value = std::clamp(value, min_, max_);
    if (value == value_) return;
    value_ = value;
    setAccessibilityValue(detail::numberText(value_));
    setNeedsDisplay();
}

void Stepper::step(int direction) {
    if (!isEnabled()) return;
    double next = value_ + direction * increment_;
    if (wraps_) {
        // With range 0 to 10 and increment 3, a step up from 9 reaches 12: it wraps to 0, or
        // without wrapping is clamped to 10.
        if (next > max_) next = min_;
        if (next < min_) next = max_;
    }
    const double before = value_;
    setDoubleValue(next);
    if (value_ != before) sendAction();
}

void Stepper::keyDown(const Event& event) {
    if (isPlainKey(event, KeyCode::upArrow)) return stepUp();
    if (isPlainKey(event, KeyCode::downArrow)) return stepDown();
    Control::keyDown(event);
}

void Stepper::mouseDown(const Event& event) {
    const graphics::Point p = convertPointFrom(event.locationInWindow(), nullptr);
    // Larger y is the upper half, where draw() puts the up arrow; the middle line itself counts as
    // up.
    step(p.y >= bounds().midY() ? +1 : -1);
}

void Stepper::draw(graphics::Painter& painter, const Rect&) {
    const Rect b = bounds();
    const auto shape = graphics::Path::roundedRect(b.insetBy(0.5, 0.5), 4);
    const Appearance appearance = effectiveAppearance();
    painter.fill(shape, SystemColor::controlBackground().resolved(appearance));
    painter.stroke(shape, SystemColor::separator().resolved(appearance), detail::line(0.5));
    painter.fill(Rect{b.origin.x + 3, b.midY() - 0.25, b.size.width - 6, 0.5}, SystemColor::separator().resolved(appearance));
    const Color arrow = (isEnabled() ? SystemColor::label() : SystemColor::tertiaryLabel()).resolved(appearance);
    graphics::Path up, down;
    const double cx = b.midX(), w = 3.5;
    up.moveTo({cx - w, b.midY() + 4});
    up.lineTo({cx + w, b.midY() + 4});
    up.lineTo({cx, b.midY() + 8});
    up.closeSubpath();
    down.moveTo({cx - w, b.midY() - 4});
    down.lineTo({cx + w, b.midY() - 4});
    down.lineTo({cx, b.midY() - 8});
    down.closeSubpath();
    painter.fill(up, arrow);
    painter.fill(down, arrow);
}

}  // namespace vintrel::ui
