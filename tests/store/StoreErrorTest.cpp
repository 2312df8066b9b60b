/*
 * Checks that each listed store error shows its exact English text through errorDescription() and
 * what(), that the description follows the language chosen in the settings, and that errors
 * compare and hash by case. One table of cases and texts drives both tests. The fixture replaces
 * the process-wide standard defaults with an in-memory set, and the tests pick the language by
 * writing to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "platform/foundation/UserDefaults.h"
#include "store/DashboardStoreError.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {
namespace {

using Case = DashboardStoreError::Case;

// Callers show only the message, so each case must carry its exact text, and a language
// chosen in the settings must reach it.
class StoreErrorMessages : public ::testing::Test {
protected:
    void SetUp() override {
        defaults_ = foundation::UserDefaults::inMemory();
        foundation::UserDefaults::setStandard(defaults_);
    }
    // The standard defaults are shared by the whole process, so the replacement is withdrawn or
    // the chosen language would leak into later tests.
    void TearDown() override { foundation::UserDefaults::setStandard(nullptr); }
    void choose(std::string_view language) { defaults_->setString("DashboardLanguage", language); }

    std::shared_ptr<foundation::UserDefaults> defaults_;
};

// A case may appear here only once, because the hashing test takes the table's length as the
// number of distinct errors. The English text is also the lookup key for the translation.
const struct {
    Case errorCase;
    const char* english;
} kMessages[] = {
    {Case::editingRequired, "Moving is available only in edit mode."},
    {Case::invalidGridSize, "Invalid global grid size."},
    {Case::invalidSpan, "Invalid block size."},
    {Case::placementNotFound, "Placement not found."},
    {Case::pageNotFound, "Page not found."},
    {Case::blockNotFound, "Block not found."},
    {Case::applicationNotFound, "Application not found in the layout."},
    {Case::occupiedDestination, "The selected grid area is occupied."},
    {Case::invalidBlockPosition, "Invalid application position inside the block."},
    {Case::gridWouldClipItems, "The new grid is smaller than an existing block."},
    {Case::invalidBlockTitle, "Enter a block name."},
    {Case::automaticBlockIsReadOnly,
     "This block's content is generated automatically. Applications cannot be added to it."},
    {Case::settingsBlockIsReadOnly, "Settings blocks cannot contain applications."},
};

TEST_F(StoreErrorMessages, EachCaseShowsItsTextInTheChosenLanguage) {
    for (const auto& m : kMessages) {
        SCOPED_TRACE(m.english);
        // Built before a language is chosen and kept through both switches, so the description
        // must be looked up at each call.
        const DashboardStoreError error(m.errorCase);

        choose("en");
        EXPECT_EQ(error.errorDescription(), m.english);
        EXPECT_STREQ(error.what(), m.english);

        // The Russian table translates every message; a missing entry would show English.
        choose("ru");
        const std::string russian = L10n::tr(m.english, LanguageCode{"ru"});
        EXPECT_NE(russian, m.english);
        EXPECT_EQ(error.errorDescription(), russian);
    }
}

TEST_F(StoreErrorMessages, ErrorsCompareAndHashByCase) {
    std::unordered_set<DashboardStoreError> distinct;
    for (const auto& m : kMessages) {
        EXPECT_EQ(DashboardStoreError(m.errorCase), DashboardStoreError(m.errorCase));
        // Inserted twice on purpose: 26 insertions of 13 cases must leave 13 elements.
        distinct.insert(DashboardStoreError(m.errorCase));
        distinct.insert(DashboardStoreError(m.errorCase));
    }
    EXPECT_EQ(distinct.size(), std::size(kMessages));
    EXPECT_FALSE(DashboardStoreError(Case::pageNotFound) == DashboardStoreError(Case::blockNotFound));
}

}  // namespace
}  // namespace vintrel
