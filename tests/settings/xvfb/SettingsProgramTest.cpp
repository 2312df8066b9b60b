// The settings window in the real program on a private X server, on a fixture home past its
// setup: the toolbar's settings button opens it, its tab bar moves it, "Start at login" writes
// the autostart entry, Escape closes it alone (a second one hides the launcher) and the next
// opening shows a fresh window.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/PeerProcess.h"
#include "support/ProgramHome.h"
#include "support/ProgramCondition.h"
#include "support/ProgramState.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

// Where the standard layout puts the toolbar's settings button and the settings card's parts,
// in pixels of the 1512 × 982 screen at one pixel per point.
constexpr int settingsButtonX = 967, settingsButtonY = 73;
constexpr int cardTop = 145;               // the card's top edge, centred on the screen
constexpr int tabBarY = cardTop + 37;      // the middle of the 75-point tab bar
constexpr int emptyTabBarX = 1010;         // right of the last tab button, inside the card
constexpr int loginRowY = cardTop + 117;   // "Start at login", the first row of General
constexpr int loginTitleX = 520;
constexpr int middleX = 756;
constexpr int interfaceTabX = 756;         // the middle one of the three tab buttons
constexpr int darknessRowY = cardTop + 495;
constexpr int darknessTrackLeft = 645, darknessTrackRight = 993;
// With four tabs (Appearance offered): their buttons' middles.
constexpr int fourTabsInterfaceX = 696, fourTabsAppearanceX = 814;
// The content area's scroller: its thumb's middle and the track's ends.
constexpr int thumbX = 1051, trackTop = cardTop + 75, trackBottom = trackTop + 560;
// The Columns field of the Interface tab, on the line of the two grid fields.
constexpr int columnsFieldX = 496, gridFieldsY = 350;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

class Pixels {
public:
    explicit Pixels(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    }
    ~Pixels() { xcb_disconnect(connection_); }

    // The average brightness (0 to 255) of a `w` × `h` strip centred on (x, y).
    double brightness(int x, int y, int w = 40, int h = 8) {
        Reply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, std::int16_t(x - w / 2),
                                              std::int16_t(y - h / 2), w, h, ~0u),
                                nullptr),
            &std::free);
        if (!image || xcb_get_image_data_length(image.get()) < w * h * 4) return -1;
        const std::uint8_t* p = xcb_get_image_data(image.get());
        double sum = 0;
        for (int i = 0; i < w * h; ++i) sum += (p[i * 4] + p[i * 4 + 1] + p[i * 4 + 2]) / 3.0;
        return sum / (w * h);
    }
    // The light card over the dark launcher.
    bool isCard(int x, int y) { return brightness(x, y) > 200; }

private:
    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
};

// Waits for `holds`; the deadline only keeps a broken program from hanging the run.
bool await(const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        ::usleep(20'000);  // polls the screen and files; no test outcome depends on it
    }
    return true;
}

class SettingsProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
        root_ = folder_.path();
        test_support::makeProgramFolders(root_);
        fs::create_directories(root_ + "/Applications");
        environment_ = test_support::programEnvironment(server_.display(), root_, {"LANGUAGE=en", "LANG=C.UTF-8"});
    }
    void TearDown() override {
        if (program_ > 0) {
            ::kill(program_, SIGKILL);
            ::waitpid(program_, nullptr, 0);
        }
    }

    std::string documentPath() const { return root_ + "/home/.local/share/tessival.vintrel/Dashboard.json"; }
    std::string autostartPath() const { return root_ + "/home/.config/autostart/tessival.vintrel.desktop"; }
    bool start() {
        const std::string socket = root_ + "/run/tessival.vintrel.socket";
        program_ = test_support::spawn({VINTREL_PROGRAM}, environment_);
        return program_ > 0 && await([&] { return fs::exists(socket); });
    }
    int terminate() {
        ::kill(program_, SIGTERM);
        int status = -1;
        ::waitpid(program_, &status, 0);
        program_ = -1;
        return status;
    }
    // Waits until `holds` is true of what the program says of its state.
    // A wait that fails says whether the program had ended, or where its threads stand.
    ::testing::AssertionResult awaitState(const std::function<bool(const test_support::ProgramState&)>& holds) {
        auto result = test_support::programStateBecomes(root_ + "/run", holds);
        if (!result) result << "; " << test_support::programCondition(program_);
        return result;
    }
    static bool shownAtRest(const test_support::ProgramState& s) { return s.isShownAtRest() && !s.settings; }
    static bool settingsAtRest(const test_support::ProgramState& s) { return s.isShownAtRest() && s.settings; }
    // A second start hands the running launcher a toggle.
    void toggle() {
        const pid_t second = test_support::spawn({VINTREL_PROGRAM}, environment_);
        ::waitpid(second, nullptr, 0);
    }
    bool xdotool(const std::vector<std::string>& arguments) { return test_support::xdotool(server_.display(), arguments); }
    nlohmann::json document() const {
        nlohmann::json json;
        std::ifstream(documentPath()) >> json;
        return json;
    }
    // Whether the saved document holds `value` for the setting `key` (the file is replaced
    // whole, never written in place).
    bool stores(const char* key, double value) const {
        const auto json = nlohmann::json::parse(std::ifstream(documentPath()), nullptr, false);
        if (!json.is_object() || !json.contains("settings") || !json["settings"].contains(key)) return false;
        const auto& stored = json["settings"][key];
        return stored.is_number() && std::abs(stored.get<double>() - value) < 1e-9;
    }
    // A first launch makes the document; then the setup is taken as done, start at login is
    // off, and the launcher opens with its settings window on General.
    void openSettingsPastSetup(Pixels& screen, bool withAppearance = false) {
        ASSERT_TRUE(start());
        ASSERT_TRUE(await([&] { return fs::exists(documentPath()); }));
        EXPECT_EQ(terminate(), 0);
        nlohmann::json json = document();
        json.erase("initialSetupBlockID");
        std::ofstream(documentPath()) << json.dump();
        fs::remove(autostartPath());

        ASSERT_TRUE(start());
        toggle();
        ASSERT_TRUE(awaitState(shownAtRest));
        // Alt held while opening offers the Appearance tab.
        if (withAppearance)
            ASSERT_TRUE(xdotool({"keydown", "alt", "mousemove", std::to_string(settingsButtonX), std::to_string(settingsButtonY),
                                 "click", "1", "keyup", "alt"}));
        else
            ASSERT_TRUE(click(settingsButtonX, settingsButtonY));
        ASSERT_TRUE(awaitState(settingsAtRest));
        ASSERT_TRUE(screen.isCard(middleX, cardTop + 8)) << "the card is not where it opens";
    }
    bool click(int x, int y) { return xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }

    test_support::XvfbServer server_{"1512x982x24"};
    test_support::TemporaryFolder folder_{"vintrel-settings-program"};
    std::string root_;
    std::vector<std::string> environment_;
    pid_t program_ = -1;
};

TEST_F(SettingsProgramTest, TheToolbarOpensAMovableSettingsWindowThatSwitchesStartAtLogin) {
    Pixels screen(server_.display());
    ASSERT_NO_FATAL_FAILURE(openSettingsPastSetup(screen));

    // The tab bar drags the card 60 points down.
    xdotool({"mousemove", std::to_string(emptyTabBarX), std::to_string(tabBarY), "mousedown", "1"});
    for (int step = 1; step <= 6; ++step)
        xdotool({"mousemove", std::to_string(emptyTabBarX), std::to_string(tabBarY + 10 * step)});
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(awaitState(settingsAtRest));
    EXPECT_TRUE(!screen.isCard(middleX, cardTop + 52) && screen.isCard(middleX, cardTop + 68))
        << "the card did not follow the drag";

    // "Start at login", now 60 points lower, writes the autostart entry.
    EXPECT_FALSE(fs::exists(autostartPath()));
    ASSERT_TRUE(click(loginTitleX, loginRowY + 60));
    EXPECT_TRUE(await([&] { return fs::exists(autostartPath()); }));

    // Escape closes the settings alone, as a dialog's Cancel does; a second one hides the
    // launcher (the bare root is black).
    xdotool({"key", "Escape"});
    ASSERT_TRUE(awaitState(shownAtRest)) << "Escape in the settings did more than close them";
    EXPECT_FALSE(screen.isCard(middleX, 480));
    xdotool({"key", "Escape"});
    ASSERT_TRUE(awaitState([](const test_support::ProgramState& s) { return s.isHidden(); }));
    ASSERT_TRUE(await([&] { return screen.brightness(middleX, 480) < 10; }));

    // The next opening shows the launcher alone, and the button brings a fresh, centred card.
    toggle();
    ASSERT_TRUE(awaitState(shownAtRest));
    EXPECT_FALSE(screen.isCard(middleX, 480));
    ASSERT_TRUE(click(settingsButtonX, settingsButtonY));
    ASSERT_TRUE(awaitState(settingsAtRest));
    EXPECT_TRUE(screen.isCard(middleX, cardTop + 8)) << "the card kept its old place";
    EXPECT_EQ(terminate(), 0);
}

