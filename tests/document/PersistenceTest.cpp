// The document file: its place, its form, and that a refused or failed save never touches
// what is on disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DocumentTestSupport.h"
#include "document/DashboardDocumentValidationError.h"
#include "document/DashboardPersistence.h"
#include "platform/foundation/FileSystem.h"
#include "support/TemporaryFolder.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;

// Each test gets a new fixture object and so its own temporary folder, which keeps a file saved by
// one test out of sight of the others.
class PersistenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test works below a root
        // that was not created.
        ASSERT_TRUE(temporary_.created());
        root_ = temporary_.path();
    }

    // Only builds the path. The folder is left uncreated on purpose, because creating it is part
    // of what save() is tested for.
    DashboardPersistence persistenceIn(const std::string& folder) {
        return DashboardPersistence{foundation::FileUrl::fromPath(root_ + "/" + folder + "/Dashboard.json")};
    }
    static std::string contents(const DashboardPersistence& p) { return foundation::fs::readFile(p.fileURL.path(), DashboardPersistence::maximumFileSize).toString(); }

    test_support::TemporaryFolder temporary_{"vintrel-document"};
    std::string root_;
};

TEST_F(PersistenceTest, DefaultLocationIsUnderTheDataHome) {
    // The value is copied because setenv may invalidate the pointer from getenv. The pointer
    // itself is still needed to tell an unset variable from an empty one.
    const char* previous = std::getenv("XDG_DATA_HOME");
    std::string saved = previous ? previous : "";
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
    // The location must be resolved while the variable points at root_. It is put back before the
    // checks, so a failing check cannot leave the changed environment to later tests.
    auto persistence = DashboardPersistence::applicationSupport();
    if (previous) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");

    EXPECT_EQ(persistence.fileURL.path(), root_ + "/tessival.vintrel/Dashboard.json");
    EXPECT_FALSE(foundation::fs::exists(root_ + "/tessival.vintrel"));  // nothing created yet
}

TEST_F(PersistenceTest, FirstSaveCreatesTheFolderAndSavesAreByteStable) {
    auto persistence = persistenceIn("a/b/tessival.vintrel");
    persistence.save(validDocument());
    std::string first = contents(persistence);
    persistence.save(validDocument());
    // Equal bytes mean that nothing varying, such as a save time or an unstable member order, gets
    // into the file.
    EXPECT_EQ(contents(persistence), first);
    EXPECT_EQ(DocumentJson::decodeFile(first), validDocument());
}

TEST_F(PersistenceTest, FileFormIsPrettySortedAndEscaped) {
    DashboardDocument d = validDocument();
    d.applications[0].firstDiscoveredAt = foundation::Date(0);
    // -0.25 has an exact binary form, so the expected text does not depend on rounding.
    d.applications[1].firstDiscoveredAt = foundation::Date(-0.25);
    auto persistence = persistenceIn("form");
    persistence.save(d);
    std::string text = contents(persistence);

    EXPECT_NE(text.find("\n"), std::string::npos);
    EXPECT_NE(text.find(R"("data" : "e30=")"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find(R"("firstDiscoveredAt" : 0)"), std::string::npos);
    EXPECT_NE(text.find(R"("firstDiscoveredAt" : -0.25)"), std::string::npos);
    // Slashes are written escaped and the space as %20. The final slash comes from application(),
    // which builds a directory URL.
    EXPECT_NE(text.find(R"("lastKnownURL" : "file:\/\/\/Applications\/App%201.app\/")"), std::string::npos);
    // Top-level members in key order.
    std::vector<std::size_t> positions;
    // The newline and exactly two spaces before the quote match top-level members only, since
    // nested ones are indented further.
    for (const char* key : {"\"applications\"", "\"blocks\"", "\"initialLayout\"", "\"initialSetupBlockID\"", "\"pages\"",
                            "\"recentApplicationIDs\"", "\"schemaVersion\"", "\"settings\""})
        positions.push_back(text.find(std::string("\n  ") + key));
    // A missing key gives npos, the largest value, which in last place would still count as
    // sorted.
    for (std::size_t i = 0; i < positions.size(); ++i) ASSERT_NE(positions[i], std::string::npos) << i;
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

TEST_F(PersistenceTest, RefusedOrFailedSaveLeavesTheFileAsItWas) {
    auto persistence = persistenceIn("keep");
    persistence.save(validDocument());
    const std::string before = contents(persistence);

    DashboardDocument broken = validDocument();
    broken.pages.clear();
    try {
        persistence.save(broken);
        FAIL();
    } catch (const DashboardDocumentValidationError& e) {
        EXPECT_EQ(e.errorCase(), DashboardDocumentValidationError::Case::missingPage);
    }
    EXPECT_EQ(contents(persistence), before);

    // A refused document creates no folder either.
    auto fresh = persistenceIn("never");
    // Validation has to come before any folder is made, or the refused save would leave "never"
    // behind.
    EXPECT_THROW(fresh.save(broken), DashboardDocumentValidationError);
    EXPECT_FALSE(foundation::fs::exists(root_ + "/never"));

    // The folder's place is taken by a file: the save fails and changes nothing.
    std::ofstream(root_ + "/blocked") << "x";
    // The stream above was a temporary, so "x" is already flushed and closed when the save runs
    // into it.
    auto blocked = DashboardPersistence{foundation::FileUrl::fromPath(root_ + "/blocked/Dashboard.json")};
    EXPECT_THROW(blocked.save(validDocument()), foundation::FileError);
    EXPECT_EQ(foundation::fs::readFile(root_ + "/blocked", 10).toString(), "x");
}

}  // namespace
}  // namespace vintrel
