/*
 * Keeps a number within a range and maps it to and from a knob's place on a track. Pointer and
 * keys only propose a value: setDoubleValue() clamps and snaps it, and the action goes out only if
 * the stored value ends up different. The setters for range, step and tick marks pass the current
 * value through the same path, so it obeys the new limits without an action.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/graphics/Painter.h"
#include "platform/ui/AccessibilityPrivate.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyCodes.h"

namespace vintrel::ui {

using graphics::Color;
using graphics::Rect;

namespace {
constexpr double knobSize = 16;
}  // namespace

void Slider::setRange(double minimum, double maximum) {
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) return;
    min_ = std::min(minimum, maximum);
    max_ = std::max(minimum, maximum);
    // Passing the old value back brings it into the new range: 0.8 becomes 0.5 when the range is
    // set to 0 to 0.5.
    setDoubleValue(value_);
}

double Slider::snapped(double value) const {
    value = std::clamp(value, min_, max_);
    if (step_ > 0) {
        // Steps count from the lower bound, not from 0: in a range from 1 by 0.5, 2.3 is 2.6 steps
        // up, rounds to 3 and gives 2.5.
        const double steps = std::round((value - min_) / step_);
        // A step that divides one whole (0.01 is 1/100) divides rather than multiplies, so
        // 17 steps from 0 give the very double 0.17 that the same value typed elsewhere has.
        const double perWhole = std::round(1 / step_);
        if (perWhole >= 1 && std::abs(perWhole * step_ - 1) < 1e-12)
            value = min_ + steps / perWhole;
        else
            value = min_ + steps * step_;
    } else if (ticksOnly_ && ticks_ > 1 && max_ > min_) {
        // The marks enclose one gap fewer than their count: 5 marks over 0 to 100 lie 25 apart, so
        // 40 rounds to 2 gaps, 50.
        const double step = (max_ - min_) / (ticks_ - 1);
        value = min_ + std::round((value - min_) / step) * step;
    }
    // Rounding can pass the upper bound: over 0 to 10 by 4, the value 10 is 2.5 steps, rounds to 3
    // and gives 12, which comes back to 10.
    return std::clamp(value, min_, max_);
}

void Slider::setDoubleValue(double value) {
    if (!std::isfinite(value)) return;
    value = snapped(value);
    if (value == value_) return;
    value_ = value;
    setAccessibilityValue(detail::numberText(value_));
    detail::accessibilityValueChanged(*this);
    setNeedsDisplay();
}

void Slider::setNumberOfTickMarks(int count) {
    ticks_ = std::max(0, count);
    setDoubleValue(value_);
    // The marks themselves change, and setDoubleValue() asks for no redraw when the value stays
    // the same.
    setNeedsDisplay();
}

void Slider::setStep(double step) {
    step_ = std::isfinite(step) && step > 0 ? step : 0;
    setDoubleValue(value_);
    setNeedsDisplay();
}

void Slider::setAllowsTickMarkValuesOnly(bool only) {
    ticksOnly_ = only;
    setDoubleValue(value_);
}

double Slider::keyboardStep() const {
    if (step_ > 0) return step_;
    // Tick marks set the distance even when the knob may stop between them.
    if (ticks_ > 1) return (max_ - min_) / (ticks_ - 1);
    return (max_ - min_) / 20;
}

void Slider::keyDown(const Event& event) {
    std::optional<double> target;
    if (isPlainKey(event, KeyCode::rightArrow) || isPlainKey(event, KeyCode::upArrow)) target = value_ + keyboardStep();
    else if (isPlainKey(event, KeyCode::leftArrow) || isPlainKey(event, KeyCode::downArrow)) target = value_ - keyboardStep();
    else if (isPlainKey(event, KeyCode::home)) target = min_;
    else if (isPlainKey(event, KeyCode::end)) target = max_;
    if (!target || !isEnabled()) return Control::keyDown(event);
    const double before = value_;
    setDoubleValue(*target);
    if (value_ != before) sendAction();
}

void Slider::track(const Event& event) {
    if (!isEnabled()) return;
    const Rect b = bounds();
    // The pointer places the knob's centre, which travels the width less one knob: at a width of
    // 160 that is 144 points starting 8 in, so x = 80 gives 72 / 144 = 0.5. The floor of 1 keeps
    // the division defined on a narrow frame.
    const double usable = std::max(1.0, b.size.width - knobSize);
    const double x = convertPointFrom(event.locationInWindow(), nullptr).x - b.origin.x - knobSize / 2;
    const double before = value_;
    setDoubleValue(min_ + std::clamp(x / usable, 0.0, 1.0) * (max_ - min_));
    if (value_ != before) sendAction();
}

void Slider::mouseDown(const Event& event) { track(event); }
void Slider::mouseDragged(const Event& event) { track(event); }

void Slider::draw(graphics::Painter& painter, const Rect&) {
    const Rect b = bounds();
    const double fraction = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    const double usable = std::max(0.0, b.size.width - knobSize);
    const double knobX = b.origin.x + fraction * usable;
    const double midY = b.midY();
    const Color accent = isEnabled() ? Application::shared().accentColor() : Color::black(0.25);
    painter.fill(graphics::Path::roundedRect({b.origin.x + 2, midY - 2, b.size.width - 4, 4}, 2), Color::black(0.1));
    painter.fill(graphics::Path::roundedRect({b.origin.x + 2, midY - 2, knobX + knobSize / 2 - b.origin.x - 2, 4}, 2), accent);
    // Half a knob of offset puts each mark where the knob's centre rests at that tick's value.
    if (ticks_ > 1 && step_ == 0)
        for (int i = 0; i < ticks_; ++i)
            painter.fill(Rect{b.origin.x + knobSize / 2 + usable * i / (ticks_ - 1) - 0.5, b.origin.y, 1, 3},
                         Color::black(0.3));
    const auto knob = graphics::Path::ellipse({knobX, midY - knobSize / 2, knobSize, knobSize});
    painter.fill(knob, Color::white());
    painter.stroke(knob, Color::black(0.2), detail::line(0.5));
}

}  // namespace vintrel::ui
