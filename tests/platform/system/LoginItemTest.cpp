#include "platform/system/LoginItem.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoginItem::execValue(c.path), c.exec) << c.path;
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
