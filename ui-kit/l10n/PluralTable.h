#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/FormatVariables.h"
#include "platform/foundation/PluralRules.h"

namespace vintrel {

// A plural table that could not be read; the message names the entry.
class PluralTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One language's counted texts, read from the "Localizable.stringsdict" form beside its
// "Localizable.strings": a property list whose keys are keys of the strings table.
//
//     <key>%d applications</key>
//     <dict>
//         <key>NSStringLocalizedFormatKey</key>
//         <string>%#@applications@</string>
//         <key>applications</key>
//         <dict>
//             <key>NSStringFormatSpecTypeKey</key>
//             <string>NSStringPluralRuleType</string>
//             <key>NSStringFormatValueTypeKey</key>
//             <string>d</string>
//             <key>one</key>
//             <string>%d application</string>
//             <key>other</key>
//             <string>%d applications</string>
//         </dict>
//     </dict>
//
// The format's "%#@name@" takes the next argument, as a "%@" would, and becomes the form of
// the variable `name` that the language's rules pick for that number ("zero", "one", "two",
// "few", "many", "other"), with the form's own placeholder filled from the same argument.
// Other placeholders of the format take their arguments as in the strings table.
class PluralTable {
public:
    struct Variable {
        std::map<foundation::PluralCategory, std::string> forms;
        // The form for `category`, else the "other" form, else nothing.
        const std::string* form(foundation::PluralCategory category) const;
    };
    struct Entry {
        std::string format;
        std::map<std::string, Variable, std::less<>> variables;

        // The text for these arguments in `language`: each variable's form chosen by its
        // number (a text argument takes the "other" form). Never throws.
        std::string text(const std::vector<foundation::FormatValue>& arguments, std::string_view language) const;
    };

    PluralTable() = default;

    // Throws PluralTableError for anything outside that form: not a property list, an entry
    // without its format, a variable the format names but the entry lacks, a rule type other
    // than plural, or a form under a name that is no plural category.
    static PluralTable parse(std::string_view bytes);

    // The entry for `key`, or nullptr.
    const Entry* find(std::string_view key) const;
    const std::map<std::string, Entry, std::less<>>& entries() const { return entries_; }

private:
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace vintrel
