#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Format.h"

// Formats whose placeholders also name variables, as a plural table writes them; kept apart
// from Format.h, which nearly every file includes, since only the text lookup needs them.
namespace vintrel::foundation::Format {

// The text a "%#@name@" placeholder stands for, given the argument it takes: a plural table
// picks the counted word's form from the number.
using VariableText = std::function<std::string(std::string_view name, const FormatValue& argument)>;

// As localized(format, arguments, language), where each "%#@name@" also takes the next
// argument and becomes what `variable` answers for it, inserted as it is (never scanned
// again). Without an argument left it stays as written.
std::string localized(std::string_view format, const std::vector<FormatValue>& arguments,
                      std::string_view language, const VariableText& variable);

// The names of the "%#@name@" placeholders of `format`, in order (a "%%" is no start of one).
std::vector<std::string> variableNames(std::string_view format);

}  // namespace vintrel::foundation::Format
