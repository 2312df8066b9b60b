#pragma once
#include <algorithm>
#include <memory>

#include "platform/ui/Control.h"

namespace vintrel::ui {

// Up and down arrows that step a value by an increment within a range (wrapping if asked).
class Stepper : public Control {
public:
    static std::shared_ptr<Stepper> create(double value, double minimum, double maximum, double increment = 1,
                                           const graphics::Rect& frame = {0, 0, 15, 22}) {
        auto stepper = make<Stepper>(frame);
        stepper->min_ = std::min(minimum, maximum);
        stepper->max_ = std::max(minimum, maximum);
        stepper->increment_ = increment;
        stepper->setDoubleValue(value);
        return stepper;
    }
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    bool valueWraps() const { return wraps_; }
    void setValueWraps(bool wraps) { wraps_ = wraps; }
    // One step up or down, as a click on the upper or lower arrow; sends the action.
    void stepUp() { step(+1); }
    void stepDown() { step(-1); }

    void mouseDown(const Event& event) override;
    // Up and down step the value.
    void keyDown(const Event& event) override;
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;
    graphics::Size intrinsicContentSize() const override { return {15, 22}; }

protected:
    explicit Stepper(const graphics::Rect& frame) : Control(frame) { setAccessibilityRole("incrementor"); }
    friend class View;

private:
    void step(int direction);
    double value_ = 0, min_ = 0, max_ = 100, increment_ = 1;
    bool wraps_ = false;
};

}  // namespace vintrel::ui
