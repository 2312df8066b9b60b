#pragma once
#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"

namespace vintrel::layers {
class Layer;
}

namespace vintrel::ui {

class View;

// The animating face of a view: sets the model value at once, as the plain setter does, and
// animates the layer from what is on screen now to it, with the current animation context.
class ViewAnimator {
public:
    explicit ViewAnimator(std::shared_ptr<View> view) : view_(std::move(view)) {}
    void setAlphaValue(double alpha);
    void setFrame(const graphics::Rect& frame);
    void setFrameOrigin(graphics::Point origin);

    // Animates `keyPath` of `layer` from its presentation value (read before the change) to
    // its model value (after it), with the current context; for controls' own layers too.
    static void animateLayerChange(layers::Layer& layer, const char* keyPath, const std::function<void()>& change);

    // True while an animator is changing a view (its setters must not animate a second time).
    static bool isAnimating();

private:
    std::shared_ptr<View> view_;
};

}  // namespace vintrel::ui
