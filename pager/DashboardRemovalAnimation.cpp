/*
 * Runs the removal of layers as an animation first and a decision afterwards. animate() reduces
 * the candidates to independent targets, hides them behind a fade and shrink, and lets the
 * transaction's completion call the owner. A shared Run, stored in every target's animation group,
 * lets follow() find the removal from any of those layers and queue further callbacks. The
 * animation's presence under its key is the sole mark that a layer is being removed.
 */
#include "pager/DashboardRemovalAnimation.h"

#include <algorithm>

#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Transaction.h"

namespace vintrel::DashboardRemovalAnimation {

bool isBeingRemoved(const layers::Layer& layer) { return layer.animation(kAnimationKey) != nullptr; }

namespace {

constexpr const char* kRunKey = "dashboardRemovalRun";

// One running removal, shared by the animations of its layers.
struct Run {
    std::string request;
    std::vector<std::function<bool()>> followers;
};

bool hasListedAncestor(const layers::Layer& layer, const std::vector<std::shared_ptr<layers::Layer>>& listed) {
    for (auto parent = layer.superlayer(); parent; parent = parent->superlayer())
        if (std::find(listed.begin(), listed.end(), parent) != listed.end()) return true;
    return false;
}

// Scales to 65 % towards the centre of the bounds, whatever the anchor point.
graphics::Transform3D shrink(const layers::Layer& layer) {
    // For a width of 100 and anchor x of 0 the shift is 100 * 0.5 * 0.35 = 17.5, so the 65 wide
    // result spans 17.5 to 82.5.
    const graphics::Rect b = layer.bounds();
    const graphics::Point anchor = layer.anchorPoint();
    return graphics::Transform3D::scale(0.65, 0.65, 1)
        .concatenating(graphics::Transform3D::translation(b.width() * (0.5 - anchor.x) * 0.35,
                                                          b.height() * (0.5 - anchor.y) * 0.35, 0));
}

}  // namespace

bool follow(const layers::Layer& layer, const std::string& request, std::function<bool()> onRemove) {
    const auto animation = layer.animation(kAnimationKey);
    if (!animation) return false;
    const std::any* value = animation->value(kRunKey);
    const auto* run = value ? std::any_cast<std::shared_ptr<Run>>(value) : nullptr;
    if (!run || !*run) return true;
    // An empty request never counts as a repeat. The comparison is with the running request only,
    // so two equal followers are both queued.
    if (!request.empty() && (*run)->request == request) return true;  // the running removal does it
    (*run)->followers.push_back(std::move(onRemove));
    return true;
}

void animate(std::vector<std::shared_ptr<layers::Layer>> candidates, std::function<bool()> onRemove,
             std::string request) {
    std::vector<std::shared_ptr<layers::Layer>> unique;
    for (const auto& layer : candidates)
        if (layer && std::find(unique.begin(), unique.end(), layer) == unique.end()) unique.push_back(layer);
    std::vector<std::shared_ptr<layers::Layer>> targets;
    // A sublayer already fades and shrinks with its ancestor; animating both would compound the
    // scale to 0.65 * 0.65, about 0.42.
    for (const auto& layer : unique)
        if (!hasListedAncestor(*layer, unique)) targets.push_back(layer);
    if (targets.empty()) return;
    // One busy target stops the whole call. Its opacity is already 0, so a second run would record
    // 0 as the value to restore.
    if (std::any_of(targets.begin(), targets.end(), [](const auto& layer) { return isBeingRemoved(*layer); })) return;

    std::vector<double> opacities;
    // Must be read before the loop below sets the opacity to 0; entries match targets by index.
    for (const auto& layer : targets) opacities.push_back(layer->opacity());

    auto run = std::make_shared<Run>();
    run->request = std::move(request);
    layers::ScopedTransaction transaction(true);
    transaction.setCompletionBlock([targets, opacities, run, onRemove = std::move(onRemove)] {
        // An empty onRemove counts as a refusal, so the layers come back.
        const bool accepted = onRemove && onRemove();
        // Taken after onRemove, so requests that joined until then are included, and moved out so
        // that a follower calling follow() cannot alter the list being walked.
        const auto followers = std::move(run->followers);
        run->followers.clear();
        for (const auto& follower : followers)
            if (follower) follower();
        if (accepted) return;
        layers::ScopedTransaction restore(true);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            // The finished animation stays attached and would keep covering the restored opacity.
            // Removing it also makes the layer eligible for a new removal.
            targets[i]->removeAnimation(kAnimationKey);
            targets[i]->setOpacity(opacities[i]);
        }
    });
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const auto& layer = targets[i];
        // Starts from the transform on screen, so a layer caught in mid-animation does not jump.
        const graphics::Transform3D shown = layer->presentationProperties().transform;
        auto fade = layers::BasicAnimation::create("opacity");
        fade->setFromValue(layers::AnimationValue(opacities[i]));
        fade->setToValue(layers::AnimationValue(0.0));
        auto scale = layers::BasicAnimation::create("transform");
        scale->setFromValue(layers::AnimationValue(shown));
        scale->setToValue(layers::AnimationValue(shrink(*layer).concatenating(shown)));
        auto group = layers::AnimationGroup::create();
        group->setAnimations({fade, scale});
        group->setDuration(kDuration);
        group->setTimingFunction(layers::TimingFunction::easeInEaseOut());
        group->setFillMode(layers::FillMode::forwards);
        // Together with the forwards fill this keeps the final look, and the key that
        // isBeingRemoved() tests, after the animation ends.
        group->setRemovedOnCompletion(false);
        group->setValue(kRunKey, run);
        layer->setOpacity(0);
        layer->addAnimation(group, kAnimationKey);
    }
}

}  // namespace vintrel::DashboardRemovalAnimation
