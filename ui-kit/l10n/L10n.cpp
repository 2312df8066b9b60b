/*
 * Looks up texts by their English key, joining the stored language choice to the embedded tables.
 * The main tr resolves the language and asks the tables for the filled text, while the
 * LanguageCode overload skips that choice. When an exception is caught, each tr returns the key,
 * so a failure shows English with its placeholders unfilled.
 */
#include "ui-kit/l10n/L10n.h"

#include "platform/foundation/Languages.h"
#include "platform/foundation/UserDefaults.h"
#include "ui-kit/l10n/DashboardLocalization.h"
#include "ui-kit/l10n/LocalizationTables.h"

namespace vintrel::L10n {

std::string tr(std::string_view key, const std::vector<FormatArgument>& arguments) {
    try {
        // Read on every call, never cached: a change of the setting shows at the next lookup,
        // and this runs on background threads too.
        const std::string preference = foundation::UserDefaults::standard()
                                           ->string(DashboardLocalization::defaultsKey)
                                           .value_or(std::string(DashboardLocalization::systemPreference));
        const std::string language =
            DashboardLocalization::resolve(preference, foundation::Languages::preferredLanguages());
        std::vector<foundation::FormatValue> values;
        values.reserve(arguments.size());
        for (const FormatArgument& argument : arguments) values.push_back(argument.value);
        return LocalizationTables::embedded().text(key, values, language);
    } catch (...) {
        return std::string(key);
    }
}

std::string tr(std::string_view key, std::initializer_list<FormatArgument> arguments) {
    try {
        // The explicit vector selects the overload above; passing the list itself would call this
        // function again without end.
        return tr(key, std::vector<FormatArgument>(arguments));
    } catch (...) {
        return std::string(key);
    }
}

std::string tr(std::string_view key, const LanguageCode& language) {
    try {
        return LocalizationTables::embedded().lookup(key, language.value);
    } catch (...) {
        return std::string(key);
    }
}

bool isKnownTranslation(std::string_view text, std::string_view key) {
    try {
        return LocalizationTables::embedded().isKnownTranslation(text, key);
    } catch (...) {
        // With the tables out of reach, only the English key itself can still be recognised.
        return text == key;
    }
}

std::string displayBlockTitle(std::string_view title, bool isAutomatic) {
    if (isAutomatic) {
        for (std::string_view key : {"Recents", "All Applications"}) {
            // Translates the matched key, not the stored title, so a default title saved in one
            // language follows a later switch to another.
            if (isKnownTranslation(title, key)) return tr(key);
        }
    }
    return std::string(title);
}

}  // namespace vintrel::L10n
