/*
 * Draws and drives two kinds of button: the selectable layout tile and the flat footer button. The
 * tile splits its look in two: fill and border are layer properties set by updateAppearance(),
 * while the texts are painted in draw(). A press by mouse, Return or accessibility ends in the
 * same onSelect_ callback, and the tile waits for its owner to set the new selection. The footer
 * style keeps no state but its prominence and works out colours from the button each time it
 * draws.
 */
#include "settings/DashboardSettingsBlockButtons.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLine.h"
#include "platform/graphics/WrappedText.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyCodes.h"

namespace vintrel {

using graphics::Color;
using graphics::Rect;

namespace {
graphics::Font defaultOptionFont() { return graphics::Font::system(12, graphics::FontWeight::medium()); }
}  // namespace

DashboardLayoutOptionButton::DashboardLayoutOptionButton(std::string caption, std::optional<std::string> detail)
    : ui::Control(Rect{}), caption_(std::move(caption)), detail_(std::move(detail)) {
    // The corner radius set here is also the one focusRingShape() reads, so the ring follows the
    // tile when it changes.
    layer()->setCornerRadius(8);
    layer()->setBorderWidth(1);
    layer()->setMasksToBounds(true);
    setAccessibilityLabel(caption_);
    if (detail_) setAccessibilityHelp(*detail_);
    setAccessibilityRole("radioButton");
    // Last, because it sets the border width and colours for the unselected state; without it a
    // new tile would have no fill until its owner first updates it.
    updateAppearance();
}

// Touches the layer and the accessibility value only. A changed title font or detail is painted by
// draw(), so it needs setNeedsDisplay() from the owner as well.
void DashboardLayoutOptionButton::updateAppearance() {
    layer()->setBackgroundColor(Color::white(1, selected_ ? 0.18 : 0.04));
    layer()->setBorderColor(Color::white(1, selected_ ? 0.9 : 0.28));
    layer()->setBorderWidth(selected_ ? 1.5 : 1.0);
    setAccessibilityValue(selected_ ? "1" : "0");
}

std::shared_ptr<ui::View> DashboardLayoutOptionButton::hitTest(graphics::Point point) {
    // The point is compared with the frame, not the bounds, so it is expected in the superview's
    // coordinates.
    if (isHidden() || !frame().contains(point)) return nullptr;
    return sharedAs<ui::View>();
}

void DashboardLayoutOptionButton::mouseDown(const ui::Event&) {
    if (onSelect_) onSelect_();
}

void DashboardLayoutOptionButton::keyDown(const ui::Event& event) {
    if (isPlainKey(event, ui::KeyCode::returnKey) || isPlainKey(event, ui::KeyCode::keypadEnter)) {
        accessibilityPerformPress();
        return;
    }
    // Keys other than Return and Enter must reach the base class, or its own key handling would be
    // lost for this tile.
    ui::Control::keyDown(event);
}

std::optional<ui::View::FocusRingShape> DashboardLayoutOptionButton::focusRingShape() const {
    return FocusRingShape{bounds(), layer()->cornerRadius()};
}

bool DashboardLayoutOptionButton::accessibilityPerformPress() {
    if (onSelect_) onSelect_();
    // Reported as handled even when no callback is set.
    return true;
}

void DashboardLayoutOptionButton::draw(graphics::Painter& painter, const Rect&) {
    const double w = bounds().width(), h = bounds().height();
    const graphics::Font titleFont = font_.value_or(defaultOptionFont());
    if (showsDetail_ && detail_) {
        // 14 points stay free on each side, so a tile 200 wide wraps both texts at 172. The floor
        // of 1 keeps the wrapping width positive in a tile narrower than the margins.
        const double tw = std::max(w - 28, 1.0);
        const graphics::WrappedText title(caption_, titleFont, Color::white());
        // The detail scales with a title font that was set: 20 points give 16.6, while 12 would
        // give 9.96 and is raised to 10.
        const graphics::Font detailFont = graphics::Font::system(font_ ? std::max(0.83 * font_->pointSize, 10.0) : 10);
        const graphics::WrappedText detail(*detail_, detailFont, Color::white(1, 0.68));
        const double th = std::ceil(title.size(tw).height);
        const double dh = std::ceil(detail.size(tw).height);
        // Title, a gap of 6 and detail are centred as one block. With heights 15 and 12 in a tile
        // 60 high, the block is 33 and starts at 13.5; in a tile 40 high, 3.5 is raised to 9, so
        // long texts run off the bottom rather than the top.
        const double y = std::max((h - (th + 6 + dh)) / 2, 9.0);
        title.draw(painter, {14, y, tw, th});
        detail.draw(painter, {14, y + th + 6, tw, dh});
        return;
    }
    const graphics::TextLine line(caption_, titleFont, Color::white());
    const double lineHeight = line.ascent() + line.descent();
    // Centred by hand, with at least 8 points on the left: a title wider than the tile keeps its
    // beginning visible and loses its end.
    line.draw(painter, Rect{std::max((w - line.width()) / 2, 8.0), (h - lineHeight) / 2, line.width(), lineHeight},
              graphics::TextAlignment::left);
}

std::shared_ptr<ui::Button> DashboardFooterButtonStyle::makeButton(bool prominent, std::string title) {
    auto button = ui::Button::create({});
    button->setStyle(std::make_shared<DashboardFooterButtonStyle>(prominent));
    button->setTitle(std::move(title));
    return button;
}

Color DashboardFooterButtonStyle::fillColor(const ui::Button& button) const {
    // Checked before prominence, so a disabled primary button drops the accent colour and looks
    // like a disabled plain one, apart from its title.
    if (!button.isEnabled()) return Color::white(0.48);
    if (prominent_) {
        const Color accent = ui::Application::shared().accentColor();
        return accent.withAlpha(button.isHighlighted() ? 0.75 : 1.0);
    }
    return Color::white(button.isHighlighted() ? 0.9 : 0.78);
}

Color DashboardFooterButtonStyle::titleColor(const ui::Button& button) const {
    const bool enabled = button.isEnabled();
    if (prominent_) return Color::white(1, enabled ? 1.0 : 0.45);
    return Color::white(enabled ? 0.1 : 0.28);
}

graphics::Size DashboardFooterButtonStyle::size(const ui::Button& button, graphics::Size) const {
    // The label size passed in is ignored: the width is the title's plus 12 on each side, so a
    // title 60 wide gives 84 by 28.
    return {button.titleWidth() + 24, 28};
}

void DashboardFooterButtonStyle::draw(graphics::Painter& painter, const ui::Button& button) const {
    const Rect b = button.bounds();
    painter.fill(graphics::Path::roundedRect(b, cornerRadius), fillColor(button));
    if (button.title().empty()) return;
    const graphics::TextLine line(button.title(), button.font(), titleColor(button));
    // Centred in whichever orientation the painter has: the baseline sits half the text's
    // height from the middle.
    line.draw(painter, {b.midX() - line.width() / 2, b.midY() - (line.ascent() - line.descent()) / 2});
}

}  // namespace vintrel
