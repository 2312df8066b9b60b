/*
 * Paints a live calendar page or clock face over an icon that is already drawn. kind() picks the
 * face from the bundle identifier, Palette::capture() samples the icon's colours, and
 * drawCalendar() or drawClock() paints with them. Capture has to come before drawing, because the
 * face covers the very points that are sampled. Both faces first replace the icon's middle through
 * paintFace() and then add text, ticks or hands on top.
 */
#include "catalog/DynamicSystemApplicationIcon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "catalog/ApplicationIconRaster.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLine.h"

namespace vintrel::DynamicSystemApplicationIcon {

namespace {

using graphics::Color;
using graphics::Point;
using graphics::Rect;

constexpr double kPi = std::numbers::pi;

double unit(const Rect& square) { return square.width() / ApplicationIconRaster::kIconUnits; }

// Sine goes to x and cosine to y, so angle 0 points up and angles grow clockwise: π/2 lands to the
// right of the centre. A negative radius lands on the opposite side.
Point along(Point centre, double radius, double theta) {
    return {centre.x + radius * std::sin(theta), centre.y + radius * std::cos(theta)};
}

void strokeLine(graphics::Painter& painter, Point from, Point to, double width, const Color& color) {
    graphics::Path path;
    path.moveTo(from);
    path.lineTo(to);
    graphics::StrokeStyle style;
    style.width = width;
    style.cap = graphics::LineCap::round;
    painter.stroke(path, color, style);
}

// Replaces what the static icon shows inside its face (its own date or hands) with a gradient.
void paintFace(graphics::Painter& painter, const Rect& square, const Color& bottom, const Color& top, double from, double to) {
    const double k = unit(square);
    // The clip and the copy blend mode must end with this function, or the text and hands drawn
    // next would be subject to them.
    painter.save();
    painter.clip(graphics::Path::roundedRect(square.insetBy(8.5 * k, 8.5 * k), 17 * k));
    // Copy replaces the pixels along with their alpha; normal blending would let the static icon
    // show through a translucent colour.
    painter.setBlendMode(graphics::BlendMode::copy);
    // The callers pass the same heights at which capture() samples the two colours, so the
    // gradient meets the icon's own shades there.
    painter.drawLinearGradient(graphics::Gradient::between(bottom, top),
                               {square.midX(), square.minY() + from * square.height()},
                               {square.midX(), square.minY() + to * square.height()});
    painter.restore();
}

// Draws `text` with its line box centred in `box`.
void drawCentred(graphics::Painter& painter, const std::string& text, const graphics::Font& font, const Color& color,
                 Point centre) {
    const graphics::TextLine line(text, font, color);
    const double height = line.ascent() + line.descent();
    // The text is placed by its baseline, which lies one descent above the bottom of the line box.
    // With ascent 8, descent 2 and centre 50, the box starts at 45 and the baseline is at 47.
    line.draw(painter, {centre.x - line.width() / 2, centre.y - height / 2 + line.descent()});
}

std::optional<Color> sample(const graphics::BitmapContext& tile, const Rect& square, double fx, double fy) {
    using ApplicationIconRaster::kTileHeight;
    const double perPointX = tile.pixelWidth() / ApplicationIconRaster::kTileWidth;
    const double perPointY = tile.pixelHeight() / kTileHeight;
    const double column = std::round(perPointX * (square.origin.x + fx * square.width()));
    // Bitmap rows count from the top while the square is bottom-up, hence the flip: at 2 pixels
    // per point in a 126-point tile, height 26 gives row 200.
    const double row = std::round(perPointY * (kTileHeight - square.origin.y - fy * square.height()));
    // Checked before the casts to int, which are undefined for values out of range; the negated
    // form also turns away NaN.
    if (!(column >= 0 && column < tile.pixelWidth() && row >= 0 && row < tile.pixelHeight())) return std::nullopt;
    const auto p = tile.pixel(int(column), int(row));
    // A fully transparent pixel is a successful reading, so no fallback replaces it; returning
    // here also avoids dividing by zero below.
    if (p.a == 0) return Color::clear();
    const double a = p.a / 255.0;
    // Undoes premultiplied alpha: a component of 100 with alpha 200 becomes 0.5. The cap catches
    // results above 1.
    auto straight = [&](std::uint8_t v) { return std::min(1.0, v / 255.0 / a); };
    return Color::sRGB(straight(p.r), straight(p.g), straight(p.b), a);
}

// Linear per component: fraction 0 gives `from` and 1 gives `to`.
Color blended(const Color& from, double fraction, const Color& to) {
    auto mix = [&](double x, double y) { return x + (y - x) * fraction; };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue), mix(from.alpha, to.alpha)};
}

}  // namespace

