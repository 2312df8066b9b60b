/*
 * Two stacked sublayers make up the effect: a blurring backdrop tinted by the material, and above
 * it a black wash whose opacity is the darkness. Material and darkness are stored and then pushed
 * to both layers together, while the blur radius lives only in the backdrop's filter.
 */
#include "platform/ui/VisualEffectView.h"

#include <algorithm>
#include <cmath>

namespace vintrel::ui {

VisualEffectView::VisualEffectView(const graphics::Rect& frame)
    : View(frame), backdrop_(layers::Layer::create()), wash_(layers::Layer::create()) {
    backdrop_->setName("backdrop");
    // The filter's name is part of the key path that setBlurRadius writes to, so the two must
    // change together.
    backdrop_->setBackdropBlur(layers::BlurFilter{"gaussianBlur", 20});
    layer()->addSublayer(backdrop_);
    layer()->addSublayer(wash_);
    layer()->setMasksToBounds(true);
    applyMaterial();
    layout();
}

void VisualEffectView::layout() {
    const graphics::Rect whole{{0, 0}, layer()->bounds().size};
    backdrop_->setFrame(whole);
    wash_->setFrame(whole);
}

void VisualEffectView::applyMaterial() {
    // This tint stays for a material without a case below.
    graphics::Color tint = graphics::Color::white(1, 0.25);
    switch (material_) {
    case Material::hudWindow: tint = graphics::Color::black(0.35); break;
    case Material::fullScreenUI: tint = graphics::Color::white(0.9, 0.3); break;
    case Material::sidebar:
    case Material::menu:
    case Material::popover: tint = graphics::Color::white(0.97, 0.6); break;
    case Material::underWindowBackground: tint = graphics::Color::white(0.85, 0.25); break;
    }
    backdrop_->setBackgroundColor(tint);
    wash_->setBackgroundColor(graphics::Color::black(darkness_));
}

void VisualEffectView::setMaterial(Material material) {
    material_ = material;
    applyMaterial();
}

double VisualEffectView::blurRadius() const {
    return backdrop_->backdropBlur() ? backdrop_->backdropBlur()->inputRadius : 0;
}

void VisualEffectView::setBlurRadius(double radius) {
    // Negative radii become 0, and so does NaN, because std::max keeps its first argument when the
    // comparison is false.
    backdrop_->setValue(std::max(0.0, radius), "filters.gaussianBlur.inputRadius");
}

void VisualEffectView::setDarkness(double darkness) {
    // std::clamp would let NaN through, so non-finite values leave the old darkness in place; a
    // finite 1.5 is stored as 1.
    if (!std::isfinite(darkness)) return;
    darkness_ = std::clamp(darkness, 0.0, 1.0);
    applyMaterial();
}

}  // namespace vintrel::ui
