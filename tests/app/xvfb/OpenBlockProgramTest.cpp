// The real program on a private X server with a manual block holding a fixture application:
// a click on the opened block's application launches it after the bounce, and in edit mode
// the badge of the hovered application takes it out of the block (through its Hide action),
// which the saved document shows.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageDecoding.h"
#include "support/IcnsFile.h"
#include "support/PeerProcess.h"
#include "support/ProgramDocument.h"
#include "support/ProgramHome.h"
#include "support/ScreenPixels.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

using test_support::awaitCondition;
using test_support::awaitInFolder;
using test_support::Colour;
using test_support::ScreenPixels;

constexpr int screenWidth = ScreenPixels::width, screenHeight = ScreenPixels::height;
// The fixture's icon: one colour nothing else on the screen shows.
constexpr Colour fixtureColour{250, 20, 230};

class OpenBlockProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
        const std::string root = folder_.path();
        makeApplication("Fixture", "test.fixture", {250, 20, 230});
        test_support::makeProgramFolders(root);
        environment_ = test_support::programEnvironment(server_.display(), root);
    }
    void TearDown() override {
        if (program_ > 0) {
            ::kill(program_, SIGKILL);
            ::waitpid(program_, nullptr, 0);
        }
    }

    // A bundle under the system root whose icon is one colour and whose executable leaves the
    // launched marker.
    void makeApplication(const std::string& name, const std::string& identifier, std::array<std::uint8_t, 3> colour) {
        const std::string contents = folder_.path() + "/Applications/" + name + ".app/Contents";
        fs::create_directories(contents + "/MacOS");
        fs::create_directories(contents + "/Resources");
        std::ofstream(contents + "/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>" << identifier << "</string>"
               "<key>CFBundleName</key><string>" << name << "</string>"
               "<key>CFBundleIconFile</key><string>AppIcon</string>"
               "<key>CFBundleExecutable</key><string>fixture</string></dict></plist>\n";
        const std::string executable = contents + "/MacOS/fixture";
        std::ofstream(executable) << "#!/bin/sh\ntouch '" << launchedMarker() << "'\n";
        fs::permissions(executable, fs::perms::owner_all);
        std::vector<std::uint8_t> icon(256 * 256 * 4);
        for (std::size_t i = 0; i < icon.size(); i += 4) {
            icon[i] = colour[0];
            icon[i + 1] = colour[1];
            icon[i + 2] = colour[2];
            icon[i + 3] = 255;
        }
        std::ofstream(contents + "/Resources/AppIcon.icns", std::ios::binary)
            << test_support::icnsFile({graphics::Image::fromRGBA(256, 256, icon.data(), 256 * 4)});
    }

    std::string documentPath() const { return folder_.path() + "/home/.local/share/tessival.vintrel/Dashboard.json"; }
    std::string launchedMarker() const { return folder_.path() + "/launched"; }
    nlohmann::json readDocument() const {
        nlohmann::json document;
        std::ifstream file(documentPath());
        try {
            file >> document;
        } catch (const nlohmann::json::exception&) {
            return {};  // caught in the middle of a save
        }
        return document;
    }
    // Starts the program and waits until it holds the one-launcher lock (its socket appears).
    bool start() {
        const std::string socket = folder_.path() + "/run/tessival.vintrel.socket";
        program_ = test_support::spawn({VINTREL_PROGRAM}, environment_);
        return program_ > 0 && awaitInFolder(folder_.path() + "/run", [&] { return fs::exists(socket); });
    }
    // Runs the program again: it hands a toggle to the running one.
    int startAgain() {
        const pid_t second = test_support::spawn({VINTREL_PROGRAM}, environment_);
        int status = -1;
        ::waitpid(second, &status, 0);
        return status;
    }
    void terminate() {
        ::kill(program_, SIGTERM);
        ::waitpid(program_, nullptr, 0);
        program_ = -1;
    }
    bool xdotool(const std::vector<std::string>& arguments) { return test_support::xdotool(server_.display(), arguments); }
    bool moveTo(int x, int y) { return xdotool({"mousemove", std::to_string(x), std::to_string(y)}); }
    bool clickAt(int x, int y) { return xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }

    // A document holding one page with one manual block that holds the named applications in
    // a row.
    void writeBlockDocument(const std::vector<std::string>& names = {"Fixture"}) {
        const auto made = test_support::oneManualBlockDocument(readDocument(), names);
        ASSERT_TRUE(made.error.empty()) << made.error;
        std::ofstream(documentPath()) << made.document.dump();
    }
    bool blockHoldsFixture() const {
        const nlohmann::json document = readDocument();
        if (!document.is_object()) return true;
        for (const auto& block : document["blocks"])
            if (!block["content"]["placements"].empty()) return true;
        return false;
    }

    test_support::XvfbServer server_{std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24"};
    test_support::TemporaryFolder folder_{"vintrel-open-block"};
    std::vector<std::string> environment_;
    pid_t program_ = -1;
};

TEST_F(OpenBlockProgramTest, AnOpenedBlocksApplicationLaunchesAndItsBadgeTakesItOut) {
    ScreenPixels screen(server_.display());
    // A first launch makes the document (and the catalogue in it); the setup is then skipped.
    ASSERT_TRUE(start());
    fs::create_directories(fs::path(documentPath()).parent_path());
    ASSERT_TRUE(awaitInFolder(fs::path(documentPath()).parent_path(), [&] {
        const auto document = readDocument();
        if (!document.is_object()) return false;
        for (const auto& application : document["applications"])
            if (application.value("lastKnownName", "") == "Fixture") return true;
        return false;
    }));
    terminate();
    writeBlockDocument();
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);

    // The compact block shows the fixture; a click on the block above it (a click on the icon
    // itself would launch it) opens the block, whose cell draws the icon larger.
    const auto compact = screen.settledIconBox(fixtureColour, 8);
    ASSERT_TRUE(compact) << "the compact block does not show the fixture: " << screen.describeLastBox();
    ASSERT_TRUE(clickAt(compact->midX(), compact->minY - 30));
    const auto opened = screen.settledIconBox(fixtureColour, compact->width() + 16);
    ASSERT_TRUE(opened) << "the block did not open: compact " << compact->width() << " wide, then "
                        << screen.describeLastBox();

    // A click on the application launches it once its bounce has played.
    ASSERT_TRUE(clickAt(opened->midX(), opened->midY()));
    ASSERT_TRUE(awaitInFolder(folder_.path(), [&] { return fs::exists(launchedMarker()); }))
        << "the fixture was not launched";

    // A launch closes the launcher; a second start opens it again, on the compact block.
    ASSERT_TRUE(awaitCondition([&] {
        screen.capture();
        return !screen.iconBox(fixtureColour);
    })) << "the launcher stayed open";
    ASSERT_EQ(startAgain(), 0);
    ASSERT_TRUE(screen.settledIconBox(fixtureColour, 8)) << screen.describeLastBox();

    // Edit mode by a long press on empty space (the press ends once the edit grid shows its
    // lines across the page), then the block again.
    ASSERT_TRUE(moveTo(screenWidth / 2, screenHeight - 60));
    ASSERT_TRUE(screen.awaitStill(std::chrono::milliseconds::zero()));
    const auto browsing = screen.pixels();
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    const bool editing = awaitCondition([&] {
        screen.capture();
        return screen.changedPixels(browsing, 700, 800) > 200;
    });
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(editing) << "no edit mode";
    const auto editingCompact = screen.settledIconBox(fixtureColour, 8);
    ASSERT_TRUE(editingCompact);
    ASSERT_TRUE(clickAt(editingCompact->midX(), editingCompact->minY - 30));
    const auto editingOpened = screen.settledIconBox(fixtureColour, editingCompact->width() + 16);
    ASSERT_TRUE(editingOpened) << "the block did not open in edit mode";

    // Hovering the application shows its badge at the icon's lower right corner; a press
    // opens its actions, and Hide takes the application out of the block.
    ASSERT_TRUE(moveTo(editingOpened->midX(), editingOpened->midY()));
    const int badgeX = editingOpened->maxX - 2, badgeY = editingOpened->maxY - 2;
    ASSERT_TRUE(awaitCondition([&] {
        screen.capture();
        return !screen.isNear(badgeX, badgeY, fixtureColour, 60);
    })) << "no badge";
    ASSERT_TRUE(clickAt(badgeX, badgeY));
    const int hideX = badgeX + 20, hideY = badgeY + 42;
    ASSERT_TRUE(awaitCondition([&] {
        screen.capture();
        // The actions' dark panel shows below the badge once they have expanded.
        return screen.isNear(hideX, hideY, {0, 0, 0}, 100);
    })) << "the actions did not expand";
    // The panel shows dark from the start of its growth; Hide stands in its place once it rests.
    ASSERT_TRUE(screen.awaitStill(std::chrono::milliseconds::zero()));
    ASSERT_TRUE(clickAt(hideX, hideY));
    EXPECT_TRUE(awaitInFolder(fs::path(documentPath()).parent_path(), [&] { return !blockHoldsFixture(); }))
        << "the block still holds the fixture";
}

