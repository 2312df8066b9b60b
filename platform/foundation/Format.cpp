/*
 * Fills format strings with arguments and writes numbers in a language's own form through ICU.
 * Both forms of localized() share one left-to-right pass: literal text is copied, and a
 * placeholder takes the next argument, which goes through number() if it is numeric. Counted-word
 * placeholders go to the caller's callback instead. The formatters behind number() are cached per
 * thread, so no locking is needed.
 */
#include "platform/foundation/Format.h"
#include "platform/foundation/FormatVariables.h"

#include <cctype>
#include <map>
#include <type_traits>
#include <memory>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

namespace vintrel::foundation::Format {
namespace {

using icu::number::LocalizedNumberFormatter;

// A formatter is costly to build and used for every numeric argument, so each thread keeps
// one per language.
const LocalizedNumberFormatter* formatterFor(std::string_view language) {
    // The transparent comparator lets find() take the string_view without building a string for
    // each lookup.
    thread_local std::map<std::string, std::unique_ptr<LocalizedNumberFormatter>, std::less<>> formatters;
    if (auto it = formatters.find(language); it != formatters.end()) return it->second.get();
    // Bounds the cache: a 17th language empties it first. That destroys the earlier formatters, so
    // a returned pointer holds only until the next call on the same thread.
    if (formatters.size() >= 16) formatters.clear();
    auto formatter = std::make_unique<LocalizedNumberFormatter>(
        icu::number::NumberFormatter::withLocale(icu::Locale(std::string(language).c_str()))
            .grouping(UNUM_GROUPING_OFF)
            .precision(icu::number::Precision::unlimited()));
    const LocalizedNumberFormatter* raw = formatter.get();
    formatters.emplace(std::string(language), std::move(formatter));
    return raw;
}

// `fallback` is the plain std::to_string text, returned when ICU reports an error while formatting
// or while converting to text, so a number never turns into an empty string.
template <typename Number>
std::string formatWithIcu(Number value, std::string_view language, std::string fallback) {
    UErrorCode status = U_ZERO_ERROR;
    icu::number::FormattedNumber formatted = [&] {
        if constexpr (std::is_same_v<Number, double>) return formatterFor(language)->formatDouble(value, status);
        else return formatterFor(language)->formatInt(value, status);
    }();
    std::string out;
    if (U_FAILURE(status)) return fallback;
    formatted.toString(status).toUTF8String(out);
    return U_SUCCESS(status) ? out : fallback;
}

std::string argumentText(const FormatValue& value, std::string_view language) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return number(*integer, language);
    return number(std::get<double>(value), language);
}

// The length of the placeholder at `format[i]` (which is '%'), or 0 when it is none of ours.
std::size_t placeholderLength(std::string_view format, std::size_t i) {
    const std::string_view rest = format.substr(i);
    // No entry is a prefix of another, so the order of the list does not matter.
    for (std::string_view p : {"%@", "%d", "%ld", "%lld"}) {
        if (rest.substr(0, p.size()) == p) return p.size();
    }
    return 0;
}

// The length of a "%#@name@" placeholder at `format[i]`, or 0. A name is letters, digits and
// underscores, as a plural table's variable names are.
std::size_t variableLength(std::string_view format, std::size_t i) {
    if (format.substr(i, 3) != "%#@") return 0;
    std::size_t end = i + 3;
    while (end < format.size() && (std::isalnum(static_cast<unsigned char>(format[end])) || format[end] == '_')) ++end;
    // Rejects an empty name, a name cut off by the end of the format and one not closed by "@".
    // For "%#@files@" `end` stops at i + 8 and the length is 9.
    if (end == i + 3 || end >= format.size() || format[end] != '@') return 0;
    return end + 1 - i;
}

}  // namespace

std::string number(std::int64_t value, std::string_view language) {
    return formatWithIcu(value, language, std::to_string(value));
}

std::string number(double value, std::string_view language) {
    return formatWithIcu(value, language, std::to_string(value));
}

std::string localized(std::string_view format, const std::vector<FormatValue>& arguments, std::string_view language) {
    // The null callback turns variable placeholders off: "%#@files@" is then copied as written and
    // takes no argument.
    return localized(format, arguments, language, nullptr);
}

std::string localized(std::string_view format, const std::vector<FormatValue>& arguments, std::string_view language,
                      const VariableText& variable) {
    std::string out;
    out.reserve(format.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            out.push_back(format[i++]);
            continue;
        }
        // Tested before the placeholders, so "%%@" gives "%@" and takes no argument.
        if (format.substr(i, 2) == "%%") {
            out.push_back('%');
            i += 2;
            continue;
        }
        if (const std::size_t length = variableLength(format, i); variable && length > 0 && next < arguments.size()) {
            // The name lies between the three characters "%#@" and the closing "@", hence length -
            // 4: 9 - 4 = 5 for "files".
            out += variable(format.substr(i + 3, length - 4), arguments[next++]);
            i += length;
            continue;
        }
        const std::size_t length = placeholderLength(format, i);
        if (length == 0 || next >= arguments.size()) {
            // Unknown sequence, or no argument left for it: copy it as written.
            const std::size_t copy = length == 0 ? 1 : length;
            // For an unknown sequence just the "%" is copied, and the scan goes on with the
            // character after it.
            out.append(format.substr(i, copy));
            i += copy;
            continue;
        }
        out += argumentText(arguments[next++], language);
        i += length;
    }
    return out;
}

// Skips "%%" before looking for a name, in step with localized(), so "%%#@files@" yields none. A
// name used twice is listed twice.
std::vector<std::string> variableNames(std::string_view format) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            ++i;
        } else if (format.substr(i, 2) == "%%") {
            i += 2;
        } else if (const std::size_t length = variableLength(format, i); length > 0) {
            names.emplace_back(format.substr(i + 3, length - 4));
            i += length;
        } else {
            ++i;
        }
    }
    return names;
}

}  // namespace vintrel::foundation::Format
