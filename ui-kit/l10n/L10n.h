#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vintrel {

// One "%@" argument: a text or a number (numbers are formatted with the language's locale).
struct FormatArgument {
    std::variant<std::string, std::int64_t, double> value;
    FormatArgument(std::string text) : value(std::move(text)) {}
    FormatArgument(const char* text) : value(std::string(text)) {}
    FormatArgument(std::string_view text) : value(std::string(text)) {}
    FormatArgument(int number) : value(static_cast<std::int64_t>(number)) {}
    FormatArgument(std::int64_t number) : value(number) {}
    FormatArgument(double number) : value(number) {}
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

// The entry for `key` in the table of `language`, or the key. Never throws.
std::string tr(std::string_view key, const LanguageCode& language);

// True when `text` equals `key` or the key's entry in any supported language's table.
bool isKnownTranslation(std::string_view text, std::string_view key);

}  // namespace L10n
}  // namespace vintrel
