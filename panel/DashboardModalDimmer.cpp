/*
 * Turns a press and release into one dismissal: the press notes whether it is a single click, and
 * the release acts on that.
 */
#include "panel/DashboardModalDimmer.h"

#include <utility>

#include "platform/ui/Event.h"

namespace vintrel {

std::shared_ptr<DashboardModalDimmer> DashboardModalDimmer::create(double opacity, std::function<void()> onDismiss) {
    auto dimmer = make<DashboardModalDimmer>(graphics::Rect{});
    dimmer->layer()->setBackgroundColor(graphics::Color::black(opacity));
    dimmer->setAccessibilityHidden(true);
    dimmer->onDismiss_ = std::move(onDismiss);
    return dimmer;
}

void DashboardModalDimmer::mouseDown(const ui::Event& event) { singleClick_ = event.clickCount() == 1; }

void DashboardModalDimmer::mouseUp(const ui::Event& event) {
    const bool inside = bounds().contains(convertPointFrom(event.locationInWindow(), nullptr));
    // The exchange runs first, so a release outside also clears the press.
    if (!std::exchange(singleClick_, false) || !inside) return;
    // onDismiss_ may drop the last outside reference to this view.
    auto keep = sharedAs<ui::View>();
    if (onDismiss_) onDismiss_();
}

}  // namespace vintrel
