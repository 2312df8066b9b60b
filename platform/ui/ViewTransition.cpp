#include "platform/ui/ViewTransition.h"

#include <cstdint>
#include <unordered_map>

#include "platform/layers/Layer.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/ViewAnimator.h"

namespace vintrel::ui {

namespace {
// Views on their way out, with the generation of their removal: an insertion in between
// forgets the entry, so the removal's completion finds it gone and leaves the view alone.
std::unordered_map<const View*, std::uint64_t>& leaving() {
    static std::unordered_map<const View*, std::uint64_t> views;
    return views;
}
std::uint64_t nextGeneration = 0;

bool animating() { return AnimationContext::isInGroup() && AnimationContext::current().animates(); }

// The transform of the transition's far end, for a view of `frame` in a superview whose
// leading edge is at `leadingX` (in the superview's bounds).
graphics::Transform3D farTransform(const ViewTransition& transition, const View& view) {
    graphics::Transform3D transform = graphics::Transform3D::identity();
    if (transition.scale) transform = graphics::Transform3D::scale(*transition.scale, *transition.scale);
    if (transition.movesFromLeadingEdge) {
        double leadingX = 0;
        if (auto parent = view.superview()) leadingX = parent->bounds().origin.x;
        const double distance = view.frame().maxX() - leadingX;
        transform = transform.translatedBy(-distance, 0);
    }
    return transform;
}

void animateLayer(layers::Layer& layer, double opacity, const graphics::Transform3D& transform) {
    ViewAnimator::animateLayerChange(layer, "opacity", [&] { layer.setOpacity(opacity); });
    ViewAnimator::animateLayerChange(layer, "transform", [&] { layer.setTransform(transform); });
}
}  // namespace

bool ViewTransition::isLeaving(const View& view) { return leaving().count(&view) != 0; }

void ViewTransition::insert(View& superview, const std::shared_ptr<View>& view, const ViewTransition& transition,
                            WindowOrderingMode place, const std::shared_ptr<View>& relativeTo) {
    if (!view) return;
    const bool wasLeaving = leaving().erase(view.get()) != 0;
    if (view->superview().get() != &superview) {
        superview.addSubview(view, place, relativeTo);
    }
    auto& layer = *view->layer();
    const double opacity = view->alphaValue();
    if (!animating()) {
        layer.removeAnimation("opacity");
        layer.removeAnimation("transform");
        layer.setOpacity(opacity);
        layer.setTransform(graphics::Transform3D::identity());
        return;
    }
    if (!wasLeaving) {
        // Start from the far end, without an animation of its own.
        layer.removeAnimation("opacity");
        layer.removeAnimation("transform");
        layer.setOpacity(transition.opacity * opacity);
        layer.setTransform(farTransform(transition, *view));
    }
    animateLayer(layer, opacity, graphics::Transform3D::identity());
}

void ViewTransition::remove(const std::shared_ptr<View>& view, const ViewTransition& transition) {
    if (!view || !view->superview()) return;
    if (!animating()) {
        leaving().erase(view.get());
        view->removeFromSuperview();
        return;
    }
    const std::uint64_t generation = ++nextGeneration;
    leaving()[view.get()] = generation;
    // A transaction of its own, so its completion waits for exactly this view's animations
    // and leaves the caller's group completion alone.
    layers::ScopedTransaction transaction;
    auto& layer = *view->layer();
    animateLayer(layer, transition.opacity * view->alphaValue(), farTransform(transition, *view));
    std::weak_ptr<View> weak = view;
    transaction.setCompletionBlock([weak, generation] {
        auto strong = weak.lock();
        if (!strong) return;
        auto it = leaving().find(strong.get());
        if (it == leaving().end() || it->second != generation) return;
        leaving().erase(it);
        strong->removeFromSuperview();
        strong->layer()->setOpacity(strong->alphaValue());
        strong->layer()->setTransform(graphics::Transform3D::identity());
    });
}

}  // namespace vintrel::ui
