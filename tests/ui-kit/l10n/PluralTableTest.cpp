/*
 * Tests plural tables at three levels: parsing one table and filling its entries, combining plural
 * and strings tables for several languages, and reading the program's own counted texts through
 * L10n::tr. The small helpers build property lists from the inside out: form makes one plural
 * form, variable groups forms, entry adds the format that refers to the variables, and plist wraps
 * the result as a document. They insert text without XML escaping, so a test can also pass in
 * malformed parts.
 */
#include "ui-kit/l10n/PluralTable.h"


#include <gtest/gtest.h>

#include "platform/foundation/Languages.h"
#include "platform/foundation/UserDefaults.h"
#include "ui-kit/l10n/L10n.h"
#include "ui-kit/l10n/LocalizationTables.h"

namespace vintrel {
namespace {

using foundation::PluralCategory;

// The body goes directly into the root dictionary, whose keys are the texts to look up.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

// The format names a variable as %#@name@, and the variables argument must hold a dictionary under
// the same name for the entry to be accepted.
std::string entry(const std::string& key, const std::string& format, const std::string& variables) {
    return "<key>" + key + "</key><dict><key>NSStringLocalizedFormatKey</key><string>" + format + "</string>" +
           variables + "</dict>";
}

// The type is a parameter so that a test can ask for a rule other than the plural one. The forms
// may be empty, which gives a variable with nothing to choose from.
std::string variable(const std::string& name, const std::string& forms,
                     const std::string& type = "NSStringPluralRuleType") {
    return "<key>" + name + "</key><dict><key>NSStringFormatSpecTypeKey</key><string>" + type +
           "</string><key>NSStringFormatValueTypeKey</key><string>d</string>" + forms + "</dict>";
}

std::string form(const std::string& category, const std::string& text) {
    return "<key>" + category + "</key><string>" + text + "</string>";
}

// Has only the forms English needs. Russian rules can also ask for "few" and "many", which makes
// this variable useful for testing the fallback to "other".
const std::string kFiles = variable("files", form("one", "%d file") + form("other", "%d files"));

// The variable takes the first argument and the plain %@ after it takes the next, so 1 and "Docs"
// give "1 file in Docs". The language passed to text() picks the plural rule, whichever words the
// forms contain.
TEST(PluralTableTest, AnEntryFillsEachVariableWithTheFormItsNumberTakes) {
    const PluralTable table = PluralTable::parse(plist(
        entry("%@ files in %@", "%#@files@ in %@", kFiles) +
        entry("%d files", "%#@files@",
              variable("files", form("one", "%d файл") + form("few", "%d файла") + form("many", "%d файлов") +
                                    form("other", "%d файла")))));
    const PluralTable::Entry* inFolder = table.find("%@ files in %@");
    ASSERT_NE(inFolder, nullptr);
    EXPECT_EQ(inFolder->text({std::int64_t{1}, std::string("Docs")}, "en"), "1 file in Docs");
    EXPECT_EQ(inFolder->text({std::int64_t{0}, std::string("Docs")}, "en"), "0 files in Docs");
    // A number given as text cannot be counted: the general form.
    EXPECT_EQ(inFolder->text({std::string("1"), std::string("Docs")}, "en"), "1 files in Docs");
    // Without arguments the format comes back untouched, with the variable's marker still in it.
    EXPECT_EQ(inFolder->text({}, "en"), "%#@files@ in %@");

    const PluralTable::Entry* russian = table.find("%d files");
    ASSERT_NE(russian, nullptr);
    // In Russian 21 ends in 1 but not in 11 and takes "one"; 12 is among 11 to 14 and takes
    // "many"; 1.5 is not whole and takes "other", written with a decimal comma.
    EXPECT_EQ(russian->text({std::int64_t{21}}, "ru"), "21 файл");
    EXPECT_EQ(russian->text({std::int64_t{12}}, "ru"), "12 файлов");
    EXPECT_EQ(russian->text({1.5}, "ru"), "1,5 файла");
    // A category the entry lacks falls back to its "other" form.
    EXPECT_EQ(inFolder->text({std::int64_t{3}, std::string("x")}, "ru"), "3 files in x");
    // An unknown key gives null rather than an exception, so callers must check before using the
    // entry.
    EXPECT_EQ(table.find("no such key"), nullptr);
}

TEST(PluralTableTest, AnythingOutsideTheFormIsRefused) {
    // The cases go from the outside in: text that is no property list, a root that is not a
    // dictionary, entries without a usable format or variable, and last variables with a wrong
    // rule type, a misspelt category, a form that is not a string, or no forms. One bad entry
    // makes parse throw for the whole table.
    const std::string cases[] = {
        "",
        "\"a\" = \"b\";",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>",
        plist("<key>k</key><string>no entry</string>"),
        plist("<key>k</key><dict><key>files</key><string>x</string></dict>"),  // no format
        plist(entry("k", "%#@files@", "")),                                      // the variable is missing
        plist(entry("k", "%#@files@", variable("files", form("one", "%d file"), "NSStringGenderRuleType"))),
        plist(entry("k", "%#@files@", variable("files", form("one", "%d file") + form("fwe", "%d files")))),
        plist(entry("k", "%#@files@", variable("files", "<key>one</key><integer>1</integer>"))),
        plist(entry("k", "%#@files@", variable("files", ""))),
        plist(entry("k", "%#@files@", "<key>files</key><string>x</string>")),
    };
    for (const auto& text : cases) EXPECT_THROW(PluralTable::parse(text), PluralTableError) << text;
}

TEST(PluralTableTest, ADamagedPluralTableLeavesItsLanguagesStrings) {
    const std::string good = plist(entry("%@ files", "%#@files@", kFiles));
    // The items are a language code, its strings table and, optionally, its plural table. A
    // damaged plural table is dropped on its own: parse does not throw, and the Russian strings
    // stay in use.
    const auto tables = LocalizationTables::parse({
        {"en", "\"%@ files\" = \"%@ files\";", good},
        {"ru", "\"%@ files\" = \"Файлов: %@\";", "<plist>"},  // damaged
        {"de", "\"x\" = \"y\";"},                            // no plural table at all
    });
    EXPECT_NE(tables.table("ru"), nullptr);
    EXPECT_EQ(tables.pluralTable("ru"), nullptr);
    // With no Russian plural table the plain string is formatted instead, which gives the same
    // wording for every count.
    EXPECT_EQ(tables.text("%@ files", {std::int64_t{1}}, "ru"), "Файлов: 1");
    EXPECT_EQ(tables.text("%@ files", {std::int64_t{1}}, "en"), "1 file");
    // A language without its own tables reads the development language's, plurals included.
    EXPECT_EQ(tables.text("%@ files", {std::int64_t{1}}, "fr"), "1 file");
    EXPECT_EQ(tables.text("%@ files", {std::int64_t{5}}, "de"), "5 files");  // its own strings lack the key
    EXPECT_EQ(tables.text("%@ files", {}, "en"), "%@ files");                // no arguments: the text as it is
}

// Isolates the lookups from the machine's settings: an in-memory store holds the chosen language,
// and the preferred languages are fixed.
class CountedTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        defaults_ = foundation::UserDefaults::inMemory();
        foundation::UserDefaults::setStandard(defaults_);
        foundation::Languages::setPreferredLanguagesOverride(std::vector<std::string>{"en-US"});
    }
    // Clears both process-wide overrides so that tests run later do not inherit them.
    void TearDown() override {
        foundation::UserDefaults::setStandard(nullptr);
        foundation::Languages::setPreferredLanguagesOverride(std::nullopt);
    }
    // Shared with the standard defaults, so a language written here is the one L10n::tr uses.
    std::shared_ptr<foundation::UserDefaults> defaults_;
};

