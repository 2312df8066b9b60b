#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vintrel::foundation {

// One argument of a format: a text, inserted as it is, or a number, written with the
// language's digits and decimal separator.
using FormatValue = std::variant<std::string, std::int64_t, double>;

namespace Format {

// Fills `format` from left to right: each "%@" (and each "%d", "%ld", "%lld") takes the
// next argument; "%%" is one percent sign. The format is read once: a substituted text is
// never scanned again, so a "%@" inside an argument stays as it is. A placeholder left
// without an argument stays as written (nothing is read past the arguments, and the gap
// stays visible); extra arguments are ignored; any other "%" sequence is copied unchanged.
// `language` is a code such as "en" or "ru" ("" for the root locale). Never throws.
std::string localized(std::string_view format, const std::vector<FormatValue>& arguments,
                      std::string_view language);

// Numbers as "%@" writes them: no grouping separators (a year or a version stays "2024"),
// the language's decimal separator, and the shortest digits that read back to the same
// double ("2.1", not "2.1000000000000001").
std::string number(std::int64_t value, std::string_view language);
std::string number(double value, std::string_view language);

}  // namespace Format
}  // namespace vintrel::foundation