TEST_F(OpenBlockProgramTest, AnApplicationDraggedOntoTheThirdCellMovesThereAndEscapeKeepsTheOrder) {
    constexpr std::array<int, 3> second{30, 220, 60}, third{240, 200, 20};
    makeApplication("Second", "test.second", {30, 220, 60});
    makeApplication("Third", "test.third", {240, 200, 20});
    ScreenPixels screen(server_.display());
    ASSERT_TRUE(start());
    fs::create_directories(fs::path(documentPath()).parent_path());
    ASSERT_TRUE(awaitInFolder(fs::path(documentPath()).parent_path(), [&] {
        const auto document = readDocument();
        if (!document.is_object()) return false;
        int known = 0;
        for (const auto& application : document["applications"])
            for (const char* name : {"Fixture", "Second", "Third"}) known += application.value("lastKnownName", "") == name;
        return known == 3;
    }));
    terminate();
    writeBlockDocument({"Fixture", "Second", "Third"});
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);

    // The block's cells in reading order, by the column each application is stored at.
    const auto storedOrder = [&] {
        std::string order = "???";
        const nlohmann::json document = readDocument();
        if (!document.is_object()) return order;
        std::map<std::string, char> letters;
        for (const auto& application : document["applications"])
            letters[application["id"].dump()] = application.value("lastKnownName", "?")[0];
        for (const auto& block : document["blocks"])
            for (const auto& cell : block["content"]["placements"]) {
                const int column = cell["origin"]["column"];
                if (column >= 0 && column < 3) order[std::size_t(column)] = letters[cell["applicationID"].dump()];
            }
        return order;
    };
    ASSERT_EQ(storedOrder(), "FST");

    const auto compact = screen.settledIconBox(fixtureColour, 8);
    ASSERT_TRUE(compact) << screen.describeLastBox();
    ASSERT_TRUE(clickAt(compact->midX(), compact->minY - 30));
    const auto opened = screen.settledIconBox(fixtureColour, compact->width() + 16);
    ASSERT_TRUE(opened) << "the block did not open: " << screen.describeLastBox();
    screen.capture();
    const auto thirdCell = screen.iconBox(third);
    ASSERT_TRUE(thirdCell && screen.iconBox(second));

    // Pressed on the first application, dragged over the third cell in 20 steps, released.
    const auto dragFirstOverThird = [&](bool cancels) {
        ASSERT_TRUE(moveTo(opened->midX(), opened->midY()));
        ASSERT_TRUE(xdotool({"mousedown", "1"}));
        for (int step = 1; step <= 20; ++step)
            ASSERT_TRUE(moveTo(opened->midX() + (thirdCell->midX() - opened->midX()) * step / 20,
                               opened->midY() + (thirdCell->midY() - opened->midY()) * step / 20));
        if (cancels) ASSERT_TRUE(xdotool({"key", "Escape"}));
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
    };
    dragFirstOverThird(false);
    ASSERT_TRUE(awaitInFolder(fs::path(documentPath()).parent_path(), [&] { return storedOrder() == "STF"; }))
        << storedOrder();

    // Escape before the release flies the application back: nothing is stored, and the
    // launcher stays open with the block.
    ASSERT_TRUE(screen.awaitStill(std::chrono::milliseconds::zero()));
    const auto saved = fs::last_write_time(documentPath());
    dragFirstOverThird(true);
    ASSERT_TRUE(screen.awaitStill(std::chrono::milliseconds::zero()));
    EXPECT_EQ(storedOrder(), "STF");
    EXPECT_EQ(fs::last_write_time(documentPath()), saved);
    EXPECT_TRUE(screen.iconBox(second)) << "the launcher closed";
}

}  // namespace
}  // namespace vintrel