// The launcher's counted texts as a user reads them.
TEST_F(CountedTextsTest, EveryCountReadsInItsLanguagesForm) {
    // These long texts are the lookup keys themselves and must match the tables character for
    // character; a difference would return the key's own wording instead of a counted form.
    const std::string imported =
        "This file contains %@ pages, %@ blocks, and %@ applications. Layout, appearance, and history will be replaced.";
    const std::string deletion =
        "The %@ applications will remain in the dashboard and fill free cells on pages. New pages will be added if needed.";
    // The Russian counts cover the points where the form changes: 1 and 21 take "one", 2 and 22
    // "few", and 5, 11, 25 and 111 "many", since 111 ends in 11. With several arguments each
    // number picks its own form, so 1, 2, 1 gives "1 page, 2 blocks, and 1 application". A form
    // may also change words beyond the noun, as "a free cell on a page" does for a count of 1.
    const struct {
        std::string language;
        std::string key;
        std::vector<FormatArgument> arguments;
        std::string text;
    } cases[] = {
        {"en", "%d applications", {0}, "0 applications"},
        {"en", "%d applications", {1}, "1 application"},
        {"en", "%d applications", {2}, "2 applications"},
        {"en", "%d applications", {5}, "5 applications"},
        {"ru", "%d applications", {1}, "1 приложение"},
        {"ru", "%d applications", {2}, "2 приложения"},
        {"ru", "%d applications", {5}, "5 приложений"},
        {"ru", "%d applications", {11}, "11 приложений"},
        {"ru", "%d applications", {21}, "21 приложение"},
        {"ru", "%d applications", {22}, "22 приложения"},
        {"ru", "%d applications", {25}, "25 приложений"},
        {"ru", "%d applications", {std::size_t{111}}, "111 приложений"},
        {"en", "%@ bytes", {1}, "1 byte"},
        {"en", "%@ bytes", {449}, "449 bytes"},
        {"ru", "%@ bytes", {1}, "1 байт"},
        {"ru", "%@ bytes", {2}, "2 байта"},
        {"ru", "%@ bytes", {449}, "449 байт"},
        {"en", imported, {1, 2, 1},
         "This file contains 1 page, 2 blocks, and 1 application. Layout, appearance, and history will be replaced."},
        {"en", imported, {3, 1, 12345},
         "This file contains 3 pages, 1 block, and 12345 applications. Layout, appearance, and history will be replaced."},
        // Russian counts these with a colon, which reads right for every number.
        {"ru", imported, {1, 2, 1}, "В файле страниц: 1, блоков: 2, приложений: 1. Раскладка, оформление и история будут заменены."},
        {"ru", "Moved items: %@", {1}, "Перемещено элементов: 1"},
        {"en", deletion, {1},
         "The 1 application will remain in the dashboard and fill a free cell on a page. A new page will be added if needed."},
        {"en", deletion, {3},
         "The 3 applications will remain in the dashboard and fill free cells on pages. New pages will be added if needed."},
        {"ru", deletion, {1},
         "1 приложение останется на панели и займёт свободные ячейки страниц. При необходимости будут добавлены новые страницы."},
        {"ru", deletion, {3},
         "3 приложения останутся на панели и займут свободные ячейки страниц. При необходимости будут добавлены новые страницы."},
    };
    for (const auto& c : cases) {
        // The choice has to be stored before the call, because tr takes no language here.
        defaults_->setString("DashboardLanguage", c.language);
        EXPECT_EQ(L10n::tr(c.key, c.arguments), c.text) << c.language << ": " << c.key;
    }
}

}  // namespace
}  // namespace vintrel
