#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"

namespace vintrel::system {

// A moment broken down in the Gregorian calendar of one time zone.
struct LocalDateComponents {
    int era = 1;  // 1 = AD
    int year = 2001;
    int month = 1;    // 1…12
    int day = 1;      // 1…31
    int hour = 0;     // 0…23
    int minute = 0;   // 0…59
    int second = 0;   // 0…60 (a leap second is reported as it comes)
    int weekday = 2;  // 1 = Sunday … 7 = Saturday

    friend bool operator==(const LocalDateComponents&, const LocalDateComponents&) = default;
};

// What the live Clock and Calendar icons, and the checks that decide when to redraw them, read
// of the user's time and locale. Every routine reads the environment afresh (TZ, LC_ALL,
// LC_TIME, LANG), so a change made while the launcher runs shows on the next call.
// Thread-safe as long as nobody changes the environment meanwhile.
namespace CalendarValues {

// `date` in the local time zone.
LocalDateComponents components(foundation::Date date);
// `date` in the zone named by an IANA identifier ("Europe/Moscow"); an unknown name reads as UTC.
LocalDateComponents components(foundation::Date date, std::string_view timeZoneIdentifier);

// The local time zone's IANA identifier ("Europe/Berlin"); "UTC" when it cannot be told.
std::string timeZoneIdentifier();

// The user's locale for dates as a language tag ("ru-RU"): the first of LC_ALL, LC_TIME and
// LANG that is set and names a language; "en-US" otherwise.
std::string localeIdentifier();

// The seven short weekday names of a locale, Sunday first ("Sun", "Mon", …; "вс", "пн", … for
// Russian). A locale without its own names gets the root locale's.
std::vector<std::string> shortWeekdaySymbols(std::string_view localeIdentifier);
// Of localeIdentifier().
std::vector<std::string> shortWeekdaySymbols();

}  // namespace CalendarValues
}  // namespace vintrel::system
