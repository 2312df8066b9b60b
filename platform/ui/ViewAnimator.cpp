#include "platform/ui/ViewAnimator.h"

#include <optional>
#include <vector>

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
    auto animation = context.makeAnimation(keyPath);
    animation->setFromValue(*from);
    animation->setToValue(*to);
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

namespace {
// Where a layer and the layers beneath it are on screen now.
struct Placement {
    std::shared_ptr<layers::Layer> layer;
    std::optional<layers::AnimationValue> position, bounds;
};

void recordPlacements(const std::shared_ptr<layers::Layer>& layer, std::vector<Placement>& out) {
    const auto shown = layer->presentationProperties();
    out.push_back({layer, shown.value("position"), shown.value("bounds")});
    for (const auto& sublayer : layer->sublayers()) recordPlacements(sublayer, out);
}
}  // namespace

void ViewAnimator::setFrame(const graphics::Rect& frame) {
    // A new frame moves the subviews too (autoresizing, and in a flipped view every layer
    // position counts from the bottom): what moves animates with the view, so record where
    // everything is shown before the change.
    const auto& context = AnimationContext::current();
    std::vector<Placement> before;
    if (context.animates()) recordPlacements(view_->layer(), before);
    {
        Running running;
        view_->setFrame(frame);
    }
    for (const auto& placement : before) {
        addAnimation(*placement.layer, "position", context, placement.position);
        addAnimation(*placement.layer, "bounds", context, placement.bounds);
    }
}

void ViewAnimator::setFrameOrigin(graphics::Point origin) { setFrame({origin, view_->frame().size}); }

}  // namespace vintrel::ui
