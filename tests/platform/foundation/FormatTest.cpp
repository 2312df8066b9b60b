/*
 * Checks how format strings are filled from a list of typed arguments and how numbers are spelled
 * for a language. Placeholders take arguments from left to right, and whatever cannot be filled
 * stays in the output as written. Inserted text is final, whether it comes from an argument or
 * from the callback that answers named plural variables. Number formatting is also tested alone,
 * with extreme values and unusable language names.
 */
#include "platform/foundation/FormatVariables.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace vintrel::foundation {
namespace {

TEST(FormatTest, FillsPlaceholdersInOrderWithTheLanguagesNumbers) {
    const struct {
        std::string_view format;
        std::vector<FormatValue> arguments;
        std::string_view language;
        std::string_view result;
    } cases[] = {
        {"Version %@ is available", {std::string("2.1")}, "ru", "Version 2.1 is available"},
        {"%@ and %@", {std::int64_t{1}, 2.5}, "en", "1 and 2.5"},
        {"%@ and %@", {std::int64_t{1}, 2.5}, "ru", "1 and 2,5"},
        {"Version %@", {std::int64_t{12345}}, "ru", "Version 12345"},      // no grouping separators
        {"%@", {std::int64_t{-3}}, "en", "-3"},
        {"%@", {0.1}, "en", "0.1"},                                        // shortest round-trip digits
        {"%@", {1.0}, "en", "1"},
        {"%d applications", {std::int64_t{3}}, "en", "3 applications"},
        {"%lld of %ld", {std::int64_t{1}, std::int64_t{2}}, "en", "1 of 2"},
        {"100%% of %@", {std::string("x")}, "en", "100% of x"},
        {"Could not move \xE2\x80\x9C%@\xE2\x80\x9D: %@", {std::string("A.app"), std::string("denied")}, "en",
         "Could not move \xE2\x80\x9C" "A.app\xE2\x80\x9D: denied"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format::localized(c.format, c.arguments, c.language), c.result) << c.format;
    }
}

// Running out of arguments is not an error. In "%@ and %@" with only "a", the first placeholder is
// filled and the second stays as text. An unknown "%s" must not use up an argument, or the "%@"
// after it would find none.
TEST(FormatTest, NeverReadsPastItsArgumentsNorRescansWhatItInserted) {
    const struct {
        std::string_view format;
        std::vector<FormatValue> arguments;
        std::string_view result;
    } cases[] = {
        {"%@", {}, "%@"},                                                    // missing: left as written
        {"%@ and %@", {std::string("a")}, "a and %@"},
        {"%@ %@", {std::string("%@"), std::string("x")}, "%@ x"},            // inserted text is final
        {"%@", {std::string("%d %%")}, "%d %%"},
        {"%s %@", {std::string("a")}, "%s a"},                              // unknown sequences take nothing
        {"50%", {std::string("a")}, "50%"},
        {"%", {}, "%"},
        {"%@", {std::string("a"), std::string("b")}, "a"},                   // extra arguments are ignored
        {"", {std::string("a")}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Format::localized(c.format, c.arguments, "en"), c.result) << c.format;
}

// A plural table's "%#@name@" takes its argument in turn with the other placeholders and
// becomes what the table answers for it, never scanned again.
TEST(FormatTest, VariablesTakeTheirArgumentInTurn) {
    // Stands in for a plural table. It formats its argument in Russian, so 2.5 shows as "2,5"
    // although the outer call asks for English, and it ends with " %@" as a trap: a second scan of
    // the answer would fill that in and take the argument meant for the next placeholder.
    const Format::VariableText variable = [](std::string_view name, const FormatValue& argument) {
        return "<" + std::string(name) + "=" + Format::localized("%@", {argument}, "ru") + " %@>";
    };
    const struct {
        std::string_view format;
        std::vector<FormatValue> arguments;
        std::string_view result;
    } cases[] = {
        {"%#@pages@", {std::int64_t{3}}, "<pages=3 %@>"},
        {"%@: %#@pages@, %#@blocks_2@ of %d", {std::string("A"), std::int64_t{1}, 2.5, std::int64_t{4}},
         "A: <pages=1 %@>, <blocks_2=2,5 %@> of 4"},
        {"%#@pages@ and %#@blocks@", {std::int64_t{1}}, "<pages=1 %@> and %#@blocks@"},  // none left: as written
        {"%%#@pages@ %@", {std::string("x")}, "%#@pages@ x"},                          // an escaped percent sign
        {"%#@@ %#@a b@ %#@x", {std::string("x")}, "%#@@ %#@a b@ %#@x"},                 // no name, or not closed
    };
    for (const auto& c : cases) EXPECT_EQ(Format::localized(c.format, c.arguments, "en", variable), c.result) << c.format;
    // Without a table the placeholder is an unknown sequence, as it always was.
    EXPECT_EQ(Format::localized("%#@pages@ %@", {std::string("x")}, "en"), "%#@pages@ x");
    // Names come back in order of appearance. The escaped "%%#@no@", the plain "%@" and the
    // unclosed "%#@" at the end add nothing.
    EXPECT_EQ(Format::variableNames("%#@pages@, %%#@no@ %@ %#@blocks@%#@"), (std::vector<std::string>{"pages", "blocks"}));
}

TEST(FormatTest, OddNumbersAndLanguagesStillFormat) {
    // For values that are not finite only some text is demanded, since its spelling is left open.
    EXPECT_FALSE(Format::number(std::numeric_limits<double>::quiet_NaN(), "en").empty());
    EXPECT_FALSE(Format::number(std::numeric_limits<double>::infinity(), "ru").empty());
    // The smallest 64-bit integer has no positive counterpart, so code that negates first and then
    // prints would overflow here.
    EXPECT_EQ(Format::number(std::numeric_limits<std::int64_t>::min(), "en"), "-9223372036854775808");
    // A language that cannot be understood must still give plain digits, and an empty one gives a
    // point as the decimal mark.
    EXPECT_EQ(Format::number(std::int64_t{7}, "not a language \xFF"), "7");
    EXPECT_EQ(Format::number(2.5, ""), "2.5");
}

}  // namespace
}  // namespace vintrel::foundation
