#include <gtest/gtest.h>

#include "catalog/CatalogTestSupport.h"

#include <cmath>
#include <numbers>

#include "catalog/DynamicSystemApplicationIcon.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"

namespace vintrel {
namespace {

namespace live = DynamicSystemApplicationIcon;
using graphics::Color;
using graphics::Rect;

constexpr double kDegree = std::numbers::pi / 180;
const Rect kSquare(12, 38, 88, 88);

TEST(DynamicSystemApplicationIcon, RecognisesOnlyTheExactIdentifiers) {
    const std::pair<std::optional<std::string>, std::optional<live::Kind>> cases[] = {
        {"com.apple.iCal", live::Kind::calendar}, {"com.apple.clock", live::Kind::clock},
        {"com.apple.ical", std::nullopt},         {"com.apple.Clock", std::nullopt},
        {"com.apple.clock ", std::nullopt},       {std::nullopt, std::nullopt},
    };
    for (const auto& [identifier, kind] : cases) EXPECT_EQ(live::kind(identifier), kind) << identifier.value_or("none");
}

TEST(DynamicSystemApplicationIcon, HandAnglesFollowTheTime) {
    struct Case {
        int hour, minute, second;
        double hourDegrees, minuteDegrees, secondDegrees;
    };
    const Case cases[] = {
        {10, 8, 30, 304.25, 51, 180},
        {0, 0, 0, 0, 0, 0},
        {12, 0, 0, 0, 0, 0},  // noon points up like midnight
        {23, 59, 59, 359.99166667, 359.9, 354},
    };
    for (const auto& c : cases) {
        system::LocalDateComponents time;
        time.hour = c.hour;
        time.minute = c.minute;
        time.second = c.second;
        const auto angles = live::handAngles(time);
        EXPECT_NEAR(angles.hour / kDegree, c.hourDegrees, 1e-6);
        EXPECT_NEAR(angles.minute / kDegree, c.minuteDegrees, 1e-6);
        EXPECT_NEAR(angles.second / kDegree, c.secondDegrees, 1e-6);
    }
}

TEST(DynamicSystemApplicationIcon, TicksEndOnARoundedSquare) {
    for (double k : {1.0, 2.5}) {
        for (int quarter = 0; quarter < 4; ++quarter)
            EXPECT_NEAR(live::tickOuterRadius(quarter * 90 * kDegree, k), 31.5 * k, 1e-9);
        const double corner = live::tickOuterRadius(45 * kDegree, k);
        EXPECT_GT(corner, 31.5 * k);             // further out than a circle …
        EXPECT_LT(corner, 31.5 * k * std::sqrt(2.0));  // … but short of the square's corner
    }
}

TEST(DynamicSystemApplicationIcon, BrightensOnlyLightOpaqueColours) {
    struct Case {
        Color in;
        Color out;
    };
    const Case cases[] = {
        {Color::white(0.9), Color::white(0.935)},
        {Color::white(0.99), Color::white(1)},
        {Color::white(0.7), Color::white(0.7)},          // luminance 0.7 is not above 0.7
        {Color::white(0.9, 0.95), Color::white(0.9, 0.95)},  // not opaque enough
        {Color::sRGB(0.2, 0.2, 0.9), Color::sRGB(0.2, 0.2, 0.9)},  // a dark blue stays
    };
    for (const auto& c : cases) {
        const Color out = live::brightened(c.in, 0.035);
        EXPECT_NEAR(out.red, c.out.red, 1e-9);
        EXPECT_NEAR(out.blue, c.out.blue, 1e-9);
        EXPECT_NEAR(out.alpha, c.out.alpha, 1e-9);
    }
}

TEST(DynamicSystemApplicationIcon, PaletteIsSampledFromTheIconWithFallbacks) {
    graphics::BitmapContext tile(224, 252, 2);
    tile.painter().fill(kSquare, Color::white(0.9));
    // The header of a calendar icon: a red band across the top of the square.
    tile.painter().fill(Rect(12, 38 + 0.75 * 88, 88, 0.25 * 88), Color::sRGB(1, 0, 0));
    const auto palette = live::Palette::capture(tile, kSquare);
    auto grey = [](const Color& c) { return c.red; };
    EXPECT_NEAR(grey(palette.calendarPageTop), 0.9 + 0.035, 0.01);
    EXPECT_NEAR(grey(palette.calendarPageBottom), 0.9 + 0.018, 0.01);
    EXPECT_NEAR(grey(palette.calendarInk), 0.9 * 0.9 + 0.918 * 0.1, 0.01);
    EXPECT_NEAR(palette.calendarHeader.red, 1, 0.01);
    EXPECT_NEAR(palette.calendarHeader.green, 0, 0.01);
    EXPECT_NEAR(palette.clockMarkInk.green, 0, 0.01);  // (0.5, 0.82) lies in the band too
    EXPECT_NEAR(grey(palette.clockHandInk), 0.9, 0.01);

    // Sample points outside the bitmap give the fallback colours.
    EXPECT_EQ(live::Palette::capture(tile, Rect(500, -400, 88, 88)), live::Palette::fallback());
    EXPECT_EQ(live::Palette::fallback().calendarHeader, Color::systemRed());
}

class DynamicSystemApplicationIconFaces : public ::testing::Test {
protected:
    void SetUp() override {
        graphics::ensureGuiApplication();
        environment.set("TZ", "UTC");
    }
    catalog_test::EnvironmentOverride environment;
};

TEST_F(DynamicSystemApplicationIconFaces, CalendarShowsTheDayAndTheLocalWeekday) {
    const auto tuesdayFifth = foundation::Date::fromUnixTime(1709640000);  // 2024-03-05 12:00 UTC
    environment.set("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(live::calendarTexts(tuesdayFifth), (live::CalendarTexts{"Tue", "5"}));
    environment.set("LC_ALL", "ru_RU.UTF-8");
    EXPECT_EQ(live::calendarTexts(tuesdayFifth), (live::CalendarTexts{"вт", "5"}));
    // Late in the evening in Tokyo it is already the next day.
    environment.set("TZ", "Asia/Tokyo");
    EXPECT_EQ(live::calendarTexts(tuesdayFifth.addingTimeInterval(13 * 3600)).day, "6");
}

TEST_F(DynamicSystemApplicationIconFaces, ClockHandsPointWhereTheTimeSays) {
    auto render = [](foundation::Date date) {
        graphics::BitmapContext tile(224, 252, 2);
        tile.painter().fill(kSquare, Color::white(0.95));
        live::drawClock(tile.painter(), kSquare, date, live::Palette::fallback());
        return tile.makeImage();
    };
    // The pixel at `radius` points from the centre in direction θ (clockwise from 12).
    auto darkAt = [](const graphics::Image& image, double degrees, double radius) {
        const double x = 56 + radius * std::sin(degrees * kDegree);
        const double y = 126 - (82 + radius * std::cos(degrees * kDegree));  // top-down points
        // Hands are dark or (the second hand) orange; the dial is nearly white.
        const auto p = image.pixel(int(std::lround(2 * x)), int(std::lround(2 * y)));
        return p.g < 200;
    };
    const auto midnight = render(foundation::Date::fromUnixTime(0));
    EXPECT_TRUE(darkAt(midnight, 0, 12));     // hour and minute hands straight up
    EXPECT_TRUE(darkAt(midnight, 0, 22));     // the minute hand reaches past the hour hand
    EXPECT_FALSE(darkAt(midnight, 180, 12));  // nothing below the centre but the accent tail
    EXPECT_FALSE(darkAt(midnight, 90, 12));

    const auto tenPast = render(foundation::Date::fromUnixTime(10 * 3600 + 8 * 60 + 30));
    EXPECT_TRUE(darkAt(tenPast, 304.25, 12));
    EXPECT_TRUE(darkAt(tenPast, 51, 22));
    EXPECT_FALSE(darkAt(tenPast, 0, 12));
    EXPECT_FALSE(darkAt(tenPast, 150, 12));
}

}  // namespace
}  // namespace vintrel
