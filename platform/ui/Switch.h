#pragma once
#include <memory>

#include "platform/ui/Control.h"

namespace vintrel::ui {

// A small on/off switch: a rounded track and a knob that slides. A click toggles it (animated)
// and sends the action; setState changes it without animation, animateState with the current
// animation context.
class Switch : public Control {
public:
    static std::shared_ptr<Switch> create(const graphics::Rect& frame = {0, 0, 32, 18}) { return make<Switch>(frame); }

    bool state() const { return on_; }
    void setState(bool on);
    void animateState(bool on);
    const std::shared_ptr<layers::Layer>& knobLayer() const { return knob_; }

    void mouseUp(const Event& event) override;
    bool accessibilityPerformPress() override;
    graphics::Size intrinsicContentSize() const override { return {32, 18}; }
    void layout() override;

protected:
    explicit Switch(const graphics::Rect& frame);
    friend class View;
    bool drawsOwnContent() const override { return false; }
    void frameDidChange() override { layout(); }
    void viewDidChangeEffectiveAppearance() override { applyState(); }
    void enabledDidChange() override { applyState(); }

private:
    void applyState();
    bool on_ = false;
    std::shared_ptr<layers::Layer> knob_;
};

}  // namespace vintrel::ui
