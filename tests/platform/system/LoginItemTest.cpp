#include "platform/system/LoginItem.h"
#include "support/SleeperProcess.h"
#include "support/TemporaryFolder.h"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vintrel::system {
namespace {

namespace fs = std::filesystem;

class LoginItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary_.created());
        root = temporary_.path();
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        savedConfigHome = previous ? std::optional<std::string>(previous) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    void TearDown() override {
        if (savedConfigHome)
            ::setenv("XDG_CONFIG_HOME", savedConfigHome->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    std::string entry() const {
        std::ifstream in(root / "autostart" / "tessival.vintrel.desktop");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    test_support::TemporaryFolder temporary_{"vintrel-login"};
    fs::path root;
    std::optional<std::string> savedConfigHome;
};

TEST_F(LoginItemTest, RegisterWritesTheAutostartEntryAndUnregisterRemovesIt) {
    LoginItem item("/opt/Vintrel/vintrel");
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_NO_THROW(item.unregisterLoginItem()) << "nothing to remove is no failure";

    item.registerLoginItem();
    EXPECT_EQ(LoginItem::entryPath(), (root / "autostart" / "tessival.vintrel.desktop").string());
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    const std::string text = entry();
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/Vintrel/vintrel\"\n"), std::string::npos);
    EXPECT_NE(text.find("\nTryExec=/opt/Vintrel/vintrel\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "autostart" / "tessival.vintrel.desktop.tmp"));

    item.unregisterLoginItem();
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(fs::exists(LoginItem::entryPath()));
}

TEST_F(LoginItemTest, AHiddenEntryIsOffAndRegisteringReplacesIt) {
    fs::create_directories(root / "autostart");
    std::ofstream(root / "autostart" / "tessival.vintrel.desktop")
        << "[Desktop Entry]\nType=Application\nExec=vintrel\nHidden = true\n[Other Group]\nHidden=false\n";
    LoginItem item("/usr/bin/vintrel");
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    item.registerLoginItem();
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    EXPECT_EQ(entry().find("Hidden"), std::string::npos);
}

TEST_F(LoginItemTest, ExecQuotesPathsSoTheyStartExactlyThatFile) {
    struct Case {
        std::string path;
        std::string exec;
    };
    const Case cases[] = {
        {"/usr/bin/vintrel", R"("/usr/bin/vintrel")"},
        {"/home/a b/Vintrel.app/vintrel", R"("/home/a b/Vintrel.app/vintrel")"},
        {"/x/$HOME`id`", R"("/x/\\$HOME\\`id\\`")"},
        {"/x/50%d", R"("/x/50%%d")"},
        {"/x/q\"uote\\", R"("/x/q\\"uote\\\\")"},
        {"/x/tab\there", R"("/x/tab\there")"},
        {"/x/cr\rhere", R"("/x/cr\rhere")"},
        {"/x/lf\nhere", R"("/x/lf\nhere")"},
        {"/x/Вин трел/ü", R"("/x/Вин трел/ü")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoginItem::execValue(c.path), c.exec) << c.path;
}

TEST_F(LoginItemTest, APathNoDesktopCouldStartIsRefusedAndNothingIsWritten) {
    for (const std::string& path : {std::string("/x/bell\a"), std::string("/x/esc\x1B[0m"), std::string("/x/del\x7F"),
                                   std::string("/x/\xFF\xFE"), std::string("/x/cut\xD0")}) {
        EXPECT_EQ(LoginItem::execValue(path), std::nullopt) << path;
        EXPECT_EQ(LoginItem::tryExecValue(path), std::nullopt) << path;
        LoginItem item(path);
        EXPECT_THROW(item.registerLoginItem(), LoginItemError) << path;
        EXPECT_FALSE(fs::exists(LoginItem::entryPath())) << path;
    }
}

// The TryExec value the desktop's reader gives back for what we wrote.
std::optional<std::string> tryExecRead(const std::string& entryPath) {
    GKeyFile* file = g_key_file_new();
    std::optional<std::string> value;
    if (g_key_file_load_from_file(file, entryPath.c_str(), G_KEY_FILE_NONE, nullptr)) {
        if (gchar* read = g_key_file_get_string(file, "Desktop Entry", "TryExec", nullptr)) {
            value = read;
            g_free(read);
        }
    }
    g_key_file_unref(file);
    return value;
}

// Whether a session would start the entry: the desktop's reader refuses one whose TryExec
// names no program.
bool desktopAccepts(const std::string& entryPath) {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entryPath.c_str());
    if (info == nullptr) return false;
    g_object_unref(info);
    return true;
}

// The entries written for awkward paths pass the desktop's own validator, and their TryExec
// reads back as the very path.
TEST_F(LoginItemTest, EntriesForAwkwardPathsAreValidDesktopEntries) {
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/install-deps installs it)";
    for (const std::string path : {"/opt/a b/vintrel", "/x/tab\there", "/x/cr\rhere", "/x/lf\nhere", "/x/$HOME`id`\"q\\",
                                   "/x/50%d", "/x/Вин трел", " leading space", "/x/back\\slash\\n"}) {
        LoginItem(path).registerLoginItem();
        EXPECT_EQ(tryExecRead(LoginItem::entryPath()), path);
        const std::string command = "desktop-file-validate '" + LoginItem::entryPath() + "' 2>&1";
        std::string output;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
            EXPECT_EQ(::pclose(pipe), 0) << path << ": " << output;
        }
        EXPECT_EQ(output, "") << path;
    }
}

// A removed package leaves the entry behind in the user's folder: the session skips it once the
// program it names is gone, and the launcher still reads it as on. An entry written before
// TryExec was, without it, reads as on too.
TEST_F(LoginItemTest, AnEntryOutlivingItsProgramIsSkippedAndOlderEntriesStillRead) {
    fs::create_directories(root / "bin");
    const std::string program = (root / "bin" / "vintrel").string();
    fs::copy_file("/bin/true", program);
    LoginItem item(program);
    item.registerLoginItem();
    // Sessions that read the entry themselves go by TryExec alone, not by Exec's program.
    EXPECT_EQ(tryExecRead(LoginItem::entryPath()), program);
    EXPECT_TRUE(desktopAccepts(LoginItem::entryPath()));
    fs::remove(program);
    EXPECT_FALSE(desktopAccepts(LoginItem::entryPath())) << entry();
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);

    std::ofstream(LoginItem::entryPath(), std::ios::trunc)
        << "[Desktop Entry]\nType=Application\nName=Vintrel\nExec=\"/bin/true\"\nTerminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    EXPECT_TRUE(desktopAccepts(LoginItem::entryPath()));
    item.unregisterLoginItem();
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
}

