/*
 * Checks what the deletion scanner lists for an application known by its desktop entry, and which
 * entries it protects. The fixture builds a small XDG home of real files in a temporary folder and
 * points HOME and the XDG variables there, so that scans look at these files and not at the
 * user's. One test compares the full listing with its labels and flags; the others ask about
 * single entries, protected by their own text or by their folder's permissions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "catalog/ApplicationDeletionScanner.h"
#include "catalog/CatalogTestSupport.h"

// XDG_CURRENT_DESKTOP is GNOME for this executable (see CMakeLists.txt).

namespace vintrel {
namespace {

using catalog_test::writeFile;

// An XDG home with a desktop entry org.example.Foo, a masked copy of it below, an AppImage it
// runs, and what it left behind.
class DesktopEntryDeletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Row labels such as "Caches" are compared as text, so the language is fixed before a
        // scan.
        english_ = std::make_unique<catalog_test::EnglishTexts>();
        home = tmp / "home";
        environment.set("HOME", home);
        environment.set("XDG_DATA_HOME", home + "/.local/share");
        environment.set("XDG_CONFIG_HOME", home + "/.config");
        environment.set("XDG_CACHE_HOME", home + "/.cache");
        environment.set("XDG_STATE_HOME", home + "/.local/state");
        environment.set("XDG_DATA_DIRS", tmp / "usr/share");
        const std::string appImage = home + "/Apps/Foo.AppImage";
        writeFile(appImage, "#!/bin/sh\n");
        std::filesystem::permissions(appImage, std::filesystem::perms::owner_all);
        entry = home + "/.local/share/applications/org.example.Foo.desktop";
        writeFile(entry, "[Desktop Entry]\nType=Application\nName=Foo\nExec=" + appImage + " %U\n");
        // The same file name in a lower-ranking data folder: the entry in XDG_DATA_HOME hides it,
        // and removing only that one would bring this one into view.
        writeFile(tmp / "usr/share/applications/org.example.Foo.desktop", "[Desktop Entry]\nType=Application\nName=Foo\nExec=true\n");
        // Six of these ten belong in the expected listing. The icon, the -extra entry, the file in
        // Trash and the unrelated settings must be passed over.
        for (const char* path : {".local/share/org.example.Foo/data", ".local/share/Example Vendor/org.example.Foo/data",
                                 ".local/share/icons/hicolor/org.example.Foo.png", ".local/share/applications/org.example.Foo-extra.desktop",
                                 ".local/share/Trash/files/org.example.Foo", ".config/org.example.Foo.conf",
                                 ".config/autostart/org.example.Foo.desktop", ".cache/org.example.Foo/cache",
                                 ".local/state/org.example.Foo/state", ".config/unrelated/settings"})
            writeFile(home + "/" + path, "x");
    }

    catalog_test::TemporaryFolder tmp;
    catalog_test::EnvironmentOverride environment;
    std::unique_ptr<catalog_test::EnglishTexts> english_;
    std::string home, entry;
};

TEST_F(DesktopEntryDeletionTest, ListsTheEntryItsCompanionsAndItsXdgLeftovers) {
    const ApplicationDeletionIdentity identity{foundation::FileUrl::fromPath(entry), "org.example.Foo", "org.example.Foo.desktop"};
    const auto rows = ApplicationDeletionScanner::scan(identity, std::nullopt, false);
    std::map<std::string, std::string> found;  // path below the fixture → label, flags
    for (const auto& row : rows) {
        std::string path = row.url.path();
        // A folder's path may end in a slash, which would keep its key from matching the expected
        // one.
        if (path.back() == '/') path.pop_back();
        found[path.substr(tmp.path().size() + 1)] =
            row.category + (row.recommended ? " recommended" : "") + (row.isApplication ? " application" : "");
    }
    // Comparing whole maps also catches an extra row. A leftover folder is reported itself, not
    // the file inside it, and the .conf file is listed without being recommended.
    EXPECT_EQ(found, (std::map<std::string, std::string>{
                         {"home/.local/share/applications/org.example.Foo.desktop", "Application recommended application"},
                         {"usr/share/applications/org.example.Foo.desktop", "Application recommended"},
                         {"home/Apps/Foo.AppImage", "Application recommended"},
                         {"home/.local/share/org.example.Foo", "Application Data recommended"},
                         {"home/.local/share/Example Vendor/org.example.Foo", "Application Data / Example Vendor recommended"},
                         {"home/.config/org.example.Foo.conf", "Settings"},
                         {"home/.config/autostart/org.example.Foo.desktop", "Background Tasks recommended"},
                         {"home/.cache/org.example.Foo", "Caches recommended"},
                         {"home/.local/state/org.example.Foo", "Saved State recommended"},
                     }));
    // The map sorts by path and loses the order of the rows, so the application's place at the top
    // is checked here.
    EXPECT_TRUE(rows.front().isApplication);
}

TEST_F(DesktopEntryDeletionTest, FlatpakExportsAreProtected) {
    const std::string flatpak = home + "/.local/share/applications/org.example.Bar.desktop";
    // Foo's entry lies in the same folder without the X-Flatpak key and stays unprotected, so the
    // folder is not the reason.
    writeFile(flatpak, "[Desktop Entry]\nType=Application\nName=Bar\nExec=true\nX-Flatpak=org.example.Bar\n");
    EXPECT_TRUE(ApplicationDeletionScanner::isProtectedEntry(foundation::FileUrl::fromPath(flatpak)));
    EXPECT_FALSE(ApplicationDeletionScanner::isProtectedEntry(foundation::FileUrl::fromPath(entry)));
}

// A package's entry sits in a folder the user may not write: the sheet protects it instead of
// offering a move that can only fail. (The bits are read as they stand, so this holds for
// an administrator running the tests too.)
TEST_F(DesktopEntryDeletionTest, EntriesInFoldersClosedToWritingAreProtected) {
    const std::filesystem::path folder = tmp / "usr/share/applications";
    const auto system = foundation::FileUrl::fromPath((folder / "org.example.Foo.desktop").string());
    EXPECT_FALSE(ApplicationDeletionScanner::isProtectedEntry(system)) << "while its folder is writable";
    namespace fs = std::filesystem;
    // Mode 0555 stops writing but keeps the folder open to lookups, so the entry inside can still
    // be reached.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_TRUE(ApplicationDeletionScanner::isProtectedEntry(system));
    EXPECT_FALSE(ApplicationDeletionScanner::isProtectedEntry(foundation::FileUrl::fromPath(entry)));
    // Removing a file needs write permission on its folder, so the owner gets it back before the
    // temporary folder is cleared. EXPECT carries on after a failure, so this line is still
    // reached.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
}

}  // namespace
}  // namespace vintrel