std::optional<Kind> kind(const std::optional<std::string>& bundleIdentifier) {
    if (!bundleIdentifier) return std::nullopt;
    if (*bundleIdentifier == "com.apple.iCal") return Kind::calendar;
    if (*bundleIdentifier == "com.apple.clock") return Kind::clock;
    return std::nullopt;
}

const Palette& Palette::fallback() {
    static const Palette palette{
        Color::white(1), Color::white(0.94), Color::white(0.08), Color::systemRed(), Color::white(0.99),
        Color::white(0.94), Color::white(0.32), Color::white(0.04), Color::systemOrange(),
    };
    return palette;
}

Palette Palette::capture(const graphics::BitmapContext& tile, const Rect& iconSquare) {
    if (!tile.isValid()) return fallback();
    const Palette& f = fallback();
    // Adjustments apply to what the icon shows; a colour that could not be read is the
    // fallback as it stands.
    auto at = [&](double fx, double fy) { return sample(tile, iconSquare, fx, fy); };
    Palette p = f;
    if (auto c = at(0.31, 0.61)) p.calendarPageTop = brightened(*c, 0.035);
    if (auto c = at(0.31, 0.26)) p.calendarPageBottom = brightened(*c, 0.018);
    // Has to follow the page bottom, which it mixes in by a tenth: ink 0 on a page of 0.9 becomes
    // 0.09.
    if (auto c = at(0.5, 0.57)) p.calendarInk = blended(*c, 0.1, p.calendarPageBottom);
    p.calendarHeader = at(0.5, 0.8).value_or(f.calendarHeader);
    p.clockDialTop = at(0.35, 0.68).value_or(f.clockDialTop);
    p.clockDialBottom = at(0.35, 0.3).value_or(f.clockDialBottom);
    p.clockMarkInk = at(0.5, 0.82).value_or(f.clockMarkInk);
    p.clockHandInk = at(0.62, 0.59).value_or(f.clockHandInk);
    p.clockAccent = at(0.5, 0.4).value_or(f.clockAccent);
    return p;
}

Color brightened(const Color& color, double amount) {
    const double luminance = 0.2126 * color.red + 0.7152 * color.green + 0.0722 * color.blue;
    // The weights add up to 1, so a grey's luminance is its own value: an opaque grey of 0.8 is
    // raised, one of 0.7 is not.
    if (!(color.alpha > 0.95) || !(luminance > 0.7)) return color;
    return {std::min(1.0, color.red + amount), std::min(1.0, color.green + amount), std::min(1.0, color.blue + amount), color.alpha};
}

HandAngles handAngles(const system::LocalDateComponents& time) {
    const double h = time.hour % 12;
    const double m = time.minute;
    const double s = time.second;
    // Each hand includes the smaller units, so it creeps between marks: 15:30:00 puts the hour
    // hand at 3.5 × π/6, or 105°, and the minute hand at 180°.
    return {(h + m / 60 + s / 3600) * kPi / 6, (m + s / 60) * kPi / 30, s * kPi / 30};
}

double tickOuterRadius(double theta, double k) {
    const double e = 4.6;
    // A superellipse in polar form: exponent 2 would give a circle, and 4.6 pushes the corners
    // out, to about 38.3 k on the diagonals. The absolute values are needed because a negative
    // base with a fractional exponent gives NaN.
    return 31.5 * k / std::pow(std::pow(std::abs(std::sin(theta)), e) + std::pow(std::abs(std::cos(theta)), e), 1 / e);
}

