/*
 * Parses a property list of plural entries up front and later turns an entry plus its arguments
 * into finished text. Parsing goes from the table to its entries to their variables and stops at
 * the first fault with a PluralTableError, so a parsed entry has a form for at least one category
 * of each variable its format names. Lookup is separate: find() hands out a pointer into the
 * table, and text() picks forms by number without throwing for a bad argument or format.
 */
#include "ui-kit/l10n/PluralTable.h"

#include <variant>

#include "platform/foundation/PropertyList.h"

namespace vintrel {
namespace {

using foundation::PluralCategory;
using foundation::PropertyList;

constexpr std::string_view kFormatKey = "NSStringLocalizedFormatKey";
constexpr std::string_view kSpecTypeKey = "NSStringFormatSpecTypeKey";
constexpr std::string_view kValueTypeKey = "NSStringFormatValueTypeKey";
constexpr std::string_view kPluralRuleType = "NSStringPluralRuleType";

[[noreturn]] void fail(std::string_view key, const std::string& message) {
    throw PluralTableError("“" + std::string(key) + "”: " + message);
}

PluralTable::Variable readVariable(std::string_view key, std::string_view name, const PropertyList& value) {
    const PropertyList::Dictionary* fields = value.dictionaryValue();
    if (fields == nullptr) fail(key, "the variable " + std::string(name) + " is not a dictionary");
    // An absent type key compares unequal as well, so it ends in the same error as a wrong one.
    if (value.stringForKey(kSpecTypeKey) != std::string(kPluralRuleType))
        fail(key, "the variable " + std::string(name) + " is no plural rule");
    PluralTable::Variable variable;
    for (const auto& [field, form] : *fields) {
        // These two keys describe the variable and are not forms. Any other key has to name a
        // plural category, so a misspelt "othr" fails the parse instead of being lost.
        if (field == kSpecTypeKey || field == kValueTypeKey) continue;
        const auto category = foundation::PluralRules::categoryNamed(field);
        if (!category) fail(key, "“" + field + "” of " + std::string(name) + " is no plural category");
        if (form.stringValue() == nullptr) fail(key, "the form " + field + " of " + std::string(name) + " is no text");
        variable.forms.emplace(*category, *form.stringValue());
    }
    // "other" is not demanded here: a variable with just "one" passes, and form() then returns
    // nullptr for the remaining categories.
    if (variable.forms.empty()) fail(key, "the variable " + std::string(name) + " has no forms");
    return variable;
}

PluralTable::Entry readEntry(std::string_view key, const PropertyList& value) {
    if (value.dictionaryValue() == nullptr) fail(key, "the entry is not a dictionary");
    auto format = value.stringForKey(kFormatKey);
    if (!format) fail(key, "the entry has no " + std::string(kFormatKey));
    PluralTable::Entry entry;
    entry.format = std::move(*format);
    // The format decides which variables are read. An extra dictionary in the entry that the
    // format does not name is neither checked nor kept.
    for (const std::string& name : foundation::Format::variableNames(entry.format)) {
        const PropertyList* variable = value.valueForKey(name);
        if (variable == nullptr) fail(key, "the format names " + name + ", which the entry lacks");
        entry.variables.insert_or_assign(name, readVariable(key, name, *variable));
    }
    return entry;
}

// Integers and reals go to separate overloads of the rules; an argument of another type has no
// number to judge and counts as "other".
PluralCategory categoryOf(const foundation::FormatValue& argument, std::string_view language) {
    if (const auto* integer = std::get_if<std::int64_t>(&argument))
        return foundation::PluralRules::category(*integer, language);
    if (const auto* real = std::get_if<double>(&argument)) return foundation::PluralRules::category(*real, language);
    return PluralCategory::other;
}

}  // namespace

const std::string* PluralTable::Variable::form(PluralCategory category) const {
    if (auto it = forms.find(category); it != forms.end()) return &it->second;
    if (auto it = forms.find(PluralCategory::other); it != forms.end()) return &it->second;
    return nullptr;
}

std::string PluralTable::Entry::text(const std::vector<foundation::FormatValue>& arguments,
                                     std::string_view language) const {
    try {
        return foundation::Format::localized(
            format, arguments, language, [&](std::string_view name, const foundation::FormatValue& argument) {
                const auto variable = variables.find(name);
                const std::string* form =
                    variable == variables.end() ? nullptr : variable->second.form(categoryOf(argument, language));
                // No matching form, or no such variable, shows the bare argument. With "one" as
                // the sole form and an argument whose category is "other", the number itself
                // stands in the text.
                if (form == nullptr) return foundation::Format::localized("%@", {argument}, language);
                return foundation::Format::localized(*form, {argument}, language);
            });
    } catch (...) {
        // The raw format, placeholders included, is the last resort, so a caller still has
        // something to show.
        return format;
    }
}

PluralTable PluralTable::parse(std::string_view bytes) {
    const auto list = PropertyList::parse(bytes);
    if (!list || list->dictionaryValue() == nullptr) throw PluralTableError("the table is no property list dictionary");
    PluralTable table;
    for (const auto& [key, value] : *list->dictionaryValue()) table.entries_.emplace(key, readEntry(key, value));
    return table;
}

// The pointer refers into the table and is good as long as the table lives and is not assigned
// over.
const PluralTable::Entry* PluralTable::find(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace vintrel
