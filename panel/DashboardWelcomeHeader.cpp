/*
 * Measures and paints a greeting made of an icon with one line of text below it. Both
 * intrinsicContentSize and draw build the line through title() and use the same icon size and
 * spacing, so the reported size matches what is painted. Drawing starts at the top edge and is
 * centred horizontally.
 */
#include "panel/DashboardWelcomeHeader.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/foundation/Data.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextLine.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

std::string_view embeddedApplicationIcon();

namespace {
graphics::TextLine title() {
    return graphics::TextLine(L10n::tr("Welcome to Vintrel"),
                              graphics::Font::system(DashboardWelcomeHeader::titleSize, graphics::FontWeight::semibold()),
                              graphics::Color::white(), DashboardWelcomeHeader::titleTracking);
}
}  // namespace

DashboardWelcomeHeader::DashboardWelcomeHeader(const graphics::Rect& frame) : ui::View(frame) {
    setFlipped(true);
    setAccessibilityIdentifier("dashboard-welcome-header");
    setAccessibilityLabel(L10n::tr("Welcome to Vintrel"));
}

const graphics::Image& DashboardWelcomeHeader::applicationIcon() {
    // Decoded on the first call and kept for the life of the process; a null result is kept too,
    // so a failed decode is not retried.
    static const graphics::Image icon = [] {
        const std::string_view bytes = embeddedApplicationIcon();
        return graphics::decodeImage(foundation::Data::fromString(bytes));
    }();
    return icon;
}

graphics::Size DashboardWelcomeHeader::intrinsicContentSize() const {
    const graphics::TextLine line = title();
    return {std::max(iconSize, std::ceil(line.width())), iconSize + spacing + std::ceil(line.ascent() + line.descent())};
}

void DashboardWelcomeHeader::draw(graphics::Painter& painter, const graphics::Rect&) {
    const graphics::Rect b = bounds();
    // Flipped: y grows downward, so the shadows fall below.
    painter.save();
    painter.setShadow({graphics::Color::black(0.18), {0, 6}, 16});
    // Without an icon its space stays empty and the title keeps its place.
    if (const auto& icon = applicationIcon(); !icon.isNull())
        painter.drawImage(icon, {b.midX() - iconSize / 2, 0, iconSize, iconSize});
    painter.restore();
    const graphics::TextLine line = title();
    painter.save();
    painter.setShadow({graphics::Color::black(0.12), {0, 2}, 8});
    // The text is placed by its baseline, so the ascent is added to put its top at 78.
    line.draw(painter, {b.midX() - line.width() / 2, iconSize + spacing + line.ascent()});
    painter.restore();
}

}  // namespace vintrel
