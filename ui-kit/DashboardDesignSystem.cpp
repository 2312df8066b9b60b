/*
 * Supplies the fonts, colours and symbol images shared by the dashboard's in-panel surfaces. Fonts
 * and colours are built anew at each call from system values or fixed numbers. A symbol request
 * goes through nativeImage, which takes size and weight from the role and either draws one of two
 * glyphs on a bitmap or asks the symbol set.
 */
#include "ui-kit/DashboardDesignSystem.h"

#include <cmath>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Symbols.h"

namespace vintrel::DashboardDesignSystem {

using graphics::Color;
using graphics::Font;
using graphics::FontWeight;
using ui::DynamicColor;

namespace Typography {
Font windowTitle() { return Font::system(21, FontWeight::semibold()); }
Font sectionTitle() { return Font::system(15, FontWeight::semibold()); }
Font sectionText() { return Font::system(14); }
Font sectionSmallText() { return Font::system(11); }
Font buttonTitle() { return Font::system(13, FontWeight::medium()); }
}  // namespace Typography

namespace Palette {
DynamicColor window() { return ui::SystemColor::windowBackground(); }
DynamicColor footer() { return ui::SystemColor::windowBackground(); }
DynamicColor section() { return ui::SystemColor::underPageBackground(); }
DynamicColor primaryText() { return ui::SystemColor::label(); }
DynamicColor secondaryText() { return ui::SystemColor::secondaryLabel(); }
DynamicColor secondaryButton() { return {Color::white(0.89), Color::white(0.28)}; }
DynamicColor windowBorder() { return ui::SystemColor::separator().multipliedAlpha(0.6); }
DynamicColor itemDivider() { return ui::SystemColor::separator().multipliedAlpha(0.4); }
DynamicColor windowShadow() { return Color::black(0.38); }
DynamicColor red() { return ui::SystemColor::red(); }
DynamicColor orange() { return ui::SystemColor::orange(); }
Color accent() { return ui::SystemColor::accent(); }
}  // namespace Palette

namespace Icon {

double pointSize(Role role) {
    switch (role) {
    case Role::glassButton: return 16;
    case Role::largeTab: return 22;
    case Role::systemButton: return 13;
    case Role::contextMenu: return 14;
    }
    // Reached just for a value outside the enumerators. A new role needs its own case both here
    // and in weight, or it silently gets the fallback.
    return 13;
}

FontWeight weight(Role role) {
    switch (role) {
    case Role::glassButton: return FontWeight::semibold();
    case Role::largeTab: return FontWeight::regular();
    case Role::systemButton: return FontWeight::medium();
    case Role::contextMenu: return FontWeight::regular();
    }
    return FontWeight::regular();
}

namespace {

// The glyphs are written on a 24 × 24 grid, origin top left, y down; the painter is
// bottom-up, so the grid is turned over once here and every coordinate stays as written.
graphics::Image drawGlyph(double pointSize, double scale, double lineWidth,
                          const std::function<void(graphics::Painter&, const graphics::StrokeStyle&)>& strokes) {
    // Written as negated comparisons so that NaN is refused along with zero and negative values;
    // the last test catches a product that overflows.
    if (!(pointSize > 0) || !(scale > 0) || !std::isfinite(pointSize * scale)) return {};
    auto context = graphics::BitmapContext::forSize({pointSize, pointSize}, scale);
    if (!context || !context->isValid()) return {};
    auto& painter = context->painter();
    painter.save();
    // Moves the origin to the top edge before the flip, so the order matters. At 12 points the
    // scale is 0.5, and grid point (6, 6) lands at x = 3, y = 12 - 3 = 9 from the bottom.
    painter.translate(0, pointSize);
    painter.scale(pointSize / 24, -pointSize / 24);
    // The line width is in grid units too: 1.8 drawn at 16 points comes out 1.2 points wide, so
    // strokes keep their proportion at every size.
    strokes(painter, graphics::StrokeStyle::rounded(lineWidth));
    painter.restore();
    return context->takeImage();
}

}  // namespace

graphics::Image editImage(double pointSize, double scale) {
    return drawGlyph(pointSize, scale, 1.8, [](graphics::Painter& p, const graphics::StrokeStyle& style) {
        graphics::Path box;
        // Runs from the top edge leftwards round three rounded corners and stops on the right side
        // at y = 12.3. The path is left open, which frees the top right corner for the pencil.
        box.moveTo({11.5, 4.3});
        box.lineTo({6.5, 4.3});
        box.quadCurveTo({3.5, 4.3}, {3.5, 7.3});
        box.lineTo({3.5, 17.3});
        box.quadCurveTo({3.5, 20.3}, {6.5, 20.3});
        box.lineTo({16.5, 20.3});
        box.quadCurveTo({19.5, 20.3}, {19.5, 17.3});
        box.lineTo({19.5, 12.3});
        p.stroke(box, Color::black(), style);
        graphics::Path pencil;
        // Starts at the tip, at the lower left; the curve rounds the far end and closing the path
        // returns to the tip.
        pencil.moveTo({8.7, 15.1});
        pencil.lineTo({9.6, 11.7});
        pencil.lineTo({16.8, 4.5});
        pencil.quadCurveTo({20.55, 3.25}, {19.3, 7.0});
        pencil.lineTo({12.1, 14.2});
        pencil.closeSubpath();
        p.stroke(pencil, Color::black(), style);
    });
}

graphics::Image doneImage(double pointSize, double scale) {
    return drawGlyph(pointSize, scale, 2.5, [](graphics::Painter& p, const graphics::StrokeStyle& style) {
        graphics::Path check;
        check.moveTo({3.5, 12});
        // The lowest point of the tick, since y grows downwards in the grid.
        check.lineTo({9.5, 18});
        check.lineTo({20.5, 7});
        p.stroke(check, Color::black(), style);
    });
}

std::optional<graphics::Image> nativeImage(std::string_view name, Role role, double scale) {
    graphics::Image image;
    // The drawn glyphs take just the size from the role; their stroke widths are fixed, so the
    // role's weight has no effect on them.
    if (name == "square.and.pencil") image = editImage(pointSize(role), scale);
    else if (name == "checkmark") image = doneImage(pointSize(role), scale);
    else image = graphics::Symbols::image(name, pointSize(role), weight(role), scale);
    // Covers an unknown name as well as a glyph that could not be drawn, for example at a scale of
    // 0.
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace Icon

}  // namespace vintrel::DashboardDesignSystem
