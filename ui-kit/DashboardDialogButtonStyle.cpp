/*
 * Draws and measures two button looks: a filled, rounded dialog button and a plain one that leaves
 * the drawing to its label view. The dialog style is attached through `apply`, after which the
 * button asks it for a size, a place for its label view and a picture. The style keeps just the
 * prominent flag, and everything else is read from the button on each draw, so one instance can
 * serve many buttons.
 */
#include "ui-kit/DashboardDialogButtonStyle.h"

#include <algorithm>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLine.h"
#include "ui-kit/DashboardDesignSystem.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
using graphics::Color;

// The two instances are built on the first call and then shared. That works because a style holds
// no state of the button it draws.
void DashboardDialogButtonStyle::apply(ui::Button& button, bool prominent) {
    static const auto secondary = std::make_shared<const DashboardDialogButtonStyle>(false);
    static const auto accented = std::make_shared<const DashboardDialogButtonStyle>(true);
    button.setFont(DashboardDesignSystem::Typography::buttonTitle());
    button.setStyle(prominent ? accented : secondary);
}

// A 60 × 16 label gives an 80 × 26 button, with 10 added on each side and 5 above and below.
graphics::Size DashboardDialogButtonStyle::size(const ui::Button&, graphics::Size labelSize) const {
    return {labelSize.width + 2 * horizontalInset, labelSize.height + 2 * verticalInset};
}

graphics::Rect DashboardDialogButtonStyle::labelRect(const ui::Button& button, const graphics::Rect& bounds) const {
    if (!button.labelView()) return bounds;
    const graphics::Size fitting = button.labelView()->fittingSize();
    // Capped at the bounds, so a label too large for the button starts at the edge instead of
    // spilling over both sides.
    const double width = std::min(fitting.width, bounds.width());
    const double height = std::min(fitting.height, bounds.height());
    return {bounds.midX() - width / 2, bounds.midY() - height / 2, width, height};
}

void DashboardDialogButtonStyle::draw(graphics::Painter& painter, const ui::Button& button) const {
    const graphics::Rect b = button.bounds();
    const ui::Appearance appearance = button.effectiveAppearance();
    const bool enabled = button.isEnabled();
    const bool active = isActivelyProminent(button);
    const Color tint = (button.role() == ui::ButtonRole::destructive ? Palette::red() : Palette::primaryText()).resolved(appearance);
    Color label = active ? Color::white() : tint;
    // Active implies enabled, so the dimming reaches disabled buttons of both kinds, the prominent
    // one having already lost its accent look.
    if (!active && !enabled) label = tint.withAlpha(tint.alpha * 0.38);

    // Flattened, so a pressed button fades as one picture and the fill never shows through
    // the border.
    painter.save();
    // Set before the layer begins, so the opacity is applied to the finished picture and not to
    // each shape in it.
    if (button.isHighlighted()) painter.setAlpha(pressedOpacity);
    painter.beginTransparencyLayer();
    const auto shape = graphics::Path::roundedRect(b, cornerRadius, graphics::CornerStyle::continuous);
    painter.fill(shape, active ? Palette::accent() : Palette::secondaryButton().resolved(appearance));
    if (!active) {
        const Color border = Palette::windowBorder().resolved(appearance);
        graphics::StrokeStyle line;
        line.width = 0.5;
        // Half of the 0.5 line lies on either side of its path. Insetting by 0.25 puts its outer
        // edge on the bounds, and the radius shrinks by as much to stay concentric with the fill.
        painter.stroke(graphics::Path::roundedRect(b.insetBy(0.25, 0.25), cornerRadius - 0.25, graphics::CornerStyle::continuous),
                       border.withAlpha(border.alpha * 0.5), line);
    }
    if (!button.labelView() && !button.title().empty()) {
        const graphics::TextLine line(button.title(), button.font(), label);
        const graphics::Rect inner = b.insetBy(horizontalInset, verticalInset);
        // The inner width goes negative on a button narrower than 20, hence the floor at zero.
        if (auto shown = line.truncated(std::max(0.0, inner.size.width)))
            shown->draw(painter, {b.midX() - shown->width() / 2, b.midY() - (shown->ascent() - shown->descent()) / 2});
    }
    painter.endTransparencyLayer();
    painter.restore();
}

std::shared_ptr<const DashboardPlainButtonStyle> DashboardPlainButtonStyle::shared() {
    static const auto style = std::make_shared<const DashboardPlainButtonStyle>();
    return style;
}

std::shared_ptr<ui::Button> makePlainButton(std::shared_ptr<ui::View> label, ui::Control::Action action) {
    auto button = ui::Button::create({}, std::move(action));
    button->setStyle(DashboardPlainButtonStyle::shared());
    button->setLabelView(std::move(label));
    return button;
}

}  // namespace vintrel
