#pragma once
#include <memory>

#include "platform/ui/Control.h"

namespace vintrel::ui {

// A check box: a small rounded square, ticked or not. A click flips it and sends the action;
// setState changes it without telling anyone. The label, when there is one, is the view's
// accessibility label (the box draws no text).
class Checkbox : public Control {
public:
    static constexpr double boxSide = 14;
    static std::shared_ptr<Checkbox> create(bool on = false, const graphics::Rect& frame = {0, 0, boxSide, boxSide}) {
        auto box = make<Checkbox>(frame);
        box->setState(on);
        return box;
    }

    bool state() const { return on_; }
    void setState(bool on);

    void mouseDown(const Event& event) override;
    void mouseUp(const Event& event) override;
    void mouseCancelled(const Event& event) override;
    bool accessibilityPerformPress() override;
    graphics::Size intrinsicContentSize() const override { return {boxSide, boxSide}; }
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;

protected:
    explicit Checkbox(const graphics::Rect& frame) : Control(frame) {
        setAccessibilityRole("checkBox");
        setAccessibilityValue("0");
    }
    friend class View;

private:
    bool on_ = false;
    bool pressed_ = false;
};

}  // namespace vintrel::ui
