#pragma once
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui-kit/l10n/StringsTable.h"

namespace vintrel {

// The string tables of the supported languages, parsed once. A table that fails to parse is
// left out (with one line in the log), so its language answers with the English keys.
class LocalizationTables {
public:
    // The English table stands in for a language that has no table, as the development
    // language does for a missing localisation.
    static constexpr std::string_view developmentLanguage = "en";

    LocalizationTables() = default;
    // `sources` pairs a language code with the table's text.
    static LocalizationTables parse(const std::vector<std::pair<std::string, std::string_view>>& sources);

    // The tables compiled into the program; built on first use, safe from any thread.
    static const LocalizationTables& embedded();

    // The entry for `key` in `language`'s table (the development table when the language has
    // none), or the key itself.
    std::string lookup(std::string_view key, std::string_view language) const;
    // True when `text` is the key or the key's entry in any table.
    bool isKnownTranslation(std::string_view text, std::string_view key) const;

    const StringsTable* table(std::string_view language) const;

private:
    std::map<std::string, StringsTable, std::less<>> tables_;
};

}  // namespace vintrel
