/*
 * Stacks a glass view, a borderless button and, inside the button's label, the current symbol. The
 * inputs are stored before build runs, because build and makeSymbol read everything from them.
 * Later changes go through update, which swaps the symbol with a transition or requests layout
 * when the height changes. A click must pass the circle check in hitTest before it can reach the
 * button and its action.
 */
#include "panel/DashboardToolbarButton.h"

#include <cmath>

#include "panel/PanelContainerView.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/ViewTransition.h"

namespace vintrel {

// At an icon size of 14, the two enlarged symbols get 14 * 1.125 = 15.75 and the others stay at
// 14.
double DashboardToolbarButton::symbolPointSize(const std::string& systemImage, double iconSize) {
    return systemImage == "square.and.pencil" || systemImage == "checkmark" ? iconSize * 1.125 : iconSize;
}

std::shared_ptr<DashboardToolbarButton> DashboardToolbarButton::create(const Inputs& inputs) {
    auto view = make<DashboardToolbarButton>(graphics::Rect{});
    view->inputs_ = inputs;
    view->build();
    return view;
}

std::shared_ptr<DashboardSymbol> DashboardToolbarButton::makeSymbol() const {
    auto symbol = DashboardSymbol::create(inputs_.systemImage, DashboardDesignSystem::Icon::Role::glassButton,
                                          symbolPointSize(inputs_.systemImage, inputs_.iconSize));
    symbol->setForeground(ui::DynamicColor(graphics::Color::white(0.9)));
    return symbol;
}

void DashboardToolbarButton::build() {
    glass_ = ui::GlassEffectView::create();
    glass_->setStyle(ui::GlassEffectView::Style::clear);
    addSubview(glass_);
    std::weak_ptr<DashboardToolbarButton> weak = sharedAs<DashboardToolbarButton>();
    // The view owns the button and the button owns this handler, so a strong pointer would form a
    // cycle. Reading inputs_ at click time lets update replace the action without touching the
    // handler.
    button_ = ui::Button::create(inputs_.accessibilityLabel, [weak](ui::Control&) {
        if (auto self = weak.lock(); self && self->inputs_.action) self->inputs_.action();
    });
    button_->setBordered(false);
    label_ = PanelContainerView::create();
    symbol_ = makeSymbol();
    label_->addSubview(symbol_);
    button_->setLabelView(label_);
    button_->setAccessibilityLabel(inputs_.accessibilityLabel);
    addSubview(button_);
}

void DashboardToolbarButton::update(const Inputs& inputs) {
    // Both comparisons need the old inputs, so they come before inputs_ is overwritten.
    const bool newSymbol = inputs.systemImage != inputs_.systemImage ||
                           symbolPointSize(inputs.systemImage, inputs.iconSize) != symbol_->effectivePointSize();
    const bool resized = inputs.height != inputs_.height;
    inputs_ = inputs;
    button_->setTitle(inputs_.accessibilityLabel);
    button_->setAccessibilityLabel(inputs_.accessibilityLabel);
    if (newSymbol) {
        // The symbol is identified by its name: the old one leaves, the new one enters.
        ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
            context.setDuration(0.22);
            context.setTimingFunction(layers::TimingFunction::easeInEaseOut());
            auto old = symbol_;
            symbol_ = makeSymbol();
            // A symbol change alone requests no layout here, so the new symbol takes over the old
            // one's frame.
            symbol_->setFrame(old->frame());
            ui::ViewTransition::remove(old, ui::ViewTransition::scaleAndFade(0.65));
            ui::ViewTransition::insert(*label_, symbol_, ui::ViewTransition::scaleAndFade(0.65));
        });
    }
    if (resized) setNeedsLayout();
}

std::shared_ptr<ui::View> DashboardToolbarButton::hitTest(graphics::Point point) {
    const graphics::Rect f = frame();
    const double r = std::min(f.size.width, f.size.height) / 2;
    // The point is in the superview's coordinates, like frame(). In a 37 by 37 frame the radius is
    // 18.5, so a corner, about 26.2 from the centre, is refused.
    if (std::hypot(point.x - f.midX(), point.y - f.midY()) > r) return nullptr;
    return ui::View::hitTest(point);
}

void DashboardToolbarButton::layout() {
    const graphics::Rect b = bounds();
    glass_->setFrame(b);
    glass_->setCornerRadius(b.size.height / 2);
    button_->setFrame(b);
    label_->setFrame(b);
    for (const auto& child : label_->subviews()) child->setFrame({0, 0, b.size.width, b.size.height});
}

}  // namespace vintrel