// A package upgrade replaces the program file while the launcher runs: the process's link then
// names the old, deleted file, and the entry must start the new one at the same path.
TEST_F(LoginItemTest, TheEntryStartsTheProgramFileThatReplacedTheRunningOne) {
    fs::create_directories(root / "bin");
    const std::string program = (root / "bin" / "vintrel").string();
    pid_t child = -1;
    ASSERT_NO_FATAL_FAILURE(test_support::startSleeper(program, child));
    const std::string link = "/proc/" + std::to_string(child) + "/exe";
    EXPECT_EQ(LoginItem::executableBehind(link), program);

    fs::remove(program);
    EXPECT_EQ(fs::read_symlink(link).string(), program + " (deleted)");
    EXPECT_EQ(LoginItem::executableBehind(link), std::nullopt) << "removed, not replaced";

    fs::copy_file("/bin/sleep", program);
    EXPECT_EQ(LoginItem::executableBehind(link), program);
    test_support::stopSleeper(child);

    EXPECT_EQ(LoginItem::executableBehind((root / "no-such-link").string()), std::nullopt);
}

TEST_F(LoginItemTest, FailuresCarryADescription) {
    // A file where the autostart folder should be: the entry cannot be written.
    std::ofstream(root / "autostart") << "not a folder";
    LoginItem item("/usr/bin/vintrel");
    try {
        item.registerLoginItem();
        FAIL() << "expected a LoginItemError";
    } catch (const LoginItemError& error) {
        EXPECT_NE(std::string(error.what()).find((root / "autostart").string()), std::string::npos) << error.what();
    }
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
}

TEST_F(LoginItemTest, AnEntryThatCannotBeCheckedIsNotReportedAsGone) {
    // A link loop where the autostart folder should be: neither presence nor removal can be
    // settled, so unregistering must fail rather than claim success.
    fs::create_symlink(root / "autostart", root / "autostart");
    LoginItem item("/usr/bin/vintrel");
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    EXPECT_THROW(item.unregisterLoginItem(), LoginItemError);
}

}  // namespace
}  // namespace vintrel::system
