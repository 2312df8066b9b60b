/*
 * Maps a count to the plural form its language asks for, and lists the forms a language uses, by
 * handing the question to ICU. Both category overloads go through select, which gets a per-thread
 * rule set from rulesFor and turns ICU's keyword into the enumeration through categoryNamed; one
 * keyword table serves both directions. When rules are missing or a step throws, the answer falls
 * back to the form other.
 */
#include "platform/foundation/PluralRules.h"

#include <array>
#include <map>
#include <memory>
#include <string>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>

namespace vintrel::foundation::PluralRules {
namespace {

constexpr std::array<std::pair<PluralCategory, std::string_view>, 6> kKeywords{{
    {PluralCategory::zero, "zero"},
    {PluralCategory::one, "one"},
    {PluralCategory::two, "two"},
    {PluralCategory::few, "few"},
    {PluralCategory::many, "many"},
    {PluralCategory::other, "other"},
}};

// Rules are costly to build and asked for on every counted text, so each thread keeps one
// set per language (nullptr where ICU has none).
const icu::PluralRules* rulesFor(std::string_view language) {
    thread_local std::map<std::string, std::unique_ptr<icu::PluralRules>, std::less<>> rules;
    if (auto it = rules.find(language); it != rules.end()) return it->second.get();
    // Clearing destroys the sets that earlier calls returned on this thread, so a caller uses its
    // pointer at once and does not keep it across a call for another language.
    if (rules.size() >= 16) rules.clear();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> made(
        icu::PluralRules::forLocale(icu::Locale(std::string(language).c_str()), status));
    if (U_FAILURE(status)) made.reset();
    const icu::PluralRules* raw = made.get();
    // A failed build is stored as null too, so it is not tried again for each count until the map
    // is next cleared.
    rules.emplace(std::string(language), std::move(made));
    return raw;
}

PluralCategory fromIcu(const icu::UnicodeString& keyword) {
    std::string text;
    keyword.toUTF8String(text);
    return categoryNamed(text).value_or(PluralCategory::other);
}

template <typename Number>
PluralCategory select(Number count, std::string_view language) {
    const icu::PluralRules* rules = rulesFor(language);
    if (rules == nullptr) return PluralCategory::other;
    // The rules take an int or a double; a count beyond int is read as the double it is
    // closest to, whose integer digits decide the same way.
    if constexpr (std::is_same_v<Number, std::int64_t>) {
        if (count >= INT32_MIN && count <= INT32_MAX) return fromIcu(rules->select(static_cast<int32_t>(count)));
        return fromIcu(rules->select(static_cast<double>(count)));
    } else {
        return fromIcu(rules->select(count));
    }
}

}  // namespace

PluralCategory category(std::int64_t count, std::string_view language) {
    try {
        return select(count, language);
    } catch (...) {
        return PluralCategory::other;
    }
}

PluralCategory category(double count, std::string_view language) {
    try {
        return select(count, language);
    } catch (...) {
        return PluralCategory::other;
    }
}

std::vector<PluralCategory> categories(std::string_view language) {
    try {
        const icu::PluralRules* rules = rulesFor(language);
        if (rules == nullptr) return {PluralCategory::other};
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::StringEnumeration> names(rules->getKeywords(status));
        if (U_FAILURE(status) || !names) return {PluralCategory::other};
        // Indexed by the enumerator's value, which runs from 0 to 5 and so fits the table's six
        // entries. A seventh category would have to be added to kKeywords as well, or the index
        // would run past the array.
        std::array<bool, kKeywords.size()> used{};
        while (const icu::UnicodeString* name = names->snext(status)) {
            if (U_FAILURE(status)) break;
            used[static_cast<std::size_t>(fromIcu(*name))] = true;
        }
        std::vector<PluralCategory> result;
        // Walking the table rather than ICU's list fixes the order of the result: if ICU names
        // "other" before "one", it still comes out as one, other.
        for (const auto& [category, keyword] : kKeywords)
            if (used[static_cast<std::size_t>(category)]) result.push_back(category);
        return result;
    } catch (...) {
        return {PluralCategory::other};
    }
}

std::string_view keyword(PluralCategory category) {
    for (const auto& [each, name] : kKeywords)
        if (each == category) return name;
    return "other";
}

std::optional<PluralCategory> categoryNamed(std::string_view keyword) {
    for (const auto& [each, name] : kKeywords)
        if (name == keyword) return each;
    return std::nullopt;
}

}  // namespace vintrel::foundation::PluralRules
