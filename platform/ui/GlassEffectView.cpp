/*
 * Builds the glass look from properties of the view's own layer. The style, radius and tint
 * setters store a value and call apply(), which sets the whole look again from the stored fields,
 * so their order does not matter. The content is a plain subview that apply() does not touch.
 */
#include "platform/ui/GlassEffectView.h"

#include <algorithm>
#include <cmath>

namespace vintrel::ui {

void GlassEffectView::viewDidCreate() {
    content_ = View::create({{0, 0}, frame().size});
    content_->setAutoresizingMask(AutoresizingMask::width | AutoresizingMask::height);
    addSubview(content_);
    apply();
}

void GlassEffectView::apply() {
    auto& l = *layer();
    l.setBackdropBlur(layers::BlurFilter{"gaussianBlur", blurRadius(style_)});
    const double wash = style_ == Style::clear ? 0.08 : 0.22;
    // A tint gets twice the wash, scaled by its own alpha: an opaque tint gives 0.44 on regular
    // glass and 0.16 on clear.
    l.setBackgroundColor(tint_ ? tint_->withAlpha(tint_->alpha * wash * 2) : graphics::Color::white(1, wash));
    l.setBorderWidth(0.5);
    l.setBorderColor(graphics::Color::white(1, style_ == Style::clear ? 0.3 : 0.45));
    l.setCornerRadius(cornerRadius_);
    l.setCornerCurve(graphics::CornerStyle::continuous);
    l.setMasksToBounds(true);
}

void GlassEffectView::setStyle(Style style) {
    style_ = style;
    apply();
}

void GlassEffectView::setCornerRadius(double radius) {
    // NaN and infinity become 0, as do negative radii.
    cornerRadius_ = std::isfinite(radius) ? std::max(0.0, radius) : 0;
    apply();
}

void GlassEffectView::setTintColor(std::optional<graphics::Color> tint) {
    tint_ = tint;
    apply();
}

void GlassEffectView::setContentView(const std::shared_ptr<View>& view) {
    if (view == content_) return;
    if (content_) content_->removeFromSuperview();
    content_ = view;
    if (!view) return;
    view->setFrame(bounds());
    view->setAutoresizingMask(AutoresizingMask::width | AutoresizingMask::height);
    addSubview(view);
}

}  // namespace vintrel::ui
