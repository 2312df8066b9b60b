/*
 * Writes small .desktop files into a temporary folder, scans them with the code under test and
 * compares the entries that come back. Data directories are handed to the scan as they are, while
 * the files go into their "applications" subfolder. The scan also depends on PATH and LANGUAGE, so
 * tests that need other values set them through a guard that restores the old ones when its scope
 * ends. Results are looked up by desktop ID or, where a single entry is expected, by position
 * after a check of the size.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/system/DesktopEntries.h"
#include "support/TemporaryFolder.h"

// This executable runs with XDG_CURRENT_DESKTOP=GNOME (see CMakeLists.txt): the desktop's
// reader takes it once per process.

namespace vintrel {
namespace {

namespace entries = system::DesktopEntries;
namespace fs = std::filesystem;

// Missing parent folders are made first, since a file stream creates none. The stream is a
// temporary, so the file is flushed and closed when the statement ends and a scan right after it
// reads the whole text. Writing to an existing path replaces its content.
void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// An empty name leaves out the Name line altogether. A given `more` replaces the default Exec line
// instead of adding to it, so cases that still need a program repeat "Exec=true"; entry("No Exec",
// "") has no Exec at all.
std::string entry(const std::string& name, const std::string& more = "Exec=true\n") {
    return "[Desktop Entry]\nType=Application\n" + (name.empty() ? "" : "Name=" + name + "\n") + more;
}

// For two entries with the same ID, emplace() keeps the first one.
std::map<std::string, system::DesktopEntry> byID(const std::vector<system::DesktopEntry>& list) {
    std::map<std::string, system::DesktopEntry> result;
    for (const auto& e : list) result.emplace(e.desktopID, e);
    return result;
}

// Sets a variable for the lifetime of the object. Later scans in the same scope see the new value,
// as does everything else in this process.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv() runs, because the pointer from getenv() need not
        // stay valid after it.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was unset before is removed again, not left behind as an empty string.
    ~EnvironmentVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Not copied: the name must outlive the object, as the string literals passed here do.
    const char* name_;
    std::optional<std::string> old_;
};

class DesktopEntriesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.created()); }
    std::string path(const std::string& relative) const { return folder_ / relative; }

    test_support::TemporaryFolder folder_{"vintrel-entries"};
};

TEST_F(DesktopEntriesTest, ScanAppliesPrecedenceAndTheDesktopsRules) {
    const std::string home = path("home"), first = path("first"), second = path("second");
    const auto app = [](const std::string& data, const std::string& file) { return data + "/applications/" + file; };
    struct Case {
        std::string file;
        std::string text;
    };
    // Precedence goes by desktop ID, not by file name. vendor/tool.desktop gets the ID
    // vendor-tool.desktop and so wins over the file of that name in `second`. A winning file hides
    // the lower ones even when it is not shown itself: neither "Shown Below" nor "Behind Broken"
    // may appear. The comment in big.desktop is 2 << 20 = 2097152 characters long, which is more
    // than a scan accepts.
    const std::vector<Case> files{
        {app(home, "plain.desktop"), entry("Plain")},
        {app(home, "masked.desktop"), entry("Masked", "Exec=true\nHidden=true\n")},
        {app(first, "masked.desktop"), entry("Shown Below")},
        {app(home, "renamed.desktop"), entry("Renamed")},
        {app(first, "renamed.desktop"), entry("Original")},
        {app(home, "vendor/tool.desktop"), entry("Vendor Tool")},
        {app(second, "vendor-tool.desktop"), entry("Lower Tool")},
        {app(home, "broken.desktop"), "this is no key file\n"},
        {app(first, "broken.desktop"), entry("Behind Broken")},
        {app(first, "nodisplay.desktop"), entry("No Display", "Exec=true\nNoDisplay=true\n")},
        {app(first, "only-kde.desktop"), entry("Only KDE", "Exec=true\nOnlyShowIn=KDE;\n")},
        {app(first, "only-gnome.desktop"), entry("Only GNOME", "Exec=true\nOnlyShowIn=GNOME;\n")},
        {app(first, "not-gnome.desktop"), entry("Not GNOME", "Exec=true\nNotShowIn=GNOME;\n")},
        {app(first, "nameless.desktop"), entry("")},
        {app(first, "no-exec.desktop"), entry("No Exec", "")},
        {app(first, "dbus.desktop"), entry("D-Bus", "DBusActivatable=true\n")},
        {app(first, "missing-program.desktop"), entry("Missing", "Exec=vintrel-no-such-program %U\n")},
        {app(first, "missing-tryexec.desktop"), entry("Missing Try", "Exec=true\nTryExec=vintrel-no-such-program\n")},
        {app(first, "link-type.desktop"), "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org\n"},
        {app(second, "big.desktop"), entry("Big", "Exec=true\nComment=" + std::string(2 << 20, 'x') + "\n")},
        {path("elsewhere/target.desktop"), entry("Linked")},
        {path("elsewhere/fifo-below.desktop"), entry("Behind FIFO")},
    };
    for (const auto& f : files) write(f.file, f.text);
    fs::create_directories(second + "/applications");
    fs::create_symlink(path("elsewhere/target.desktop"), app(second, "link.desktop"));
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // scan that opened it like a plain file would hang. The regular fifo.desktop in `first` stays
    // hidden too, because the FIFO has taken the ID.
    ASSERT_EQ(::mkfifo(app(home, "fifo.desktop").c_str(), 0600), 0);
    fs::copy_file(path("elsewhere/fifo-below.desktop"), app(first, "fifo.desktop"));

    // The order of the list is the order of precedence. The last directory does not exist and must
    // not disturb the others.
    const auto shown = byID(entries::scan({home, first, second, path("missing")}));

    std::map<std::string, std::string> names;
    for (const auto& [id, e] : shown) names[id] = e.name;
    // Comparing the whole map catches an entry that should have been left out as well as one that
    // is missing.
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"plain.desktop", "Plain"},
                                                         {"renamed.desktop", "Renamed"},
                                                         {"vendor-tool.desktop", "Vendor Tool"},
                                                         {"only-gnome.desktop", "Only GNOME"},
                                                         {"dbus.desktop", "D-Bus"},
                                                         {"link.desktop", "Linked"}}));
    // The link is listed where it was found, not where it points.
    EXPECT_EQ(shown.at("link.desktop").path, app(second, "link.desktop"));
    EXPECT_EQ(shown.at("vendor-tool.desktop").path, app(home, "vendor/tool.desktop"));
    // Exec holds just "true", so an absolute path shows that the program was looked up. Where it
    // lies differs between systems, hence the check of the first character alone; a missing path
    // becomes "" and fails the comparison.
    EXPECT_EQ(shown.at("plain.desktop").programPath.value_or("").substr(0, 1), "/");
    EXPECT_TRUE(shown.at("plain.desktop").execIsProgramAlone);
    EXPECT_FALSE(shown.at("dbus.desktop").programPath.has_value());
}

// A bare icon name and an absolute icon path end up in different fields. "%U" is a placeholder for
// the URLs to open, so "true %U" still counts as the program alone, whereas the fixed argument in
// "true --new-window" does not.
TEST_F(DesktopEntriesTest, ReadsIconsFlatpakMarksAndWhetherExecIsItsProgramAlone) {
    const std::string data = path("data");
    write(data + "/applications/a.desktop", entry("A", "Exec=true %U\nIcon=org.example.A.svg\nX-Flatpak=org.example.A\n"));
    write(data + "/applications/b.desktop", entry("B", "Exec=true --new-window\nIcon=/opt/b/icon.png\n"));
    const auto shown = byID(entries::scan({data}));
    ASSERT_EQ(shown.size(), 2u);
    const auto& a = shown.at("a.desktop");
    EXPECT_EQ(a.iconName, "org.example.A");  // the common ".svg" slip is forgiven
    EXPECT_FALSE(a.iconFile.has_value());
    EXPECT_TRUE(a.isFlatpak);
    EXPECT_TRUE(a.execIsProgramAlone);
    const auto& b = shown.at("b.desktop");
    EXPECT_EQ(b.iconFile, "/opt/b/icon.png");
    EXPECT_FALSE(b.isFlatpak);
    EXPECT_FALSE(b.execIsProgramAlone);
}

TEST_F(DesktopEntriesTest, NamesFollowTheLanguageWithItsFallbacks) {
    const std::string data = path("data");
    write(data + "/applications/clock.desktop",
          entry("Clock", "Exec=true\nName[ru]=Часы\nName[de]=Uhr\nName[sr]=Сат\nName[sr@latin]=Sat\n"));
    // sr_RS@latin has to prefer Name[sr@latin] to Name[sr], while sr_RS without the modifier gets
    // the latter. de_DE falls back to de, and fr_FR, with no translation at all, to the plain
    // Name.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"ru", "Часы"}, {"de_DE", "Uhr"}, {"sr_RS@latin", "Sat"}, {"sr_RS", "Сат"}, {"fr_FR", "Clock"}};
    for (const auto& [language, name] : cases) {
        // Lives for one round of the loop. The file stays the same throughout, so a name kept from
        // the previous language would fail the next round.
        EnvironmentVariable variable("LANGUAGE", language);
        const auto shown = entries::scan({data});
        ASSERT_EQ(shown.size(), 1u) << language;
        EXPECT_EQ(shown[0].name, name) << language;
    }
}

TEST_F(DesktopEntriesTest, RescansSeeRewrittenEntriesAndProgramsComingAndGoing) {
    const std::string data = path("data"), bin = path("bin");
    fs::create_directories(bin);
    // The new folder goes in front of the inherited search path, which must be set, since a null
    // pointer cannot be appended to a string.
    EnvironmentVariable searchPath("PATH", bin + ":" + std::getenv("PATH"));
    const std::string file = data + "/applications/tool.desktop";
    write(file, entry("Tool", "Exec=vintrel-fixture-tool\n"));
    EXPECT_TRUE(entries::scan({data}).empty());

    write(bin + "/vintrel-fixture-tool", "#!/bin/sh\n");
    // A newly written file has no execute permission, and without it the script would not count as
    // a program. The entry itself is untouched since the empty scan, so the new result comes from
    // the program alone.
    fs::permissions(bin + "/vintrel-fixture-tool", fs::perms::owner_all);
    auto shown = entries::scan({data});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].programPath, bin + "/vintrel-fixture-tool");

    // Same path and same ID with other content: a result remembered by path alone would still say
    // "Tool".
    write(file, entry("Tool, Renamed", "Exec=vintrel-fixture-tool\n"));
    shown = entries::scan({data});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, "Tool, Renamed");

    fs::remove(bin + "/vintrel-fixture-tool");
    EXPECT_TRUE(entries::scan({data}).empty());
}

TEST_F(DesktopEntriesTest, EntryAtNamesTheIDBelowTheDataDirectory) {
    const std::string data = path("data");
    write(data + "/applications/vendor/app.desktop", entry("App", "Exec=true\nNoDisplay=true\n"));
    // entryAt() receives a path but no list of data directories. The environment makes `data` one
    // of them, so that the ID can be taken from the part below "applications": vendor/app.desktop
    // becomes vendor-app.desktop.
    EnvironmentVariable dataHome("XDG_DATA_HOME", data);
    const auto found = entries::entryAt(data + "/applications/vendor/app.desktop");
    ASSERT_TRUE(found.has_value());  // shown or not, the file is an application
    EXPECT_EQ(found->desktopID, "vendor-app.desktop");
    EXPECT_FALSE(entries::entryAt(data + "/applications/vendor").has_value());
    EXPECT_FALSE(entries::entryAt(data + "/applications/none.desktop").has_value());
}

}  // namespace
}  // namespace vintrel
