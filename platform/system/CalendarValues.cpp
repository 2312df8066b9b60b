/*
 * Turns dates into calendar fields and finds the host's time zone, locale and weekday names, using
 * ICU. Both components() overloads obtain a zone and hand it to componentsIn(), which does the
 * conversion. Failures give fallback values rather than errors: empty components, "UTC", "en-US"
 * or English weekday names.
 */
#include "platform/system/CalendarValues.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/foundation/Languages.h"

namespace vintrel::system::CalendarValues {

namespace {

// ICU reads the host's zone into process-wide buffers; tiles render on several threads.
icu::TimeZone* hostTimeZone() {
    // The lock serialises detection among callers of this function. The returned zone is new and
    // belongs to the caller.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    return icu::TimeZone::detectHostTimeZone();
}

LocalDateComponents componentsIn(foundation::Date date, icu::TimeZone* zone) {
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the zone.
    icu::GregorianCalendar calendar(zone, icu::Locale::getRoot(), status);
    if (U_FAILURE(status)) return {};
    const double unixSeconds = date.timeIntervalSince1970();
    if (!std::isfinite(unixSeconds)) return {};
    // Rounds down to whole seconds, also before 1970: -0.5 becomes -1, which is 23:59:59 on 31
    // December 1969 in UTC, where cutting off the fraction would give midnight.
    calendar.setTime(std::floor(unixSeconds) * 1000.0, status);
    auto field = [&](UCalendarDateFields f) { return calendar.get(f, status); };
    LocalDateComponents c;
    c.era = field(UCAL_ERA);
    c.year = field(UCAL_YEAR);
    // ICU counts months from 0, so January is 0 + 1 = 1. Weekdays already start at 1 for Sunday.
    c.month = field(UCAL_MONTH) + 1;
    c.day = field(UCAL_DATE);
    c.hour = field(UCAL_HOUR_OF_DAY);
    c.minute = field(UCAL_MINUTE);
    c.second = field(UCAL_SECOND);
    c.weekday = field(UCAL_DAY_OF_WEEK);
    // One check is enough for all the fields, as ICU calls leave a failed status in place.
    if (U_FAILURE(status)) return {};
    return c;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

LocalDateComponents components(foundation::Date date) {
    return componentsIn(date, hostTimeZone());
}

LocalDateComponents components(foundation::Date date, std::string_view timeZoneIdentifier) {
    // ICU returns its unknown zone, which behaves as GMT, for an identifier it does not recognise,
    // so such input yields GMT fields.
    icu::TimeZone* zone =
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(icu::StringPiece(timeZoneIdentifier.data(),
                                                                                       int32_t(timeZoneIdentifier.size()))));
    return componentsIn(date, zone);
}

std::string timeZoneIdentifier() {
    // No calendar takes this zone over, so it has to be freed here.
    std::unique_ptr<icu::TimeZone> zone(hostTimeZone());
    icu::UnicodeString id;
    if (zone) zone->getID(id);
    std::string text = utf8(id);
    // ICU names a zone it could not identify "Etc/Unknown".
    if (text.empty() || text == "Etc/Unknown") return "UTC";
    return text;
}

std::string localeIdentifier() {
    // In POSIX order of precedence. An empty value counts as unset, and a name that cannot be
    // converted passes the choice to the next variable.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        if (auto identifier = foundation::Languages::identifierFromLocaleName(value)) return *identifier;
    }
    return "en-US";
}

std::vector<std::string> shortWeekdaySymbols(std::string_view localeIdentifier) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(icu::StringPiece(localeIdentifier.data(), int32_t(localeIdentifier.size())), status);
    if (U_FAILURE(status) || locale.isBogus()) {
        // The status must be cleared before it is used again, because ICU functions do nothing
        // when handed a failed one.
        status = U_ZERO_ERROR;
        locale = icu::Locale::getRoot();
    }
    icu::DateFormatSymbols symbols(locale, status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        symbols = icu::DateFormatSymbols(icu::Locale::getRoot(), status);
    }
    int32_t count = 0;
    // ICU's list starts with an empty entry so that UCAL_SUNDAY (1) indexes Sunday.
    const icu::UnicodeString* names = U_SUCCESS(status) ? symbols.getShortWeekdays(count) : nullptr;
    std::vector<std::string> result;
    // Starts at 1 to skip the empty entry, giving Sunday to Saturday at 0 to 6 in the result.
    for (int32_t i = 1; names != nullptr && i < count && result.size() < 7; ++i) result.push_back(utf8(names[i]));
    static const char* const fallback[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Callers get exactly seven names, even when ICU supplied none or too few.
    if (result.size() != 7) result.assign(fallback, fallback + 7);
    return result;
}

std::vector<std::string> shortWeekdaySymbols() { return shortWeekdaySymbols(localeIdentifier()); }

}  // namespace vintrel::system::CalendarValues
