/*
 * Adds entrance animations to the layers of grid items. animate() builds a group from a fade and,
 * unless motion is reduced, a growing transform, and places it on a shared timeline by adding the
 * cell's delay to the common start time. animateInstalledReveal() builds a similar group for a
 * single layer without that timeline. Both animate towards the layer's current values and leave
 * those untouched, so nothing has to be reset afterwards.
 */
#include "pager/DashboardInitialGridAnimation.h"

#include <algorithm>

#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"

namespace vintrel::DashboardInitialGridAnimation {

namespace {
constexpr double kStartScale = 0.94;
constexpr double kInstalledStartScale = 0.72;
constexpr double kInstalledDuration = 0.42;
}  // namespace

layers::TimingFunction revealTiming() { return {0.18, 0.8, 0.2, 1.0}; }

double delay(const GridPoint& origin) {
    // Column 3, row 2 waits 0.042 + 0.07 = 0.112 s; column 8, row 5 would reach 0.287 s and is cut
    // to 0.2 s.
    return std::min(static_cast<double>(origin.column) * 0.014 + static_cast<double>(origin.row) * 0.035, kMaximumDelay);
}

void animate(layers::Layer& layer, const GridPoint& origin, double startTime, bool reduceMotion) {
    auto opacity = layers::BasicAnimation::create("opacity");
    opacity->setFromValue(layers::AnimationValue(0.0));
    opacity->setToValue(layers::AnimationValue(layer.opacity()));
    std::vector<std::shared_ptr<layers::Animation>> parts{opacity};
    auto group = layers::AnimationGroup::create();
    double wait = 0;
    if (!reduceMotion) {
        // Shrinks about the centre whatever the anchor point.
        const graphics::Rect b = layer.bounds();
        const graphics::Point anchor = layer.anchorPoint();
        // Scaling works about the anchor point, so a shift makes up the difference. For a width of
        // 100 and anchor x of 0 it is 100 * 0.5 * 0.06 = 3, which puts the 94 wide image at 3 to
        // 97; a centred anchor needs no shift.
        const double shrink = 1 - kStartScale;
        const graphics::Transform3D from =
            graphics::Transform3D::scale(kStartScale, kStartScale, 1)
                .concatenating(graphics::Transform3D::translation(b.width() * (0.5 - anchor.x) * shrink,
                                                                  b.height() * (0.5 - anchor.y) * shrink))
                .concatenating(layer.transform());
        auto transform = layers::BasicAnimation::create("transform");
        transform->setFromValue(layers::AnimationValue(from));
        transform->setToValue(layers::AnimationValue(layer.transform()));
        parts.push_back(transform);
        wait = delay(origin);
        group->setDuration(kDuration);
    } else {
        group->setDuration(kReducedDuration);
    }
    group->setAnimations(std::move(parts));
    // The start time is not expressed in the layer's own time, so it is converted after the delay
    // is added.
    group->setBeginTime(layer.convertTimeFrom(startTime + wait, nullptr));
    group->setTimingFunction(revealTiming());
    // Holds the starting values during the wait. Without it a delayed item would show fully, then
    // vanish when its turn came.
    group->setFillMode(layers::FillMode::backwards);
    group->setRemovedOnCompletion(true);
    layer.addAnimation(group, kAnimationKey);
}

void animateInstalledReveal(layers::Layer& layer) {
    auto opacity = layers::BasicAnimation::create("opacity");
    opacity->setFromValue(layers::AnimationValue(0.0));
    opacity->setToValue(layers::AnimationValue(layer.opacity()));
    auto scale = layers::BasicAnimation::create("transform.scale");
    scale->setFromValue(layers::AnimationValue(kInstalledStartScale));
    scale->setToValue(layers::AnimationValue(1.0));
    auto group = layers::AnimationGroup::create();
    group->setAnimations({opacity, scale});
    group->setDuration(kInstalledDuration);
    group->setTimingFunction(revealTiming());
    group->setFillMode(layers::FillMode::backwards);
    layer.addAnimation(group, kInstalledRevealKey);
}

}  // namespace vintrel::DashboardInitialGridAnimation
