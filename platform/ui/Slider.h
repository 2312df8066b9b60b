#pragma once
#include <memory>

#include "platform/ui/Control.h"

namespace vintrel::ui {

// A horizontal slider between a minimum and a maximum; with tick marks and
// `allowsTickMarkValuesOnly` it moves in steps. Dragging sends the action as the value changes.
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
    // Clamped to the range and snapped to a tick when only tick values are allowed; non-finite
    // values are ignored.
    void setDoubleValue(double value);
    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    // A reversed range is put in order.
    void setRange(double minimum, double maximum);
    int numberOfTickMarks() const { return ticks_; }
    void setNumberOfTickMarks(int count);
    bool allowsTickMarkValuesOnly() const { return ticksOnly_; }
    void setAllowsTickMarkValuesOnly(bool only);

    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;
    graphics::Size intrinsicContentSize() const override { return {-1, 20}; }

protected:
    explicit Slider(const graphics::Rect& frame) : Control(frame) { setAccessibilityRole("slider"); }
    friend class View;

private:
    double snapped(double value) const;
    void track(const Event& event);
    double value_ = 0, min_ = 0, max_ = 1;
    int ticks_ = 0;
    bool ticksOnly_ = false;
};

}  // namespace vintrel::ui
