#include "ui-kit/l10n/StringsTable.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/foundation/PluralRules.h"
#include "ui-kit/l10n/DashboardLocalization.h"
#include "ui-kit/l10n/LocalizationTables.h"
#include "ui-kit/l10n/PluralTable.h"

namespace vintrel {
namespace {

std::string readResource(const std::string& relative) {
    std::ifstream in(std::string(VINTREL_SOURCE_DIR) + "/resources/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The placeholders of a text, in order: translations must keep them in number and kind.
std::vector<std::string> placeholders(const std::string& text) {
    static const std::regex pattern("%(%|@|d|ld|lld)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        if ((*it)[0] != "%%") found.push_back((*it)[0]);
    }
    return found;
}

TEST(StringsTableTest, ReadsCommentsEscapesAndLastEntryWins) {
    const std::string text =
        "\xEF\xBB\xBF/* a block comment\n   over lines with \"quotes\" = ; */\n"
        "// a line comment\n"
        "\"plain\" = \"Plain\";\n"
        "\"quote \\\" and \\\\\" = \"tab\\there\\nnew line\\r\";\n"
        "  \"apostrophe\"=\"it\\'s\" ;  // trailing comment\n"
        "\"unicode\" = \"\\U2192 \\u00e9 \\uD83C\\uDDF7\\uD83C\\uDDFA\";\n"
        "\"multi\" = \"line one\nline two\";\n"
        "\"plain\" = \"Second\";\n"
        "\"\" = \"empty key\";";
    const StringsTable table = StringsTable::parse(text);
    EXPECT_EQ(table.size(), 6u);
    EXPECT_EQ(*table.find("plain"), "Second");
    EXPECT_EQ(*table.find("quote \" and \\"), "tab\there\nnew line\r");
    EXPECT_EQ(*table.find("apostrophe"), "it's");
    EXPECT_EQ(*table.find("unicode"), "\xE2\x86\x92 \xC3\xA9 \xF0\x9F\x87\xB7\xF0\x9F\x87\xBA");
    EXPECT_EQ(*table.find("multi"), "line one\nline two");
    EXPECT_EQ(*table.find(""), "empty key");
    EXPECT_EQ(table.find("missing"), nullptr);
    EXPECT_EQ(StringsTable::parse("").size(), 0u);
    EXPECT_EQ(StringsTable::parse("  /* only a comment */ \n// and another").size(), 0u);
}

TEST(StringsTableTest, DamagedTablesAreRefusedWithTheirLine) {
    const struct {
        std::string_view text;
        std::size_t line;
    } cases[] = {
        {"\"a\" = \"b\"", 1},                 // no semicolon
        {"\"a\" \"b\";", 1},                  // no equals sign
        {"\"a\" = b;", 1},                    // unquoted text
        {"\n\n\"a\" = \"b", 3},               // text not closed
        {"\"a\" = \"b\\", 1},                 // ends inside an escape
        {"\"a\" = \"\\q\";", 1},              // unknown escape
        {"\"a\" = \"\\u12\";", 1},            // short \u escape
        {"\"a\" = \"\\uD83C\";", 1},          // lone high surrogate
        {"\"a\" = \"\\uDC00\";", 1},          // lone low surrogate
        {"\"a\" = \"\\u0000\";", 1},
        {"\n/* not closed", 2},
        {"\"a\" = \"\xFF\";", 1},             // not UTF-8
        {"\"a\" = \"\xE2\x82\";", 1},         // truncated UTF-8
        {"\"a\" = \"b\";\n;", 2},             // stray semicolon
        {"/", 1},
    };
    for (const auto& c : cases) {
        try {
            StringsTable::parse(c.text);
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const StringsTableError& error) {
            EXPECT_EQ(error.line(), c.line) << c.text << " — " << error.what();
        }
    }
}

TEST(StringsTableTest, ADamagedTableFallsBackToEnglishWithoutFailingTheOthers) {
    const auto tables = LocalizationTables::parse({
        {"en", "\"Recents\" = \"Recents\";"},
        {"ru", "\"Recents\" = \"Недавние\"\n\"Cancel\" = \"Отменить\";"},  // missing semicolon
    });
    EXPECT_EQ(tables.table("ru"), nullptr);
    EXPECT_EQ(tables.lookup("Recents", "ru"), "Recents");
    EXPECT_EQ(tables.lookup("Cancel", "ru"), "Cancel");
    EXPECT_TRUE(tables.isKnownTranslation("Recents", "Recents"));
    EXPECT_FALSE(tables.isKnownTranslation("Недавние", "Recents"));

    const auto none = LocalizationTables::parse({});
    EXPECT_EQ(none.lookup("Recents", "ru"), "Recents");
    EXPECT_TRUE(none.isKnownTranslation("Recents", "Recents"));
}

TEST(StringsTableTest, ShippedTablesAreCompleteAndEmbeddedAsWritten) {
    const StringsTable en = StringsTable::parse(readResource("en.lproj/Localizable.strings"));
    const StringsTable ru = StringsTable::parse(readResource("ru.lproj/Localizable.strings"));
    ASSERT_GT(en.size(), 0u);

    for (const auto& [key, text] : en.entries()) {
        // A language's name is stored under its own code, so English names them too.
        const bool languageName = std::find(DashboardLocalization::supportedLanguageCodes.begin(),
                                            DashboardLocalization::supportedLanguageCodes.end(), key) !=
                                  DashboardLocalization::supportedLanguageCodes.end();
        if (!languageName) EXPECT_EQ(text, key) << "the English table maps each key to itself";
        const std::string* russian = ru.find(key);
        ASSERT_NE(russian, nullptr) << "no Russian text for: " << key;
        EXPECT_FALSE(russian->empty()) << key;
        EXPECT_EQ(placeholders(*russian), placeholders(key)) << key;
    }
    for (const auto& [key, text] : ru.entries()) {
        EXPECT_NE(en.find(key), nullptr) << "Russian entry without an English key: " << key;
    }

    // What the program reads is what the resource files say.
    const LocalizationTables& embedded = LocalizationTables::embedded();
    ASSERT_NE(embedded.table("en"), nullptr);
    ASSERT_NE(embedded.table("ru"), nullptr);
    EXPECT_EQ(embedded.table("en")->entries(), en.entries());
    EXPECT_EQ(embedded.table("ru")->entries(), ru.entries());
}

// A plural table counts what its strings table's key counts: each entry sits beside a key of
// the strings table, takes the key's arguments in the key's order (a variable stands for one
// of them), and gives every form the language's rules can ask for, each with its number.
TEST(StringsTableTest, ShippedPluralTablesGiveEveryFormOfTheirKeys) {
    const LocalizationTables& embedded = LocalizationTables::embedded();
    for (const std::string language : {"en", "ru"}) {
        const PluralTable plurals = PluralTable::parse(readResource(language + ".lproj/Localizable.stringsdict"));
        const StringsTable strings = StringsTable::parse(readResource(language + ".lproj/Localizable.strings"));
        ASSERT_GT(plurals.entries().size(), 0u) << language;
        const auto categories = foundation::PluralRules::categories(language);
        for (const auto& [key, entry] : plurals.entries()) {
            EXPECT_NE(strings.find(key), nullptr) << language << ": a plural entry without its key: " << key;
            std::string format = entry.format;
            for (const auto& [name, variable] : entry.variables) {
                for (foundation::PluralCategory category : categories) {
                    const auto form = variable.forms.find(category);
                    ASSERT_NE(form, variable.forms.end())
                        << language << ": " << key << ": " << name << " lacks " << foundation::PluralRules::keyword(category);
                    EXPECT_EQ(placeholders(form->second).size(), 1u) << language << ": " << form->second;
                }
                // The variable takes one argument, as a placeholder of the key does.
                format.replace(format.find("%#@" + name + "@"), name.size() + 4, "%@");
            }
            EXPECT_EQ(placeholders(format).size(), placeholders(key).size()) << language << ": " << key;
        }
        // What the program reads is what the resource file says.
        ASSERT_NE(embedded.pluralTable(language), nullptr) << language;
        EXPECT_EQ(embedded.pluralTable(language)->entries().size(), plurals.entries().size()) << language;
    }
}

}  // namespace
}  // namespace vintrel