CalendarTexts calendarTexts(foundation::Date date) {
    const auto c = system::CalendarValues::components(date);
    const auto names = system::CalendarValues::shortWeekdaySymbols();
    // Weekdays count from 1 and the names from 0; clamping keeps the index within 0 to 6.
    const int index = std::clamp(c.weekday, 1, 7) - 1;
    return {names.at(std::size_t(index)), std::to_string(c.day)};
}

void drawCalendar(graphics::Painter& painter, const Rect& r, foundation::Date date, const Palette& palette) {
    graphics::ensureGuiApplication();
    const CalendarTexts texts = calendarTexts(date);
    paintFace(painter, r, palette.calendarPageBottom, palette.calendarPageTop, 0.26, 0.61);
    // Only the centre of each box is used, so the weekday sits at 0.725 of the height and the day
    // at 0.428; the font sizes are set separately.
    const Rect weekdayBox(r.minX() + 0.12 * r.width(), r.minY() + 0.655 * r.height(), 0.76 * r.width(), 0.14 * r.height());
    drawCentred(painter, texts.weekday, graphics::Font::system(0.142 * r.height(), graphics::FontWeight::semibold()),
                palette.calendarHeader, weekdayBox.center());
    const Rect dayBox(r.minX() + 0.12 * r.width(), r.minY() + 0.188 * r.height(), 0.76 * r.width(), 0.48 * r.height());
    drawCentred(painter, texts.day, graphics::Font::system(0.48 * r.height(), graphics::FontWeight{-0.25}),
                palette.calendarInk, dayBox.center());
}

void drawClockDial(graphics::Painter& painter, const Rect& r, const Palette& palette) {
    const double k = unit(r);
    const Point c = r.center();
    paintFace(painter, r, palette.clockDialBottom, palette.clockDialTop, 0.3, 0.68);
    for (int i = 0; i < 60; ++i) {
        const double theta = i * kPi / 30;
        const double outer = tickOuterRadius(theta, k);
        const bool hour = i % 5 == 0;
        // Hour ticks start on a circle and so grow longer towards the corners, from 6.75 k at 12
        // o'clock; minute ticks keep a length of 4.2 k everywhere.
        const double inner = hour ? 24.75 * k : outer - 4.2 * k;
        strokeLine(painter, along(c, inner, theta), along(c, outer, theta), hour ? 1.15 * k : 0.55 * k,
                   palette.clockMarkInk.withAlpha(hour ? 1 : 0.35));
    }
    graphics::ensureGuiApplication();
    const graphics::Font numerals = graphics::Font::system(8.5 * k, graphics::FontWeight::semibold());
    // The numeral doubles as the angle: 3 gives π/2, to the right, and 12 gives a full turn, back
    // at the top.
    for (int numeral : {12, 3, 6, 9})
        drawCentred(painter, std::to_string(numeral), numerals, palette.clockMarkInk, along(c, 19.4 * k, numeral * kPi / 6));
}

void drawClock(graphics::Painter& painter, const Rect& r, foundation::Date date, const Palette& palette) {
    const double k = unit(r);
    const Point c = r.center();
    const HandAngles angles = handAngles(system::CalendarValues::components(date));
    painter.save();
    // The dial goes first, since its copy-mode background would wipe out hands already drawn.
    drawClockDial(painter, r, palette);
    strokeLine(painter, c, along(c, 17 * k, angles.hour), 3.1 * k, palette.clockHandInk);
    strokeLine(painter, c, along(c, 27 * k, angles.minute), 2.8 * k, palette.clockHandInk);
    // The negative start gives the second hand a tail of 4 k beyond the centre.
    strokeLine(painter, along(c, -4 * k, angles.second), along(c, 30 * k, angles.second), 0.9 * k, palette.clockAccent);
    // The hub covers the joint of the hands, and the smaller accent dot above it leaves a ring
    // 0.95 k wide.
    painter.fill(graphics::Path::ellipse(Rect(c.x - 2.1 * k, c.y - 2.1 * k, 4.2 * k, 4.2 * k)), palette.clockHandInk);
    painter.fill(graphics::Path::ellipse(Rect(c.x - 1.15 * k, c.y - 1.15 * k, 2.3 * k, 2.3 * k)), palette.clockAccent);
    painter.restore();
}

}  // namespace vintrel::DynamicSystemApplicationIcon
