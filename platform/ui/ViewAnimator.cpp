#include "platform/ui/ViewAnimator.h"

#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Layer.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/View.h"

namespace vintrel::ui {

namespace {
int depth = 0;
struct Running {
    Running() { ++depth; }
    ~Running() { --depth; }
};

// Animates `keyPath` from what was on screen to the model value, unless nothing moves.
void addAnimation(layers::Layer& layer, const char* keyPath, const AnimationContext& context,
                  const std::optional<layers::AnimationValue>& from) {
    const auto to = layer.model().value(keyPath);
    if (!from || !to || *from == *to) return;
    auto animation = layers::BasicAnimation::create(keyPath);
    animation->setFromValue(*from);
    animation->setToValue(*to);
    animation->setDuration(context.duration());
    animation->setTimingFunction(context.timingFunction().value_or(layers::TimingFunction::standard()));
    layer.addAnimation(animation, keyPath);
}
}  // namespace

bool ViewAnimator::isAnimating() { return depth > 0; }

void ViewAnimator::animateLayerChange(layers::Layer& layer, const char* keyPath, const std::function<void()>& change) {
    const auto& context = AnimationContext::current();
    const auto from = layer.presentationProperties().value(keyPath);
    {
        Running running;
        change();
    }
    if (context.animates()) addAnimation(layer, keyPath, context, from);
}

void ViewAnimator::setAlphaValue(double alpha) {
    animateLayerChange(*view_->layer(), "opacity", [&] { view_->setAlphaValue(alpha); });
}

void ViewAnimator::setFrame(const graphics::Rect& frame) {
    auto& layer = *view_->layer();
    // Both layer properties move together: read both before the change.
    const auto& context = AnimationContext::current();
    const auto presentation = layer.presentationProperties();
    {
        Running running;
        view_->setFrame(frame);
    }
    if (!context.animates()) return;
    for (const char* keyPath : {"position", "bounds"}) addAnimation(layer, keyPath, context, presentation.value(keyPath));
}

void ViewAnimator::setFrameOrigin(graphics::Point origin) { setFrame({origin, view_->frame().size}); }

}  // namespace vintrel::ui
