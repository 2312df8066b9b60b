/*
 * Finds the language for sorting names by reading the environment's locale variables in order of
 * precedence.
 */
#include "catalog/CollationLanguage.h"

#include <cstdlib>

#include "platform/foundation/Languages.h"

namespace vintrel::CollationLanguage {

std::string current() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset, so the next one is tried.
        if (value == nullptr || *value == '\0') continue;
        if (auto identifier = foundation::Languages::identifierFromLocaleName(value))
            return foundation::Languages::languageCode(*identifier).value_or("");
        // A variable that is set but yields no identifier still ends the search.
        return "";
    }
    return "";
}

}  // namespace vintrel::CollationLanguage
