#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/foundation/Format.h"

namespace vintrel {

// One "%@" argument: a text or a number (numbers are formatted with the language's locale).
struct FormatArgument {
    foundation::FormatValue value;
    FormatArgument(std::string text) : value(std::move(text)) {}
    FormatArgument(const char* text) : value(std::string(text ? text : "")) {}
    FormatArgument(std::string_view text) : value(std::string(text)) {}
    FormatArgument(int number) : value(static_cast<std::int64_t>(number)) {}
    FormatArgument(std::int64_t number) : value(number) {}
    FormatArgument(double number) : value(number) {}
    // Any other integer (a count as std::size_t, a long long); one beyond the 64-bit signed
    // range is written out in decimal digits rather than wrapped.
    template <typename Integer>
        requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool> &&
                 !std::is_same_v<Integer, char> && !std::is_same_v<Integer, wchar_t> &&
                 !std::is_same_v<Integer, char8_t> && !std::is_same_v<Integer, char16_t> &&
                 !std::is_same_v<Integer, char32_t> && !std::is_same_v<Integer, int> &&
                 !std::is_same_v<Integer, std::int64_t>)
    FormatArgument(Integer number) : value(std::int64_t{0}) {
        if (std::in_range<std::int64_t>(number)) value = static_cast<std::int64_t>(number);
        else value = std::to_string(number);
    }
};

// A language code such as "en" or "ru", as its own type so that tr(key, code) cannot be
// confused with tr(key, arguments).
struct LanguageCode {
    std::string value;
};

namespace L10n {

// The entry for the English `key` in the language resolved from the "DashboardLanguage"
// user default (read on every call) and the system's preferred languages; the key itself
// when there is no entry. Each "%@" takes the next argument. Never throws.
std::string tr(std::string_view key, const std::vector<FormatArgument>& arguments = {});

// The same for a braced list at the call site, tr("Version %@ is available", {version}):
// without this overload a single braced text could also name a LanguageCode.
std::string tr(std::string_view key, std::initializer_list<FormatArgument> arguments);

// The entry for `key` in the table of `language`, or the key. Never throws.
std::string tr(std::string_view key, const LanguageCode& language);

// True when `text` equals `key` or the key's entry in any supported language's table.
bool isKnownTranslation(std::string_view text, std::string_view key);

// The title to show for a stored block title: an automatic block still carrying a default
// title ("Recents", "All Applications") in any supported language shows it in the chosen
// language; any other title is shown as stored. Never throws.
std::string displayBlockTitle(std::string_view title, bool isAutomatic);

}  // namespace L10n
}  // namespace vintrel