TEST_F(SettingsProgramTest, DraggingTheDarknessDarkensTheLauncherAtOnceAndOneUndoTakesTheWholeDragBack) {
    // A light desktop picture, which the darkness visibly dims.
    test_support::writeDesktopPicture(root_, {200, 200, 200});
    Pixels screen(server_.display());
    ASSERT_NO_FATAL_FAILURE(openSettingsPastSetup(screen));
    ASSERT_TRUE(stores("glassDarkness", 0.45));
    // The Interface tab shows the darkness slider, its blue fill where General has bare card.
    ASSERT_TRUE(click(interfaceTabX, tabBarY));
    ASSERT_TRUE(awaitState(settingsAtRest));
    ASSERT_FALSE(screen.isCard(darknessTrackLeft + 40, darknessRowY)) << "no darkness slider";

    const int launcherX = 150, launcherY = 480;  // the launcher's backdrop, left of the card
    const double before = screen.brightness(launcherX, launcherY);
    // From the knob (0.45 of 0 to 0.8) past the track's end in small moves, the button held:
    // the launcher darkens while the drag goes on.
    const int knobX = darknessTrackLeft + int(0.45 / 0.8 * (darknessTrackRight - darknessTrackLeft));
    std::vector<std::string> drag{"mousemove", std::to_string(knobX), std::to_string(darknessRowY), "mousedown", "1"};
    for (int x = knobX + 4; x <= darknessTrackRight + 20; x += 4)
        drag.insert(drag.end(), {"mousemove", std::to_string(x), std::to_string(darknessRowY)});
    ASSERT_TRUE(xdotool(drag));
    EXPECT_TRUE(await([&] { return screen.brightness(launcherX, launcherY) < before - 8; }))
        << "before the drag " << before << ", during it " << screen.brightness(launcherX, launcherY);
    xdotool({"mouseup", "1"});
    EXPECT_TRUE(await([&] { return stores("glassDarkness", 0.8); }));

    // Every step of the drag went to the store as one folded change (timed by when the moves
    // were made, however late the program handled them): one undo restores the value from
    // before it, on screen and in the saved document.
    ASSERT_TRUE(awaitState(settingsAtRest));
    xdotool({"key", "ctrl+z"});
    EXPECT_TRUE(await([&] { return std::abs(screen.brightness(launcherX, launcherY) - before) < 2; }));
    EXPECT_TRUE(await([&] { return stores("glassDarkness", 0.45); }));
    EXPECT_EQ(terminate(), 0);
}

// With the Appearance tab offered, 25 notches of the wheel scroll it to its end (its scroller's
// thumb reaches the foot of the track); on the Interface tab, Tab takes the keyboard from
// Columns to Rows, taking what was typed into Columns.
TEST_F(SettingsProgramTest, TheWheelScrollsTheAppearanceTabToItsEndAndTabGoesFromColumnsToRows) {
    Pixels screen(server_.display());
    ASSERT_NO_FATAL_FAILURE(openSettingsPastSetup(screen, true));
    // The scroller's thumb, dark over the light card, at the right edge of the content area.
    const auto thumbAt = [&](int y) { return screen.brightness(thumbX, y, 4, 8) < 190; };
    ASSERT_TRUE(click(fourTabsAppearanceX, tabBarY));
    ASSERT_TRUE(awaitState(settingsAtRest));
    ASSERT_TRUE(await([&] { return thumbAt(trackTop + 10); }));
    ASSERT_FALSE(thumbAt(trackBottom - 8));
    xdotool({"mousemove", std::to_string(middleX), "500"});
    xdotool({"click", "--repeat", "25", "--delay", "30", "5"});
    EXPECT_TRUE(await([&] { return thumbAt(trackBottom - 8) && !thumbAt(trackTop + 10); }))
        << "25 notches did not reach the end";

    ASSERT_TRUE(click(fourTabsInterfaceX, tabBarY));
    ASSERT_TRUE(awaitState(settingsAtRest));
    ASSERT_TRUE(await([&] { return !thumbAt(trackBottom - 8); }));
    ASSERT_TRUE(click(columnsFieldX, gridFieldsY));
    // The standard grid is 7 by 5: the whole number is typed over, then Tab goes on to Rows.
    xdotool({"key", "ctrl+a", "8", "Tab", "6", "Return"});
    EXPECT_TRUE(await([&] {
        const auto json = nlohmann::json::parse(std::ifstream(documentPath()), nullptr, false);
        if (!json.is_object() || !json.contains("settings") || !json["settings"].contains("gridSize")) return false;
        return json["settings"]["gridSize"] == nlohmann::json{{"columns", 8}, {"rows", 6}};
    })) << "the grid size typed into Columns, then after Tab into Rows, was not stored";
    EXPECT_EQ(terminate(), 0);
}

}  // namespace
}  // namespace vintrel
