#include "platform/layers/AnimationGroup.h"

#include <algorithm>

namespace vintrel::layers {

std::shared_ptr<Animation> AnimationGroup::copy() const {
    auto group = std::shared_ptr<AnimationGroup>(new AnimationGroup(*this));
    for (auto& child : group->animations_)
        if (child) child = child->copy();
    return group;
}

void AnimationGroup::applyProgress(LayerProperties& properties, double progress, double, double duration) const {
    // A curve that overshoots would push children past their ends, where they vanish.
    double groupTime = std::clamp(progress, 0.0, 1.0) * duration;
    for (const auto& child : animations_)
        if (child) child->apply(properties, groupTime, duration);
}

}  // namespace vintrel::layers
