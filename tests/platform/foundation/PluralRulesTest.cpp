/*
 * Checks how a count and a language code lead to a plural category, and which categories a
 * language uses. The counts sit in a table whose loop prints language and count when a case fails.
 */
#include "platform/foundation/PluralRules.h"

#include <gtest/gtest.h>

namespace vintrel::foundation {
namespace {

using C = PluralCategory;

TEST(PluralRulesTest, CountsTakeTheirLanguagesForm) {
    const struct {
        std::string_view language;
        std::int64_t count;
        PluralCategory category;
    } cases[] = {
        {"en", 0, C::other},  {"en", 1, C::one},   {"en", 2, C::other},  {"en", 5, C::other},
        {"ru", 1, C::one},    {"ru", 2, C::few},   {"ru", 5, C::many},   {"ru", 11, C::many},
        {"ru", 21, C::one},   {"ru", 22, C::few},  {"ru", 25, C::many},  {"ru", 111, C::many},
        {"ru", 0, C::many},   {"ru", 14, C::many}, {"ru", 104, C::few},
        // Past the 32-bit range the last digits still decide.
        {"ru", 3'000'000'001, C::one},
        {"ru", 3'000'000'012, C::many},
        {"xx", 1, C::other},  // no rules: the one form every table has
    };
    for (const auto& c : cases)
        EXPECT_EQ(PluralRules::category(c.count, c.language), c.category) << c.language << " " << c.count;
    // A fraction: Russian's fourth form.
    EXPECT_EQ(PluralRules::category(1.5, "ru"), C::other);
    // A double with a whole value takes the integer's form, so 1.0 is one, while 1.5 above is
    // other.
    EXPECT_EQ(PluralRules::category(1.0, "en"), C::one);
}

TEST(PluralRulesTest, EachLanguageNamesTheFormsItsTablesNeed) {
    EXPECT_EQ(PluralRules::categories("en"), (std::vector<C>{C::one, C::other}));
    EXPECT_EQ(PluralRules::categories("ru"), (std::vector<C>{C::one, C::few, C::many, C::other}));
    // Round trip over all six categories: keyword and categoryNamed must stay inverse to each
    // other.
    for (C category : {C::zero, C::one, C::two, C::few, C::many, C::other})
        EXPECT_EQ(PluralRules::categoryNamed(PluralRules::keyword(category)), category);
    // The lookup is exact: a capital letter or a misspelling gives nullopt.
    EXPECT_EQ(PluralRules::categoryNamed("One"), std::nullopt);
    EXPECT_EQ(PluralRules::categoryNamed("fwe"), std::nullopt);
}

}  // namespace
}  // namespace vintrel::foundation
