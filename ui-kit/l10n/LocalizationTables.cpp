/*
 * Parses the string and plural tables of each language and answers lookups from them. Parsing
 * happens once for the embedded data, and the lookups are const and change nothing. A request
 * first settles which language's tables answer, then tries the plural entry if there are
 * arguments, then the plain entry, and at last falls back to the key.
 */
#include "ui-kit/l10n/LocalizationTables.h"

#include "platform/foundation/Log.h"
#include "ui-kit/l10n/EmbeddedStringTables.h"

namespace vintrel {

LocalizationTables LocalizationTables::parse(const std::vector<Source>& sources) {
    LocalizationTables tables;
    for (const Source& source : sources) {
        try {
            // A later source for the same language replaces the earlier table, but one that fails
            // to parse leaves the earlier table in place.
            tables.tables_.insert_or_assign(source.language, StringsTable::parse(source.strings));
        } catch (const StringsTableError& error) {
            foundation::log("The " + source.language + " string table could not be read (" + error.what() +
                            "); its texts are shown in English");
            // The plural table is skipped too: chosenLanguage goes by the string tables alone, so
            // text would not reach plurals stored without one.
            continue;
        }
        if (source.plurals.empty()) continue;
        try {
            tables.pluralTables_.insert_or_assign(source.language, PluralTable::parse(source.plurals));
        } catch (const PluralTableError& error) {
            foundation::log("The " + source.language + " plural table could not be read (" + error.what() +
                            "); its counted texts read as in its string table");
        }
    }
    return tables;
}

const LocalizationTables& LocalizationTables::embedded() {
    // A function-local static: concurrent first calls build the tables once.
    static const LocalizationTables tables = [] {
        std::vector<Source> sources;
        for (std::size_t i = 0; i < l10n_detail::kEmbeddedStringTableCount; ++i) {
            const auto& table = l10n_detail::kEmbeddedStringTables[i];
            // A size of 0 becomes an empty view, which parse takes as no plural table.
            sources.push_back({table.languageCode,
                               std::string_view(reinterpret_cast<const char*>(table.bytes), table.size),
                               std::string_view(reinterpret_cast<const char*>(table.pluralBytes), table.pluralSize)});
        }
        return parse(sources);
    }();
    return tables;
}

const StringsTable* LocalizationTables::table(std::string_view language) const {
    const auto it = tables_.find(language);
    // The pointer leads into the map, so it must not outlive this object.
    return it == tables_.end() ? nullptr : &it->second;
}

const PluralTable* LocalizationTables::pluralTable(std::string_view language) const {
    const auto it = pluralTables_.find(language);
    return it == pluralTables_.end() ? nullptr : &it->second;
}

std::string_view LocalizationTables::chosenLanguage(std::string_view language) const {
    // The result views either the caller's characters or the static constant, so it is valid only
    // as long as the argument is. The development language is returned without checking that it
    // has a table, hence the null test in lookup.
    return table(language) != nullptr ? language : developmentLanguage;
}

std::string LocalizationTables::lookup(std::string_view key, std::string_view language) const {
    if (const StringsTable* chosen = table(chosenLanguage(language))) {
        // A key missing from the chosen table goes straight to the key itself; the English table
        // is not tried as a second step.
        if (const std::string* text = chosen->find(key)) return *text;
    }
    return std::string(key);
}

std::string LocalizationTables::text(std::string_view key, const std::vector<foundation::FormatValue>& arguments,
                                     std::string_view language) const {
    // Without arguments the text is final: a percent sign in it is meant literally.
    if (arguments.empty()) return lookup(key, language);
    // Plurals come from the same language as the strings. A language with strings but no plural
    // entry for the key uses its own plain text below, not the English plural.
    if (const PluralTable* plurals = pluralTable(chosenLanguage(language))) {
        // The numbers are written in the language asked for, as for any other text.
        if (const PluralTable::Entry* entry = plurals->find(key)) return entry->text(arguments, language);
    }
    return foundation::Format::localized(lookup(key, language), arguments, language);
}

bool LocalizationTables::isKnownTranslation(std::string_view text, std::string_view key) const {
    if (text == key) return true;
    // Every language is searched, since the text may have been stored while another one was in
    // use.
    for (const auto& [language, table] : tables_) {
        const std::string* entry = table.find(key);
        if (entry != nullptr && *entry == text) return true;
    }
    return false;
}

}  // namespace vintrel
