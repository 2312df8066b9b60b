#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel::foundation {

// The user's preferred languages as language identifiers ("ru-RU", "en", "pt-BR").
namespace Languages {

// Reads the environment on every call: first the entries of LANGUAGE (a colon-separated
// list, in order), then the message locale (LC_ALL, else LC_MESSAGES, else LANG: the first
// that is set and not empty). "C", "POSIX" and malformed entries give nothing; a language
// named twice is listed once. Thread-safe as long as nobody changes the environment meanwhile.
std::vector<std::string> preferredLanguages();

// The same rule over any variable lookup (nullptr for an unset variable).
std::vector<std::string> preferredLanguages(const std::function<const char*(const char*)>& variable);

// Tests pin the list; std::nullopt goes back to reading the environment.
void setPreferredLanguagesOverride(std::optional<std::vector<std::string>> languages);

// A POSIX locale name as a language identifier: "ru_RU.UTF-8" → "ru-RU",
// "de_DE@euro" → "de-DE", "en" → "en"; "C", "POSIX", "" and malformed names → std::nullopt.
std::optional<std::string> identifierFromLocaleName(std::string_view localeName);

// The language code of an identifier: "en-GB" → "en", "ru_RU" → "ru", "zh-Hans-CN" → "zh";
// std::nullopt when the identifier names no language ("", "und-US", "123").
std::optional<std::string> languageCode(std::string_view identifier);

}  // namespace Languages
}  // namespace vintrel::foundation
