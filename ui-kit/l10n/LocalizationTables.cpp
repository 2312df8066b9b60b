#include "ui-kit/l10n/LocalizationTables.h"

#include "platform/foundation/Log.h"
#include "ui-kit/l10n/EmbeddedStringTables.h"

namespace vintrel {

LocalizationTables LocalizationTables::parse(const std::vector<std::pair<std::string, std::string_view>>& sources) {
    LocalizationTables tables;
    for (const auto& [language, text] : sources) {
        try {
            tables.tables_.insert_or_assign(language, StringsTable::parse(text));
        } catch (const StringsTableError& error) {
            foundation::log("The " + language + " string table could not be read (" + error.what() +
                            "); its texts are shown in English");
        }
    }
    return tables;
}

const LocalizationTables& LocalizationTables::embedded() {
    // A function-local static: concurrent first calls build the tables once.
    static const LocalizationTables tables = [] {
        std::vector<std::pair<std::string, std::string_view>> sources;
        for (std::size_t i = 0; i < l10n_detail::kEmbeddedStringTableCount; ++i) {
            const auto& table = l10n_detail::kEmbeddedStringTables[i];
            sources.emplace_back(table.languageCode,
                                 std::string_view(reinterpret_cast<const char*>(table.bytes), table.size));
        }
        return parse(sources);
    }();
    return tables;
}

const StringsTable* LocalizationTables::table(std::string_view language) const {
    const auto it = tables_.find(language);
    return it == tables_.end() ? nullptr : &it->second;
}

std::string LocalizationTables::lookup(std::string_view key, std::string_view language) const {
    const StringsTable* chosen = table(language);
    if (chosen == nullptr) chosen = table(developmentLanguage);
    if (chosen != nullptr) {
        if (const std::string* text = chosen->find(key)) return *text;
    }
    return std::string(key);
}

bool LocalizationTables::isKnownTranslation(std::string_view text, std::string_view key) const {
    if (text == key) return true;
    for (const auto& [language, table] : tables_) {
        const std::string* entry = table.find(key);
        if (entry != nullptr && *entry == text) return true;
    }
    return false;
}

}  // namespace vintrel
