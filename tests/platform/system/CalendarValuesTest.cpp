/*
 * Checks how a moment is broken down into calendar fields and how the time zone, locale and
 * weekday names are found. Fixed moments with named zones give results that do not depend on the
 * machine. The tests of local settings change the process environment through a guard object,
 * which restores it when the test ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "platform/system/CalendarValues.h"

namespace vintrel {
namespace {

namespace calendar = system::CalendarValues;
using system::LocalDateComponents;

// Sets environment variables for a test and puts the old values back afterwards.
class Environment {
public:
    void set(const char* name, const char* value) {
        // Only the first change of a name saves its value, so setting it repeatedly still restores
        // what was there before the test. An empty optional records that the variable was not set
        // at all. The text is copied because a later setenv may invalidate the pointer from
        // getenv.
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        // A null value removes the variable, which differs from setting it to an empty string.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

const foundation::Date kTuesdayNoon = foundation::Date::fromUnixTime(1709640000);  // 2024-03-05 12:00:00 UTC

// Weekdays count from Sunday as 1, so Tuesday is 3 and Wednesday is 4.
LocalDateComponents at(int year, int month, int day, int hour, int minute, int second, int weekday) {
    return {1, year, month, day, hour, minute, second, weekday};
}

TEST(CalendarValues, BreaksAMomentDownInAZone) {
    struct Case {
        const char* zone;
        LocalDateComponents expected;
    };
    const Case cases[] = {
        {"UTC", at(2024, 3, 5, 12, 0, 0, 3)},
        {"Asia/Tokyo", at(2024, 3, 5, 21, 0, 0, 3)},
        {"America/Los_Angeles", at(2024, 3, 5, 4, 0, 0, 3)},
        {"Pacific/Kiritimati", at(2024, 3, 6, 2, 0, 0, 4)},  // +14: already Wednesday
        {"Not/AZone", at(2024, 3, 5, 12, 0, 0, 3)},          // unknown names read as UTC
    };
    for (const auto& c : cases) EXPECT_EQ(calendar::components(kTuesdayNoon, c.zone), c.expected) << c.zone;
    // The fraction is dropped, not rounded: 30.9 seconds reads as 30.
    EXPECT_EQ(calendar::components(kTuesdayNoon.addingTimeInterval(30.9), "UTC").second, 30);  // whole seconds
    // A Date of 0 is the start of 2001 in UTC, a Monday, and not the Unix epoch.
    EXPECT_EQ(calendar::components(foundation::Date(0), "UTC"), at(2001, 1, 1, 0, 0, 0, 2));
}

TEST(CalendarValues, FollowsTheLocalZoneAsItChanges) {
    Environment environment;
    environment.set("TZ", "Europe/Moscow");
    EXPECT_EQ(calendar::timeZoneIdentifier(), "Europe/Moscow");
    EXPECT_EQ(calendar::components(kTuesdayNoon).hour, 15);
    environment.set("TZ", "UTC");
    // The same moment reads as 15 in Moscow, at UTC+3, and as 12 after the switch, so a zone kept
    // from the first call would fail here.
    EXPECT_EQ(calendar::components(kTuesdayNoon).hour, 12);
}

TEST(CalendarValues, LocaleComesFromTheTimeSettingsOfTheEnvironment) {
    Environment environment;
    struct Case {
        const char* all;
        const char* time;
        const char* lang;
        const char* identifier;
    };
    // LC_ALL comes before LC_TIME, and LC_TIME before LANG. Empty values and "C" are passed over,
    // and en-US is left when nothing remains. The encoding suffix is dropped and the underscore
    // becomes a hyphen.
    const Case cases[] = {
        {"ru_RU.UTF-8", "de_DE.UTF-8", "en_GB.UTF-8", "ru-RU"},
        {nullptr, "de_DE.UTF-8", "en_GB.UTF-8", "de-DE"},
        {nullptr, nullptr, "en_GB.UTF-8", "en-GB"},
        {"", "", "", "en-US"},
        {"C", nullptr, "fr_FR.UTF-8", "fr-FR"},
    };
    for (const auto& c : cases) {
        // All three are set in every round, so that no value from the previous row leaks into this
        // one.
        environment.set("LC_ALL", c.all);
        environment.set("LC_TIME", c.time);
        environment.set("LANG", c.lang);
        EXPECT_EQ(calendar::localeIdentifier(), c.identifier);
    }
}

TEST(CalendarValues, ShortWeekdayNamesStartOnSunday) {
    EXPECT_EQ(calendar::shortWeekdaySymbols("en-US"), (std::vector<std::string>{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
    const auto russian = calendar::shortWeekdaySymbols("ru-RU");
    // Stops the test here if the list has another size, before the entries are indexed.
    ASSERT_EQ(russian.size(), 7u);
    EXPECT_EQ(russian[0], "вс");
    EXPECT_EQ(russian[1], "пн");
    // Empty, malformed and unknown identifiers must still give a full week of names.
    for (const char* odd : {"", "!!", "zz-ZZ"}) EXPECT_EQ(calendar::shortWeekdaySymbols(odd).size(), 7u) << odd;
}

}  // namespace
}  // namespace vintrel
