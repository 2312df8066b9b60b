#pragma once
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Painter.h"
#include "platform/system/CalendarValues.h"

namespace vintrel {

// The live faces of the Clock and Calendar tiles: drawn over the static icon the tile
// renderer has just drawn, in colours sampled from that icon, so a face follows whatever look
// the icon has. Lengths scale with the icon square: k = square width ÷ 88. No state; safe on
// any thread.
namespace DynamicSystemApplicationIcon {

enum class Kind { calendar, clock };

// Exactly "com.apple.iCal" → calendar and "com.apple.clock" → clock (case matters).
std::optional<Kind> kind(const std::optional<std::string>& bundleIdentifier);

struct Palette {
    graphics::Color calendarPageTop;
    graphics::Color calendarPageBottom;
    graphics::Color calendarInk;
    graphics::Color calendarHeader;
    graphics::Color clockDialTop;
    graphics::Color clockDialBottom;
    graphics::Color clockMarkInk;
    graphics::Color clockHandInk;
    graphics::Color clockAccent;

    // The colours used wherever sampling fails.
    static const Palette& fallback();
    // Samples the icon already drawn in `tile` (a 112 × 126-point tile bitmap) at fixed points
    // of `iconSquare` (tile points, bottom-up); each colour that cannot be read falls back.
    static Palette capture(const graphics::BitmapContext& tile, const graphics::Rect& iconSquare);

    friend bool operator==(const Palette&, const Palette&) = default;
};

// Raised by `amount` (capped at 1) when nearly opaque and light (luminance above 0.7), so a
// sampled page stays a little brighter than the icon's own; any other colour as it is.
graphics::Color brightened(const graphics::Color& color, double amount);

// The angles of the hands, in radians clockwise from 12 o'clock.
struct HandAngles {
    double hour = 0;
    double minute = 0;
    double second = 0;
    friend bool operator==(const HandAngles&, const HandAngles&) = default;
};
HandAngles handAngles(const system::LocalDateComponents& time);

// The outer end of the tick at angle θ: on a rounded square, 31.5 k at the four axes.
double tickOuterRadius(double theta, double k);

// What the calendar page shows: the short weekday name in the user's locale and the day of
// the month without a leading zero.
struct CalendarTexts {
    std::string weekday;
    std::string day;
    friend bool operator==(const CalendarTexts&, const CalendarTexts&) = default;
};
CalendarTexts calendarTexts(foundation::Date date);

// Faces for the moment `date` in local time, drawn into the painter's current space, where
// `square` is the icon square.
void drawCalendar(graphics::Painter& painter, const graphics::Rect& square, foundation::Date date, const Palette& palette);
void drawClock(graphics::Painter& painter, const graphics::Rect& square, foundation::Date date, const Palette& palette);
void drawClockDial(graphics::Painter& painter, const graphics::Rect& square, const Palette& palette);

}  // namespace DynamicSystemApplicationIcon
}  // namespace vintrel
