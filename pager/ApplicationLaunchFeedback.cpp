/*
 * Plays a scale bounce on a layer, with the animation's own key marking that one is running, and
 * leaves the launch to the completion of the transaction around it.
 */
#include "pager/ApplicationLaunchFeedback.h"

#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/Transaction.h"

namespace vintrel::ApplicationLaunchFeedback {

void animate(layers::Layer& layer, std::function<void()> onLaunch) {
    if (layer.animation(kAnimationKey)) return;
    auto bounce = layers::KeyframeAnimation::create("transform.scale");
    bounce->setValues({1.0, 0.9, 1.025, 1.0});
    bounce->setKeyTimes(std::vector<double>{0, 0.35, 0.75, 1});
    bounce->setTimingFunctions({layers::TimingFunction::easeOut(), layers::TimingFunction::easeInEaseOut(),
                                layers::TimingFunction::easeOut()});
    bounce->setDuration(kDuration);
    layers::ScopedTransaction transaction;
    // Set before the animation is added: a completion block waits only for animations added after
    // it.
    transaction.setCompletionBlock(std::move(onLaunch));
    layer.addAnimation(bounce, kAnimationKey);
}

}  // namespace vintrel::ApplicationLaunchFeedback
