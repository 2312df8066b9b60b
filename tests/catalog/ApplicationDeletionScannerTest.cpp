/*
 * Builds a scratch home and system tree on disk, runs ApplicationDeletionScanner::scan over it and
 * checks which leftovers come back, in what order, and with what category, recommendation and
 * size. The fixture lays out the tree before each test, and the tests then either let the scanner
 * choose its folders from the environment or pass in a small list of their own. An entry that
 * equals an identifier is recommended, while one that matches only by application name, prefix or
 * shared container is listed without a recommendation. Most of the fixture's entries are
 * deliberate near misses, so adding or renaming one usually means changing the expected rows too.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "catalog/ApplicationDeletionScanner.h"
#include "catalog/CatalogTestSupport.h"
#include "ui-kit/l10n/L10n.h"

using namespace vintrel;
using foundation::FileUrl;
using vintrel::catalog_test::makeFolder;
using vintrel::catalog_test::writeFile;

namespace {

// A home and a system root as the uninstaller sees them: an application Example.app
// (com.example.app, with a login helper com.example.app.LoginHelper) and what it left behind.
class ApplicationDeletionScannerTest : public ::testing::Test {
protected:
    // The two variables lead the scanner to this tree, so they have to be set before a test calls
    // scan without a root list. Otherwise the rows would come from the real home and system
    // folders.
    void SetUp() override {
        environment_.set("HOME", root_ / "home");
        environment_.set("VINTREL_SYSTEM_ROOT", root_ / "system");

        bundle_ = root_ / "system/Applications/Example.app";
        writeFile(bundle_ + "/Contents/Info.plist", catalog_test::infoPlist("com.example.app"));
        writeFile(bundle_ + "/Contents/MacOS/Example", std::string(5000, 'x'));
        writeFile(bundle_ + "/Contents/Library/LoginItems/Helper.app/Contents/Info.plist",
                  catalog_test::infoPlist("com.example.app.LoginHelper"));
        // A hidden helper and one without a description add no identifiers.
        writeFile(bundle_ + "/Contents/XPCServices/.Hidden.xpc/Contents/Info.plist", catalog_test::infoPlist("com.example.hidden"));
        // Only the folder is made, with no Info.plist in it: the scan has to get past a helper it
        // can learn nothing from.
        makeFolder(bundle_ + "/Contents/Services/Broken.service/Contents");

        const std::string home = root_ / "home/Library";
        // Of these 20 entries 13 are expected back and 7 are near misses. The files exist mostly
        // to create their parents: for "Containers/com.example.app/data" the row is the folder
        // com.example.app, not the file inside it.
        for (const char* path : {
                 "Application Support/com.example.app/data",
                 "Application Support/Example/data",
                 "Application Support/Example Vendor/Example/data",
                 "Application Support/Example Vendor/Other/com.example.app/data",  // two levels down
                 "Application Support/Unrelated/data",
                 "Caches/com.example.app.LoginHelper/cache",
                 "Caches/Other Vendor/Example/cache",  // no descent outside Application Support
                 "Caches/com.example.hidden/cache",
                 "Containers/com.example.app/data",
                 "Group Containers/com.example.app/data",
                 "Group Containers/group.com.example.app/data",
                 "Group Containers/group.com.example.app.shared/data",
                 "Saved Application State/com.example.app.savedState/window",
                 "Preferences/com.example.app.plist",
                 "Preferences/.com.example.app.plist",
                 "Preferences/com.example.app.db.plist",
                 "Preferences/com.example.application.plist",
                 "Logs/com.example.app-helper",
                 "Logs/Example_2",
                 "Logs/Example Helper",
             })
            writeFile(home + "/" + path, "x");
        // The links below carry matching names and point at things that exist, yet no expected row
        // mentions them: a symbolic link in a searched folder is not offered as a leftover.
        writeFile(root_ / "elsewhere/com.example.app.plist", "x");
        makeFolder(home + "/LaunchAgents");
        std::filesystem::create_symlink(root_ / "elsewhere/com.example.app.plist", home + "/LaunchAgents/com.example.app.plist");
        makeFolder(home + "/WebKit");
        std::filesystem::create_directory_symlink(root_ / "elsewhere", home + "/WebKit/Example");

        const std::string system = root_ / "system/Library";
        // Carries the helper's identifier, not the application's, so it is found only if the
        // scanner has read the Info.plist nested in the bundle.
        writeFile(system + "/LaunchDaemons/com.example.app.LoginHelper.plist", "x");
        writeFile(system + "/Application Support/Example/data", "x");
    }

    // Passes the main identifier alone. The login helper's identifier is left out on purpose,
    // because finding it is the scanner's job.
    ApplicationDeletionIdentity identity() const {
        return {FileUrl::fromPath(bundle_, true), "Example", std::string("com.example.app")};
    }

    catalog_test::TemporaryFolder root_;
    catalog_test::EnvironmentOverride environment_;
    catalog_test::EnglishTexts english_;
    std::string bundle_;
};

// One row the scan should return, compared field by field with the row at the same position.
struct ExpectedRow {
    std::string path;  // under the temporary root
    // The translated text shown to the user; a match one folder down also names its parent, as in
    // "Application Data / Example Vendor".
    std::string category;
    bool recommended;
};

TEST_F(ApplicationDeletionScannerTest, FindsTheBundleAndItsLeftoversInOrder) {
    // Without a root list the scanner searches its standard folders, and false leaves the sizes
    // out, which is why each byteCount below is expected to be empty.
    auto rows = ApplicationDeletionScanner::scan(identity(), std::nullopt, false);

    const std::string supportData = L10n::tr("Application Data");
    // The bundle comes first, then the recommended rows, then the others, each group sorted by
    // path without regard to case: "Logs/com.example.app-helper" precedes "Logs/Example_2",
    // although a plain byte comparison would put the capital E first.
    const std::vector<ExpectedRow> expected = {
        {"system/Applications/Example.app", L10n::tr("Application"), true},
        // Recommended: the name is one of the identifiers exactly.
        {"home/Library/Application Support/com.example.app", supportData, true},
        {"home/Library/Caches/com.example.app.LoginHelper", L10n::tr("Caches"), true},
        {"home/Library/Containers/com.example.app", L10n::tr("Containers"), true},
        {"home/Library/Preferences/.com.example.app.plist", L10n::tr("Settings"), true},
        {"home/Library/Preferences/com.example.app.plist", L10n::tr("Settings"), true},
        {"home/Library/Saved Application State/com.example.app.savedState", L10n::tr("Saved State"), true},
        {"system/Library/LaunchDaemons/com.example.app.LoginHelper.plist", L10n::tr("System Tasks"), true},
        // The rest: name matches, prefixes and shared containers.
        {"home/Library/Application Support/Example", supportData, false},
        {"home/Library/Application Support/Example Vendor/Example", supportData + " / Example Vendor", false},
        {"home/Library/Group Containers/com.example.app", L10n::tr("Shared Containers"), false},
        {"home/Library/Group Containers/group.com.example.app", L10n::tr("Shared Containers"), false},
        {"home/Library/Logs/com.example.app-helper", L10n::tr("Logs"), false},
        {"home/Library/Logs/Example_2", L10n::tr("Logs"), false},
        {"home/Library/Preferences/com.example.app.db.plist", L10n::tr("Settings"), false},
        {"system/Library/Application Support/Example", L10n::tr("Shared Data"), false},
    };
    // Stops the test on a mismatch, since the loop indexes both lists with the same k.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].url.path(), root_ / expected[k].path) << k;
        EXPECT_EQ(rows[k].category, expected[k].category) << expected[k].path;
        EXPECT_EQ(rows[k].recommended, expected[k].recommended) << expected[k].path;
        EXPECT_EQ(rows[k].isApplication, k == 0) << expected[k].path;
        EXPECT_EQ(rows[k].byteCount, std::nullopt) << expected[k].path;
    }
}

TEST_F(ApplicationDeletionScannerTest, NamesAreMatchedByIdentifierPrefixOrApplicationName) {
    const std::string folder = root_ / "names";
    // Each entry is tried against the identifier com.example.app and the name "Foo Bar".
    // "COM.Example.App.binarycookies" loses its suffix and equals the identifier when case is
    // ignored, so it is recommended. "com.example.application" starts with the identifier too, but
    // an "l" follows where a separator such as "." or "-" is needed, so it is no match.
    const struct {
        const char* entry;
        bool matches;
        bool recommended;
    } cases[] = {
        {"com.example.app.plist", true, true},
        {"com.example.app.savedState", true, true},
        {"com.example.app.sqlite", true, true},
        {"COM.Example.App.binarycookies", true, true},
        {"..com.example.app..", true, true},
        {"com.example.app-helper", true, false},
        {"com.example.app.db.plist", true, false},  // only one suffix goes; the rest matches by "."
        {"group.com.example.app", true, false},
        {"Foo Bar", true, false},
        {"foo bar_2", true, false},
        {"Foo Bar.plist", true, false},
        {"com.example.application", false, false},
        {"group.com.example.app.shared", false, false},
        {"Foo Bar Helper", false, false},
        {"FooBar", false, false},
        {"-com.example.app", false, false},
    };
    for (const auto& c : cases) writeFile(folder + "/" + c.entry, "x");

    ApplicationDeletionIdentity fooBar{FileUrl::fromPath(root_ / "gone/Foo Bar.app", true), "Foo Bar",
                                       std::string("com.example.app")};
    auto rows = ApplicationDeletionScanner::scan(fooBar, std::vector<ApplicationDeletionSearchRoot>{
                                                             {FileUrl::fromPath(folder, true), "Names"}},
                                                 false);
    // Rows are looked up by name instead of position, so that a missing row counts as a result and
    // the order plays no part here.
    for (const auto& c : cases) {
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const auto& r) { return r.url.lastPathComponent() == c.entry; });
        EXPECT_EQ(row != rows.end(), c.matches) << c.entry;
        if (row != rows.end()) {
            EXPECT_EQ(row->recommended, c.recommended) << c.entry;
        }
    }
    // The bundle is gone: no application row, the rest of the scan as usual.
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const auto& r) { return r.isApplication; }));
}

TEST_F(ApplicationDeletionScannerTest, EmptyIdentifiersAndNamesMatchNothing) {
    const std::string folder = root_ / "names";
    // With an empty identifier taken at face value, "" plus a separator would be a prefix of
    // "-foo" and ".hidden", and "group." plus "" would equal "group.". "Nameless" is the one entry
    // that should match, through the application's name.
    for (const char* entry : {"-foo", "group.", ".hidden", "_cache", "Nameless", "plain"}) writeFile(folder + "/" + entry, "x");
    std::string nameless = root_ / "Nameless.app";
    writeFile(nameless + "/Contents/Info.plist", catalog_test::infoPlist(""));
    writeFile(nameless + "/Contents/Library/LoginItems/Helper.app/Contents/Info.plist", catalog_test::infoPlist(""));
    const std::vector<ApplicationDeletionSearchRoot> roots{{FileUrl::fromPath(folder, true), "Names"}};

    // The identifier is empty in all three places: the identity, the bundle's own Info.plist and
    // its helper's.
    auto rows = ApplicationDeletionScanner::scan({FileUrl::fromPath(nameless, true), "Nameless", std::string()}, roots, false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].isApplication);
    EXPECT_EQ(rows[1].url.lastPathComponent(), "Nameless");
    EXPECT_FALSE(rows[1].recommended);

    // Here the name is empty as well and the identifier absent, and no bundle exists at the path,
    // so not even an application row remains.
    rows = ApplicationDeletionScanner::scan({FileUrl::fromPath(root_ / "gone.app", true), "", std::nullopt}, roots, false);
    EXPECT_TRUE(rows.empty());
}

// Disk space taken by the path itself: lstat does not follow a link, and st_blocks counts units of
// 512 bytes, so 16 blocks give 8192. If lstat fails, the zeroed struct makes the result 0.
std::int64_t allocated(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

TEST_F(ApplicationDeletionScannerTest, SizesCountWhatIsOnDiskAndNeverFollowLinks) {
    const std::string caches = root_ / "sizes";
    const std::string leftover = caches + "/com.example.app";
    writeFile(leftover + "/a", std::string(10000, 'a'));
    writeFile(leftover + "/deeper/b", std::string(70000, 'b'));
    // A megabyte outside the searched folder, reachable only through the two links below;
    // following either would push the leftover's size well past the expected sum.
    writeFile(root_ / "elsewhere/huge", std::string(1 << 20, 'h'));
    std::filesystem::create_symlink(root_ / "elsewhere/huge", leftover + "/link");
    std::filesystem::create_directory_symlink(root_ / "elsewhere", leftover + "/folder-link");
    writeFile(caches + "/com.example.app.plist", std::string(3000, 'p'));
    const std::vector<ApplicationDeletionSearchRoot> roots{{FileUrl::fromPath(caches, true), "Sizes"}};

    auto rows = ApplicationDeletionScanner::scan(identity(), roots, true);
    ASSERT_EQ(rows.size(), 3u);
    // The hidden helper gives no identifier, but its file still takes up space and is counted.
    // Folders themselves add nothing.
    EXPECT_EQ(rows[0].byteCount, allocated(bundle_ + "/Contents/Info.plist") + allocated(bundle_ + "/Contents/MacOS/Example") +
                                     allocated(bundle_ + "/Contents/Library/LoginItems/Helper.app/Contents/Info.plist") +
                                     allocated(bundle_ + "/Contents/XPCServices/.Hidden.xpc/Contents/Info.plist"));
    EXPECT_EQ(rows[1].url.path(), leftover);
    EXPECT_EQ(rows[1].byteCount, allocated(leftover + "/a") + allocated(leftover + "/deeper/b"));
    EXPECT_EQ(rows[2].byteCount, allocated(caches + "/com.example.app.plist"));

    // A folder inside that cannot be read makes the whole size unknown rather than too small;
    // an unreadable root adds nothing. (Run unprivileged, since root may read anything.)
    makeFolder(leftover + "/locked");
    ::chmod((leftover + "/locked").c_str(), 0);
    // Would match by name if its parent could be listed, so a fourth row would show that the
    // closed root had been read.
    makeFolder(root_ / "closed/com.example.app");
    ::chmod((root_ / "closed").c_str(), 0);
    // Opens the way to the bundle and the leftovers for the unprivileged run, so that "locked" is
    // the only obstacle inside the leftover. The bundle's inner folders are not opened, as its
    // size is not checked there.
    for (const auto& folder : {root_.path(), caches, leftover, leftover + "/deeper", bundle_, root_ / "system",
                               root_ / "system/Applications"})
        ::chmod(folder.c_str(), 0755);
    // The outcome is a number: 1 for a wrong count of rows, 2 for a wrong size, 0 when all is as
    // expected.
    int outcome = catalog_test::runUnprivileged([&] {
        auto again = ApplicationDeletionScanner::scan(
            identity(), std::vector<ApplicationDeletionSearchRoot>{roots[0], {FileUrl::fromPath(root_ / "closed", true), "Closed"}},
            true);
        if (again.size() != 3) return 1;
        // The leftover with the locked folder must have no size, while the plist beside it must
        // keep its own: one unreadable folder does not spoil the other rows.
        return again[1].byteCount.has_value() || !again[2].byteCount.has_value() ? 2 : 0;
    });
    // EXPECT rather than ASSERT, so that a failure still reaches the lines restoring the
    // permissions.
    EXPECT_EQ(outcome, 0);
    ::chmod((leftover + "/locked").c_str(), 0755);
    ::chmod((root_ / "closed").c_str(), 0755);
}

}  // namespace
