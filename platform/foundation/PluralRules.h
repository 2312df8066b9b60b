#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vintrel::foundation {

// The forms a language gives a counted word, named as a plural table names them: English
// has one and other ("1 file", "2 files"), Russian one, few, many and other ("1 файл",
// "2 файла", "5 файлов", "1,5 файла").
enum class PluralCategory { zero, one, two, few, many, other };

// The language's own plural rules (the Unicode locale data, through ICU). Safe from any
// thread; never throws.
namespace PluralRules {

// The category `count` takes in `language` ("en", "ru"); "other" for a language without rules.
PluralCategory category(std::int64_t count, std::string_view language);
PluralCategory category(double count, std::string_view language);

// Every category `language` uses, in the order of the enumeration; {other} for a language
// without rules. A plural table of the language gives a form for each.
std::vector<PluralCategory> categories(std::string_view language);

// The category's name in a plural table ("one", "few", …) and back; nothing for another name.
std::string_view keyword(PluralCategory category);
std::optional<PluralCategory> categoryNamed(std::string_view keyword);

}  // namespace PluralRules
}  // namespace vintrel::foundation
