#pragma once
#include <memory>
#include <optional>

#include "platform/ui/Control.h"

namespace vintrel::ui {

// A horizontal slider between a minimum and a maximum. It moves in steps either by a step
// (the lower bound plus whole steps, on a plain track) or by tick marks with
// `allowsTickMarkValuesOnly`. Dragging sends the action each time the value changes; setting
// the value or the range from code never does.
class Slider : public Control {
public:
    static std::shared_ptr<Slider> create(double value, double minimum, double maximum,
                                          const graphics::Rect& frame = {0, 0, 160, 20}) {
        auto slider = make<Slider>(frame);
        slider->setRange(minimum, maximum);
        slider->setDoubleValue(value);
        return slider;
    }

    double doubleValue() const { return value_; }
    // Clamped to the range and snapped to the step (or to a tick when only tick values are
    // allowed); non-finite values are ignored.
    void setDoubleValue(double value);
    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    // A reversed range is put in order. The knob moves into the new range without sending the
    // action: a bound that follows other settings must not write a value of its own.
    void setRange(double minimum, double maximum);
    // 0 (the default) lets the knob stop anywhere. A positive step snaps every value to the
    // lower bound plus whole steps (the upper bound itself when the steps overshoot it) and
    // wins over tick marks, which a stepped slider does not draw: a slider over 0 to 160 by 1
    // shows the plain track, not 161 marks. Negative or non-finite steps count as 0.
    double step() const { return step_; }
    void setStep(double step);
    int numberOfTickMarks() const { return ticks_; }
    void setNumberOfTickMarks(int count);
    bool allowsTickMarkValuesOnly() const { return ticksOnly_; }
    void setAllowsTickMarkValuesOnly(bool only);

    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    // The arrows move the knob a step (a tick, or a twentieth of the range on a plain
    // track); Home and End to the ends. Each change sends the action.
    void keyDown(const Event& event) override;
    // What one arrow press moves the knob.
    double keyboardStep() const;
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;
    graphics::Size intrinsicContentSize() const override { return {-1, 20}; }

protected:
    explicit Slider(const graphics::Rect& frame) : Control(frame) { setAccessibilityRole("slider"); }
    friend class View;

private:
    double snapped(double value) const;
    void track(const Event& event);
    double value_ = 0, min_ = 0, max_ = 1;
    double step_ = 0;
    int ticks_ = 0;
    bool ticksOnly_ = false;
};

}  // namespace vintrel::ui
