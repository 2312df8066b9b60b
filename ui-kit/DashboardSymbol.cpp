/*
 * Shows a single tinted icon whose bitmap is made for one backing scale and kept until that scale
 * changes. Creation renders it once, and the view's window and backing hooks render it again.
 * Colour is applied at drawing time, so tint and appearance changes reuse the same bitmap.
 */
#include "ui-kit/DashboardSymbol.h"

#include <algorithm>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Symbols.h"

namespace vintrel {

namespace Icon = DashboardDesignSystem::Icon;

std::shared_ptr<DashboardSymbol> DashboardSymbol::create(std::string name, Icon::Role role,
                                                         std::optional<double> pointSize) {
    auto symbol = make<DashboardSymbol>(std::move(name), role, pointSize);
    symbol->render();
    return symbol;
}

DashboardSymbol::DashboardSymbol(std::string name, Icon::Role role, std::optional<double> pointSize)
    : View(graphics::Rect{}), name_(std::move(name)), role_(role), pointSize_(pointSize) {
    // An icon says nothing to accessibility by itself, so the control that carries it needs a
    // label of its own.
    setAccessibilityHidden(true);
}

double DashboardSymbol::effectivePointSize() const { return pointSize_.value_or(Icon::pointSize(role_)); }

void DashboardSymbol::setForeground(const ui::DynamicColor& color) {
    foreground_ = color;
    setNeedsDisplay();
}

void DashboardSymbol::render() {
    const double scale = backingScaleFactor();
    // The stored scale starts at 0, which lets the first call through. Later calls from the hooks
    // stop here unless the scale differs.
    if (scale == renderedScale_) return;
    renderedScale_ = scale;
    const double s = effectivePointSize();
    if (name_ == "square.and.pencil") image_ = Icon::editImage(s, scale);
    else if (name_ == "checkmark") image_ = Icon::doneImage(s, scale);
    else image_ = graphics::Symbols::image(name_, s, Icon::weight(role_), scale);
    setNeedsDisplay();
    setNeedsLayout(true);
}

// Worked out from the name and point size, not from the bitmap, so the layout size does not depend
// on the scale.
graphics::Size DashboardSymbol::intrinsicContentSize() const {
    const double s = effectivePointSize();
    if (isDrawnGlyph()) return {s, s};
    return graphics::Symbols::size(name_, s);
}

void DashboardSymbol::draw(graphics::Painter& painter, const graphics::Rect&) {
    if (image_.isNull()) return;
    const graphics::Rect b = bounds();
    const graphics::Size size = image_.size();
    // Shrinks but never enlarges: a 20 × 10 image in a 10 × 10 view gets a factor of 0.5 and shows
    // as 10 × 5. The tiny minimum prevents a division by zero.
    const double fit = std::min({1.0, b.size.width / std::max(size.width, 1e-9), b.size.height / std::max(size.height, 1e-9)});
    const graphics::Size shown{size.width * fit, size.height * fit};
    painter.drawTemplateImage(image_, {b.midX() - shown.width / 2, b.midY() - shown.height / 2, shown.width, shown.height},
                              foreground_.resolved(effectiveAppearance()));
}

}  // namespace vintrel
