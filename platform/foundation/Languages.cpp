/*
 * Turns POSIX locale settings into language identifiers. Each raw name from the environment, or
 * from the lookup passed in, goes through identifierFromLocaleName, and appendUnique gathers those
 * that parse, so the list keeps preference order without repeats. An override, when set, replaces
 * the whole lookup; it is the only state here and has its own mutex. Reducing an identifier to its
 * bare language is left to ICU.
 */
#include "platform/foundation/Languages.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <unicode/locid.h>

namespace vintrel::foundation::Languages {
namespace {

std::mutex overrideMutex;
std::optional<std::vector<std::string>> overrideList;

// False for empty text, where std::all_of alone would say true.
bool allOf(std::string_view s, bool (*predicate)(char)) {
    return !s.empty() && std::all_of(s.begin(), s.end(), predicate);
}

// ASCII-only tests and case changes, so results do not depend on the process's C locale.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A std::nullopt is dropped, so callers can pass parse results straight in.
void appendUnique(std::vector<std::string>& list, std::optional<std::string> identifier) {
    if (identifier && std::find(list.begin(), list.end(), *identifier) == list.end()) {
        list.push_back(std::move(*identifier));
    }
}

}  // namespace

std::optional<std::string> identifierFromLocaleName(std::string_view name) {
    // language[_territory][.codeset][@modifier]; the codeset and modifier say nothing about
    // which language to show.
    name = name.substr(0, std::min(name.find('.'), name.find('@')));
    if (name == "C" || name == "POSIX") return std::nullopt;
    const std::size_t separator = name.find_first_of("_-");
    const std::string_view language = name.substr(0, separator);
    if (language.size() < 2 || language.size() > 3 || !allOf(language, isAsciiLetter)) return std::nullopt;
    std::string identifier;
    for (char c : language) identifier.push_back(lower(c));
    if (separator == std::string_view::npos) return identifier;
    // Once there is a separator, the region must be well formed or the whole name is refused:
    // "es_419" gives "es-419", while "de_" and "zh_Hans_CN" give nothing, the latter because its
    // region reads "Hans_CN".
    const std::string_view region = name.substr(separator + 1);
    const bool letters = region.size() == 2 && allOf(region, isAsciiLetter);
    const bool digits = region.size() == 3 && allOf(region, isAsciiDigit);
    if (!letters && !digits) return std::nullopt;
    identifier.push_back('-');
    for (char c : region) identifier.push_back(upper(c));
    return identifier;
}

std::vector<std::string> preferredLanguages(const std::function<const char*(const char*)>& variable) {
    std::vector<std::string> list;
    if (const char* language = variable("LANGUAGE")) {
        std::string_view rest(language);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            appendUnique(list, identifierFromLocaleName(rest.substr(0, colon)));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    // The first variable with non-empty text ends the search even if it names no language: with
    // LC_ALL=C and LANG=ru_RU, LANG is not consulted.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = variable(name);
        if (value != nullptr && *value != '\0') {
            appendUnique(list, identifierFromLocaleName(value));
            break;
        }
    }
    return list;
}

std::vector<std::string> preferredLanguages() {
    {
        std::lock_guard lock(overrideMutex);
        if (overrideList) return *overrideList;
    }
    return preferredLanguages([](const char* name) -> const char* { return std::getenv(name); });
}

void setPreferredLanguagesOverride(std::optional<std::vector<std::string>> languages) {
    std::lock_guard lock(overrideMutex);
    overrideList = std::move(languages);
}

std::optional<std::string> languageCode(std::string_view identifier) {
    std::string tag(identifier.substr(0, std::min(identifier.find('.'), identifier.find('@'))));
    // ICU expects a language tag with hyphens, so "ru_RU.UTF-8" becomes "ru-RU" before parsing.
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (tag.empty()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status) || locale.isBogus()) return std::nullopt;
    const std::string code = locale.getLanguage();
    // A tag can parse and still name no language, as "und-US" does.
    if (code.empty()) return std::nullopt;
    return code;
}

}  // namespace vintrel::foundation::Languages
