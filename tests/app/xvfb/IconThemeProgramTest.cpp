// The real program while packages come and go: an application installed while it runs shows
// at once, and its icon, which a package unpacks after the entry, replaces the generic icon as
// soon as it lands in the icon theme.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageDecoding.h"
#include "support/PeerProcess.h"
#include "support/ProgramDocument.h"
#include "support/ProgramHome.h"
#include "support/ProgramState.h"
#include "support/ScreenPixels.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramState;
using test_support::ScreenPixels;

// The scratch application's icon: one colour that nothing else on the screen has (the desktop
// picture is red, the generic icon blue, captions white).
constexpr test_support::Colour iconColour{40, 220, 40};

void writePNG(const std::string& path, int side, test_support::Colour colour) {
    std::vector<std::uint8_t> pixels(std::size_t(side) * side * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = std::uint8_t(colour[0]);
        pixels[i + 1] = std::uint8_t(colour[1]);
        pixels[i + 2] = std::uint8_t(colour[2]);
        pixels[i + 3] = 255;
    }
    const auto png = graphics::encodePNG(graphics::Image::fromRGBA(side, side, pixels.data(), std::size_t(side) * 4));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.bytes().data()), std::streamsize(png.bytes().size()));
}

class IconThemeProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
        root_ = folder_.path();
        test_support::makeProgramFolders(root_);
        test_support::writeDesktopPicture(root_, {200, 40, 40});
        // The system's data folder: its applications and a hicolor theme, as a desktop has them.
        fs::create_directories(root_ + "/share/applications");
        fs::create_directories(root_ + "/share/icons/hicolor/48x48/apps");
        const std::string hicolor = root_ + "/share/icons/hicolor";
        std::ofstream(hicolor + "/index.theme")
            << "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n";
        // With another application's icon, and the cache of what it holds that an installed
        // theme keeps, newer than its folders as the trigger leaves it: a look-up trusts it
        // until told the theme changed.
        writePNG(hicolor + "/48x48/apps/another-application.png", 48, {200, 200, 200});
        ASSERT_EQ(std::system(("gtk-update-icon-cache --quiet --force '" + hicolor + "'").c_str()), 0)
            << "gtk-update-icon-cache is not installed (scripts/install-deps installs it)";
        const auto now = fs::file_time_type::clock::now();
        for (const std::string& folder : {hicolor, hicolor + "/48x48", hicolor + "/48x48/apps"})
            fs::last_write_time(folder, now - std::chrono::hours(2));
        fs::last_write_time(hicolor + "/icon-theme.cache", now - std::chrono::hours(1));
        environment_ = test_support::programEnvironment(server_.display(), root_);
    }
    void TearDown() override {
        if (program_ > 0) {
            ::kill(program_, SIGKILL);
            ::waitpid(program_, nullptr, 0);
        }
    }

    std::string runFolder() const { return root_ + "/run"; }
    std::string documentFolder() const { return root_ + "/home/.local/share/tessival.vintrel"; }

    void start() {
        program_ = test_support::spawn({VINTREL_PROGRAM}, environment_);
        ASSERT_GT(program_, 0);
    }
    int terminate() {
        ::kill(program_, SIGTERM);
        int status = -1;
        ::waitpid(program_, &status, 0);
        program_ = -1;
        return status;
    }
    bool awaitState(const std::function<bool(const ProgramState&)>& holds, ProgramState* last = nullptr) {
        return test_support::awaitProgramState(runFolder(), holds, last);
    }
    // How many of the screen's pixels show the scratch application's icon.
    int iconPixels() {
        ScreenPixels screen(server_.display());
        screen.capture();
        int count = 0;
        for (int y = 0; y < ScreenPixels::height; ++y)
            for (int x = 0; x < ScreenPixels::width; ++x)
                if (screen.isNear(x, y, iconColour, 12)) ++count;
        return count;
    }

    test_support::XvfbServer server_{std::to_string(ScreenPixels::width) + "x" + std::to_string(ScreenPixels::height) + "x24"};
    test_support::TemporaryFolder folder_{"vintrel-icon-theme"};
    std::string root_;
    std::vector<std::string> environment_;
    pid_t program_ = -1;
};

TEST_F(IconThemeProgramTest, AnIconUnpackedAfterItsEntryReplacesTheGenericIconWhileTheLauncherRuns) {
    // A first launch writes the document; its setup is then ended, new applications are added
    // to the pages, and Ctrl+Alt+Space opens the launcher.
    ASSERT_NO_FATAL_FAILURE(start());
    ProgramState state;
    ASSERT_TRUE(awaitState([](const ProgramState& s) { return s.isShownAtRest(); }, &state)) << state.line;
    ASSERT_EQ(terminate(), 0);
    nlohmann::json document;
    std::ifstream(documentFolder() + "/Dashboard.json") >> document;
    document.erase("initialSetupBlockID");
    document["settings"]["automaticallyAddsNewApplications"] = true;
    document["settings"]["shortcut"] = {{"keyCode", 49}, {"modifiers", 3}, {"key", " "}};
    std::ofstream(documentFolder() + "/Dashboard.json", std::ios::trunc) << document.dump();

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(awaitState([](const ProgramState& s) { return s.isHidden() && s.still; }, &state)) << state.line;
    ASSERT_TRUE(test_support::xdotool(server_.display(), {"key", "ctrl+alt+space"}));
    ASSERT_TRUE(awaitState([](const ProgramState& s) { return s.isShownAtRest(); }, &state)) << state.line;

    // The package's entry lands first, as dpkg unpacks it: the application shows at once, with
    // the generic icon, since its own is not there yet.
    std::ofstream(root_ + "/share/applications/scratch-viewer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Scratch Viewer\nExec=true\nIcon=scratch-viewer\n";
    ASSERT_TRUE(test_support::awaitInFolder(documentFolder(), [&] {
        nlohmann::json saved;
        std::ifstream file(documentFolder() + "/Dashboard.json");
        try {
            file >> saved;
        } catch (const nlohmann::json::exception&) {
            return false;
        }
        return !test_support::applicationNamed(saved, "Scratch Viewer").is_null();
    })) << "the new entry never reached the launcher";
    ASSERT_TRUE(awaitState([](const ProgramState& s) { return s.isShownAtRest(); }, &state)) << state.line;
    EXPECT_EQ(iconPixels(), 0);

    // Then its icon, written beside and renamed into place as dpkg does.
    const std::string apps = root_ + "/share/icons/hicolor/48x48/apps";
    writePNG(apps + "/scratch-viewer.png.dpkg-new", 48, iconColour);
    fs::rename(apps + "/scratch-viewer.png.dpkg-new", apps + "/scratch-viewer.png");
    const std::uint64_t before = state.catalogRevision;
    ASSERT_TRUE(awaitState([&](const ProgramState& s) { return s.catalogRevision > before && s.isShownAtRest(); }, &state))
        << "the icon's arrival never reached the tiles: " << state.line;
    EXPECT_GT(iconPixels(), 400) << "the tile does not show the icon that arrived";
    EXPECT_EQ(terminate(), 0);
}

}  // namespace
}  // namespace vintrel
