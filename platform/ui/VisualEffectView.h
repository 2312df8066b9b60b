#pragma once
#include <memory>

#include "platform/ui/View.h"

namespace vintrel::ui {

// A blurred backdrop with a material tint, blended within the window. Its backdrop layer
// carries a Gaussian blur named "gaussianBlur", so its radius can be set by key path
// ("filters.gaussianBlur.inputRadius") as well as through setBlurRadius; `darkness` lays a
// black wash of that alpha over the blur.
class VisualEffectView : public View {
public:
    // Raw values as settings store them.
    enum class Material { menu = 5, popover = 6, sidebar = 7, hudWindow = 13, fullScreenUI = 15, underWindowBackground = 21 };
    enum class BlendingMode { behindWindow, withinWindow };
    enum class State { followsWindowActiveState, active, inactive };

    static std::shared_ptr<VisualEffectView> create(const graphics::Rect& frame = {}) { return make<VisualEffectView>(frame); }

    Material material() const { return material_; }
    void setMaterial(Material material);
    // Only blending within the window can be drawn by us; behind-window blending is kept as a
    // setting and drawn the same way.
    BlendingMode blendingMode() const { return blending_; }
    void setBlendingMode(BlendingMode mode) { blending_ = mode; }
    // Kept as set: our materials look the same whatever the window's state.
    State state() const { return state_; }
    void setState(State state) { state_ = state; }
    double blurRadius() const;
    void setBlurRadius(double radius);
    double darkness() const { return darkness_; }
    void setDarkness(double darkness);
    const std::shared_ptr<layers::Layer>& backdropLayer() const { return backdrop_; }

    void layout() override;

protected:
    explicit VisualEffectView(const graphics::Rect& frame);
    friend class View;
    void frameDidChange() override { layout(); }

private:
    void applyMaterial();
    Material material_ = Material::underWindowBackground;
    BlendingMode blending_ = BlendingMode::withinWindow;
    State state_ = State::followsWindowActiveState;
    double darkness_ = 0;
    std::shared_ptr<layers::Layer> backdrop_;
    std::shared_ptr<layers::Layer> wash_;
};

}  // namespace vintrel::ui
