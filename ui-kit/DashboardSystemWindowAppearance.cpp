/*
 * Wraps a caller's changes in one animation group and gives that group its duration and easing
 * first.
 */
#include "ui-kit/DashboardSystemWindowAppearance.h"

#include "platform/layers/TimingFunction.h"

namespace vintrel::DashboardSystemWindowAppearance {

void applyTransition(ui::AnimationContext& context) {
    context.setDuration(transitionDuration);
    context.setTimingFunction(layers::TimingFunction::easeInEaseOut());
}

void animate(const std::function<void()>& changes, std::function<void()> completion) {
    ui::AnimationContext::runAnimationGroup(
        [&](ui::AnimationContext& context) {
            applyTransition(context);
            // An empty std::function throws when called, so a missing `changes` is skipped and the
            // group still runs.
            if (changes) changes();
        },
        std::move(completion));
}

}  // namespace vintrel::DashboardSystemWindowAppearance
