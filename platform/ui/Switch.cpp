/*
 * Shows an on/off state as a track colour and a knob position, both derived from on_ in
 * applyState(). A release inside the bounds and an accessibility press take the same path: the
 * state flips inside an animation group, then the action is sent. setState() called directly
 * changes the look without starting an animation or sending the action.
 */
#include "platform/ui/Switch.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/ViewAnimator.h"
#include "platform/ui/SystemColor.h"

namespace vintrel::ui {

Switch::Switch(const graphics::Rect& frame) : Control(frame), knob_(layers::Layer::create()) {
    setAccessibilityRole("switch");
    setAccessibilityValue("0");
    knob_->setBackgroundColor(graphics::Color::white());
    knob_->setShadowOpacity(0.25);
    knob_->setShadowRadius(1);
    knob_->setShadowOffset({0, -0.5});
    layer()->addSublayer(knob_);
    layout();
}

void Switch::layout() {
    const graphics::Rect b = bounds();
    layer()->setCornerRadius(std::min(b.size.width, b.size.height) / 2);
    const double d = std::max(0.0, b.size.height - 4);
    knob_->setBounds({0, 0, d, d});
    knob_->setCornerRadius(d / 2);
    // The knob's position depends on the diameter just set, so the state is applied last.
    applyState();
}

void Switch::applyState() {
    const graphics::Size size = layer()->bounds().size;
    const double d = knob_->bounds().size.width;
    // The knob keeps 2 points from the edge: in a 40 by 20 track its diameter is 16 and its centre
    // sits at x 10 when off, 30 when on.
    knob_->setPosition({on_ ? size.width - 2 - d / 2 : 2 + d / 2, size.height / 2});
    // The layer's opacity is the view's alpha (faded by callers, animated with the state), so
    // the disabled look dims the track and the knob instead.
    const double dim = isEnabled() ? 1 : 0.5;
    const graphics::Color track =
        on_ ? Application::shared().accentColor() : SystemColor::controlFill().resolved(effectiveAppearance());
    layer()->setBackgroundColor(track.withAlpha(track.alpha * dim));
    knob_->setOpacity(dim);
}

void Switch::setState(bool on) {
    if (on == on_) return;
    on_ = on;
    setAccessibilityValue(on ? "1" : "0");
    applyState();
}

void Switch::animateState(bool on) {
    if (on == on_) return;
    // Nested so both layers are read on screen before the state changes.
    ViewAnimator::animateLayerChange(*layer(), "backgroundColor", [&] {
        ViewAnimator::animateLayerChange(*knob_, "position", [&] { setState(on); });
    });
}

void Switch::mouseUp(const Event& event) {
    // Releasing outside the bounds cancels the click.
    if (!isEnabled() || !bounds().contains(convertPointFrom(event.locationInWindow(), nullptr))) return;
    accessibilityPerformPress();
}

bool Switch::accessibilityPerformPress() {
    if (!isEnabled()) return false;
    // The action's handler may drop the last outside reference to the switch, so one is held until
    // this returns.
    auto keep = sharedAs<Switch>();
    AnimationContext::runAnimationGroup([&](AnimationContext& context) {
        context.setDuration(Application::shared().reduceMotion() ? 0 : 0.2);
        animateState(!on_);
    });
    // The state has already changed here, so the handler reads the new one even while the knob is
    // still moving.
    sendAction();
    return true;
}

}  // namespace vintrel::ui
