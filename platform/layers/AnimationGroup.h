#pragma once
#include <memory>
#include <vector>

#include "platform/layers/Animation.h"

namespace vintrel::layers {

// Runs several animations on one layer on a shared clock. The children see the group's time
// after its timing function, so the group's curve shapes them all; a child without a duration
// takes the group's, and whatever runs past the group's end is cut off.
class AnimationGroup : public Animation {
public:
    static std::shared_ptr<AnimationGroup> create() {
        return std::shared_ptr<AnimationGroup>(new AnimationGroup());
    }
    std::shared_ptr<Animation> copy() const override;

    const std::vector<std::shared_ptr<Animation>>& animations() const { return animations_; }
    void setAnimations(std::vector<std::shared_ptr<Animation>> animations) { animations_ = std::move(animations); }

protected:
    AnimationGroup() = default;
    AnimationGroup(const AnimationGroup&) = default;

    void applyProgress(LayerProperties& properties, double progress, double localTime,
                       double duration) const override;

private:
    std::vector<std::shared_ptr<Animation>> animations_;
};

}  // namespace vintrel::layers
