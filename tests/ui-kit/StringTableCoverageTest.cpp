/*
 * Scans the C++ sources under VINTREL_SOURCE_DIR for L10n::tr calls whose first argument is a
 * string literal, and checks that the embedded English and Russian tables both hold the keys
 * found. A regex captures the literals as written, literalText joins them into one key, and a set
 * drops repeats before the lookup.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ui-kit/l10n/LocalizationTables.h"

namespace vintrel::test {
namespace {

namespace fs = std::filesystem;

// The text of C++ string literals written next to each other ("a" "b"), escapes undone.
std::string literalText(const std::string& literals) {
    std::string text;
    bool inside = false;
    for (std::size_t i = 0; i < literals.size(); ++i) {
        const char c = literals[i];
        if (!inside) {
            if (c == '"') inside = true;
            continue;
        }
        if (c == '"') {
            inside = false;
        } else if (c == '\\' && i + 1 < literals.size()) {
            // Stepping over the escaped character here keeps an escaped quote from ending the
            // literal.
            const char next = literals[++i];
            text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            text += c;
        }
    }
    return text;
}

// Every key that the sources pass to L10n::tr as a literal has an entry in every table.
TEST(StringTableCoverageTest, EveryLiteralKeyInTheSourcesIsInBothTables) {
    const fs::path root = VINTREL_SOURCE_DIR;
    // Group 1 takes one or more adjacent literals. A comma or closing parenthesis must follow, so
    // a key built as "a" + x is not matched.
    const std::regex call(R"re(L10n::tr\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)[,)])re");
    std::set<std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path relative = fs::relative(entry.path(), root);
        const std::string top = relative.begin()->string();
        // Only the first path component under the root is tested. The tests pass keys that no
        // table has on purpose, so scanning them would fail the check.
        if (top == "build" || top == "tests" || top.starts_with("build-") || top.starts_with(".")) continue;
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it)
            keys.insert(literalText((*it)[1].str()));
    }
    // With an empty set the loop below would check nothing and still pass.
    ASSERT_GT(keys.size(), 20u) << "the scan found the calls";
    EXPECT_TRUE(keys.count("Increase %@"));
    const auto& tables = LocalizationTables::embedded();
    for (const char* language : {"en", "ru"}) {
        const StringsTable* table = tables.table(language);
        ASSERT_NE(table, nullptr) << language;
        for (const auto& key : keys) EXPECT_NE(table->find(key), nullptr) << language << ": " << key;
    }
}

}  // namespace
}  // namespace vintrel::test
