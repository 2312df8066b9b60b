/*
 * Builds a round glass button from a glass view with a borderless button of the same size on top.
 * The factory stores the icon size and action before it calls build, because build reads the size
 * for the symbol. Layout keeps the glass circular at the current bounds.
 */
#include "expansion/BlockSettingsButton.h"

#include <algorithm>
#include <cmath>

#include "ui-kit/l10n/L10n.h"

namespace vintrel {

// An icon of 20 points gives 34; one of 12 would give 26 and is raised to 30.
double BlockSettingsButton::side(double iconSize) { return std::max(iconSize + 14, 30.0); }

std::shared_ptr<BlockSettingsButton> BlockSettingsButton::create(double iconSize, std::function<void()> action) {
    auto view = make<BlockSettingsButton>(graphics::Rect{0, 0, side(iconSize), side(iconSize)});
    view->iconSize_ = iconSize;
    view->action_ = std::move(action);
    view->build();
    return view;
}

void BlockSettingsButton::build() {
    glass_ = ui::GlassEffectView::create();
    glass_->setStyle(ui::GlassEffectView::Style::clear);
    addSubview(glass_);
    // The view owns the button and the button owns this closure, so a strong capture would keep
    // both alive for good.
    std::weak_ptr<BlockSettingsButton> weak = sharedAs<BlockSettingsButton>();
    const std::string label = L10n::tr("Block Settings");
    button_ = ui::Button::create(label, [weak](ui::Control&) {
        if (auto self = weak.lock(); self && self->action_) self->action_();
    });
    button_->setBordered(false);
    button_->setAccessibilityLabel(label);
    symbol_ = DashboardSymbol::create("gearshape", DashboardDesignSystem::Icon::Role::glassButton, iconSize_);
    symbol_->setForeground(ui::DynamicColor(graphics::Color::white()));
    button_->setLabelView(symbol_);
    addSubview(button_);
    layout();
}

std::shared_ptr<ui::View> BlockSettingsButton::hitTest(graphics::Point point) {
    const graphics::Rect f = frame();
    // The point is compared with the frame, so it is in the parent's coordinates.
    if (std::hypot(point.x - f.midX(), point.y - f.midY()) > std::min(f.width(), f.height()) / 2) return nullptr;
    return ui::View::hitTest(point);
}

void BlockSettingsButton::layout() {
    const graphics::Rect b = bounds();
    glass_->setFrame(b);
    glass_->setCornerRadius(std::min(b.width(), b.height()) / 2);
    button_->setFrame(b);
}

}  // namespace vintrel
