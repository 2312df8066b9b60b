#include "platform/foundation/TextServices.h"

#include <gtest/gtest.h>

namespace vintrel::foundation {
namespace {

using namespace TextServices;

TEST(TextServicesTest, GraphemeCountCountsWhatPeopleSeeAsOneCharacter) {
    const struct {
        std::string_view text;
        std::size_t count;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"e\xCC\x81", 1},                                      // e + combining acute
        {"\xF0\x9F\x87\xB7\xF0\x9F\x87\xBA", 1},               // a flag: two regional indicators
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 1},  // ZWJ family
        {"\r\n", 1},
        {"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", 4},               // Ёлка
        {"\xFF\xFE", 2},                                       // malformed bytes count as one each
    };
    for (const auto& c : cases) EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
}

TEST(TextServicesTest, TrimmingRemovesUnicodeWhiteSpaceOnlyAtTheEnds) {
    const struct {
        std::string_view text;
        std::string_view trimmed;
    } cases[] = {
        {"  a b  ", "a b"},
        {"\t\r\n", ""},
        {"", ""},
        {"\xC2\xA0\xE3\x80\x80x\xE2\x80\xA8\n", "x"},       // no-break space, ideographic space, line separator
        {"\xC2\x85word\x0B", "word"},                         // NEL and vertical tab
        {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},                   // zero-width space is not white space
        {" a\xFF ", "a\xFF"},                                 // malformed bytes are kept as they are
        {"\xFF", "\xFF"},
        {" \xE2\x80", "\xE2\x80"},                            // truncated sequence at the end
    };
    for (const auto& c : cases) EXPECT_EQ(trimmingWhitespaceAndNewlines(c.text), c.trimmed) << c.text;
}

TEST(TextServicesTest, CanonicalEquivalenceIgnoresHowAccentsAreEncoded) {
    const std::string composed = "caf\xC3\xA9";       // é as one code point
    const std::string decomposed = "cafe\xCC\x81";    // e + combining acute
    EXPECT_EQ(normalizedNFC(decomposed), composed);
    EXPECT_TRUE(canonicallyEqual(composed, decomposed));
    EXPECT_FALSE(canonicallyEqual(composed, "cafe"));
    EXPECT_EQ(canonicalCompare(composed, decomposed), std::strong_ordering::equal);
    EXPECT_EQ(canonicalCompare("a", "b"), std::strong_ordering::less);
    EXPECT_EQ(canonicalCompare("Z", "a"), std::strong_ordering::less);  // code-point order, case counts
    EXPECT_FALSE(canonicallyEqual("\xFF", "a"));                       // no crash on malformed input
}

TEST(TextServicesTest, LocalizedStandardCompareOrdersNumbersByValueAndIgnoresCase) {
    const struct {
        std::string_view a, b;
        std::weak_ordering order;
    } cases[] = {
        {"File 2", "file 10", std::weak_ordering::less},
        {"Item 010", "Item 9", std::weak_ordering::greater},
        {"abc", "ABC", std::weak_ordering::equivalent},
        {"abc", "abd", std::weak_ordering::less},
        {"e", "\xC3\xA9", std::weak_ordering::less},           // diacritics still tell texts apart
        {"cafe\xCC\x81", "caf\xC3\xA9", std::weak_ordering::equivalent},
        {"", "a", std::weak_ordering::less},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localizedStandardCompare(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(localizedStandardCompare(c.b, c.a), 0 <=> c.order) << c.b << " vs " << c.a;
    }
    // Russian collation puts Cyrillic in alphabet order; malformed bytes do not crash.
    EXPECT_EQ(localizedStandardCompare("\xD0\xB0", "\xD1\x8F", "ru"), std::weak_ordering::less);  // а < я
    (void)localizedStandardCompare("\xFF\xFE", "a", "ru");
}

// Sorting by keys must give exactly the comparison's order, every pair, in every language.
TEST(TextServicesTest, SortKeysOrderTextsAsTheComparisonDoes) {
    const std::vector<std::string> texts{
        "File 2", "file 10", "Item 010", "Item 9", "abc", "ABC", "abd", "e", "\xC3\xA9", "cafe\xCC\x81", "caf\xC3\xA9", "",
        "\xD0\xB0", "\xD1\x8F", "\xD0\x81lka", "\xD0\x95lka", "\xFF\xFE", "a\xFF", "a\xC3", "\xEF\xBC\xA1pp",  // Ａpp
        "App 2.0", "App 2.10", "App  2", "Ärger", "Zoo", "zoo 007", "zoo 7", "日本", "-dash", "_under", "x\x01y"};
    for (const char* language : {"", "en", "ru", "de", "sv"})
        for (const auto& a : texts)
            for (const auto& b : texts)
                EXPECT_EQ(localizedStandardSortKey(a, language).compare(localizedStandardSortKey(b, language)) <=> 0,
                          localizedStandardCompare(a, b, language))
                    << language << ": " << a << " vs " << b;
}

TEST(TextServicesTest, FoldingRemovesCaseDiacriticsAndWidth) {
    const struct {
        std::string_view text;
        FoldingOptions options;
        std::string_view folded;
    } cases[] = {
        {"Caf\xC3\xA9", {}, "cafe"},
        {"\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3\xEF\xBC\x91", {}, "abc1"},       // ＡＢＣ１
        {"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", {}, "\xD0\xB5\xD0\xBB\xD0\xBA\xD0\xB0"},  // Ёлка → елка
        {"Stra\xC3\x9F" "e", {}, "strasse"},
        {"\xEF\xBC\xA1" "B\xC3\xA9", {.caseInsensitive = false, .diacriticInsensitive = false}, "AB\xC3\xA9"},
        {"Caf\xC3\xA9", {.caseInsensitive = false, .widthInsensitive = false}, "Cafe"},
        {"\xEF\xAC\x81", {.caseInsensitive = false}, "\xEF\xAC\x81"},   // a ligature is not a width variant
        {"", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(folded(c.text, c.options), c.folded) << c.text;
    EXPECT_EQ(folded("a\xFF"), "a\xEF\xBF\xBD");  // malformed input reads as U+FFFD
}

}  // namespace
}  // namespace vintrel::foundation
