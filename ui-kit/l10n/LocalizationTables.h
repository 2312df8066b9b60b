#pragma once
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Format.h"
#include "ui-kit/l10n/PluralTable.h"
#include "ui-kit/l10n/StringsTable.h"

namespace vintrel {

// The string tables of the supported languages and their plural tables, parsed once. A table
// that fails to parse is left out (with one line in the log): a strings table's language then
// answers with the English keys, a plural table's with its strings table's texts.
class LocalizationTables {
public:
    // The English table stands in for a language that has no table, as the development
    // language does for a missing localisation.
    static constexpr std::string_view developmentLanguage = "en";

    struct Source {
        std::string language;
        std::string_view strings;  // "Localizable.strings"
        std::string_view plurals;  // "Localizable.stringsdict"; empty for none
    };

    LocalizationTables() = default;
    static LocalizationTables parse(const std::vector<Source>& sources);

    // The tables compiled into the program; built on first use, safe from any thread.
    static const LocalizationTables& embedded();

    // The entry for `key` in `language`'s table (the development table when the language has
    // none), or the key itself.
    std::string lookup(std::string_view key, std::string_view language) const;
    // The text for `key` filled with `arguments` in `language`: the plural table's entry where
    // that language's table has one (chosen as lookup chooses), else lookup's text formatted.
    std::string text(std::string_view key, const std::vector<foundation::FormatValue>& arguments,
                     std::string_view language) const;
    // True when `text` is the key or the key's entry in any table.
    bool isKnownTranslation(std::string_view text, std::string_view key) const;

    const StringsTable* table(std::string_view language) const;
    const PluralTable* pluralTable(std::string_view language) const;

private:
    // The language whose tables answer for `language`: itself, or the development language.
    std::string_view chosenLanguage(std::string_view language) const;

    std::map<std::string, StringsTable, std::less<>> tables_;
    std::map<std::string, PluralTable, std::less<>> pluralTables_;
};

}  // namespace vintrel
