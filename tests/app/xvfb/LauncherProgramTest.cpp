// The real program on a private X server: it opens by itself on a first launch, a second start
// and the shortcut open and close it, Escape hides it, and SIGTERM ends it with status 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageDecoding.h"
#include "support/PeerProcess.h"
#include "support/ProgramHome.h"
#include "support/ProgramState.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

constexpr int launcherScreenWidth = 1512, launcherScreenHeight = 982;
// The desktop picture: one colour, which blurring keeps.
constexpr std::uint8_t pictureRed = 200, pictureGreen = 40, pictureBlue = 40;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Watches the private server's top-level windows, the way the user sees them.
class Screen {
public:
    explicit Screen(const std::string& display) {
        connection_ = xcb_connect(display.c_str(), nullptr);
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen_->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~Screen() { xcb_disconnect(connection_); }

    // A viewable window covers the whole screen (the launcher, on screen).
    bool isCovered() {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, screen_->root), nullptr),
                                           &std::free);
        if (!tree) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, children[i]), nullptr),
                &std::free);
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, children[i]), nullptr), &std::free);
            if (geometry && geometry->x <= 0 && geometry->y <= 0 && geometry->width >= screen_->width_in_pixels &&
                geometry->height >= screen_->height_in_pixels)
                return true;
        }
        return false;
    }

    // Waits for window changes until the screen is (or is no longer) covered. The deadline
    // only keeps a broken program from hanging the run.
    bool awaitCovered(bool covered) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (isCovered() != covered) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            if (::poll(&fd, 1, int(left.count())) <= 0) return false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
        }
        return true;
    }

    // The average colour of the screen's middle as (red, green, blue).
    std::array<double, 3> middleColour() {
        const int w = 200, h = 200, x = (launcherScreenWidth - w) / 2, y = (launcherScreenHeight - h) / 2;
        Reply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, std::int16_t(x),
                                              std::int16_t(y), w, h, ~0u),
                                nullptr),
            &std::free);
        std::array<double, 3> sum{};
        if (!image || xcb_get_image_data_length(image.get()) < w * h * 4) return sum;
        const std::uint8_t* pixels = xcb_get_image_data(image.get());
        for (int i = 0; i < w * h; ++i) {  // BGRx
            sum[0] += pixels[i * 4 + 2];
            sum[1] += pixels[i * 4 + 1];
            sum[2] += pixels[i * 4];
        }
        for (double& channel : sum) channel /= w * h;
        return sum;
    }

private:
    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
};

class LauncherProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
        const std::string root = folder_.path();
        fs::create_directories(root + "/Applications/Fixture.app/Contents/MacOS");
        std::ofstream(root + "/Applications/Fixture.app/Contents/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>test.fixture</string>"
               "<key>CFBundleExecutable</key><string>fixture</string></dict></plist>\n";
        const std::string executable = root + "/Applications/Fixture.app/Contents/MacOS/fixture";
        std::ofstream(executable) << "#!/bin/sh\nexit 0\n";
        fs::permissions(executable, fs::perms::owner_all);
        test_support::makeProgramFolders(root);
        test_support::writeDesktopPicture(root, {pictureRed, pictureGreen, pictureBlue});

        environment_ = test_support::programEnvironment(server_.display(), root);
    }
    void TearDown() override {
        if (program_ > 0) {
            ::kill(program_, SIGKILL);
            ::waitpid(program_, nullptr, 0);
        }
    }

    std::string documentPath() const { return folder_.path() + "/home/.local/share/tessival.vintrel/Dashboard.json"; }
    // Starts the program and waits until it holds the one-launcher lock (its socket appears
    // beside it), so that a later start finds it.
    bool start() {
        const std::string folder = folder_.path() + "/run", socket = folder + "/tessival.vintrel.socket";
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO);
        program_ = test_support::spawn({VINTREL_PROGRAM}, environment_);
        // The deadline only keeps a broken program from hanging the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!fs::exists(socket) && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{watch, POLLIN, 0};
            if (::poll(&fd, 1, 1000) > 0) {
                char events[4096];
                [[maybe_unused]] auto n = ::read(watch, events, sizeof events);
            }
        }
        ::close(watch);
        return program_ > 0 && fs::exists(socket);
    }
    // Runs the program again and waits for it: it hands a toggle to the running one. What it
    // writes to standard error goes to `errors` when given.
    int startAgain(std::string* errors = nullptr) {
        const std::string errorsPath = folder_.path() + "/second-start-errors";
        const int errorsFd = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t second = test_support::spawn({VINTREL_PROGRAM}, environment_, -1, errorsFd);
        ::close(errorsFd);
        int status = -1;
        ::waitpid(second, &status, 0);
        if (errors) {
            std::ifstream file(errorsPath);
            errors->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return status;
    }
    int terminate() {
        ::kill(program_, SIGTERM);
        int status = -1;
        ::waitpid(program_, &status, 0);
        program_ = -1;
        return status;
    }
    bool press(const std::string& keys) { return test_support::xdotool(server_.display(), {"key", keys}); }
    // The launcher on screen with nothing moving, as the program says.
    bool awaitShownAtRest() {
        return test_support::awaitProgramState(folder_.path() + "/run",
                                               [](const test_support::ProgramState& s) { return s.isShownAtRest(); });
    }

    test_support::XvfbServer server_{std::to_string(launcherScreenWidth) + "x" + std::to_string(launcherScreenHeight) + "x24"};
    test_support::TemporaryFolder folder_{"vintrel-program"};
    std::vector<std::string> environment_;
    pid_t program_ = -1;
};

bool showsPicture(const std::array<double, 3>& colour) {
    // Settled over the picture, dimmed: red well above the other two.
    return colour[0] > colour[1] + 50 && colour[0] > colour[2] + 50;
}

TEST_F(LauncherProgramTest, OpensOnFirstLaunchTogglesByShortcutAndEndsOnSigterm) {
    Screen screen(server_.display());
    ASSERT_TRUE(start());

    // A first launch opens by itself, over the desktop picture.
    ASSERT_TRUE(screen.awaitCovered(true));
    ASSERT_TRUE(awaitShownAtRest());
    const auto colour = screen.middleColour();
    EXPECT_TRUE(showsPicture(colour)) << "the launcher does not show the picture: " << colour[0] << ", " << colour[1]
                                      << ", " << colour[2];
    ASSERT_TRUE(press("Escape"));
    ASSERT_TRUE(screen.awaitCovered(false));
    EXPECT_EQ(terminate(), 0);
    ASSERT_TRUE(fs::exists(documentPath()));

    // The initial setup done, and Ctrl+Alt+Space (Command and Option in the stored bits) as
    // the shortcut: the launcher no longer opens by itself.
    nlohmann::json document;
    std::ifstream(documentPath()) >> document;
    document.erase("initialSetupBlockID");
    document["settings"]["shortcut"] = {{"keyCode", 49}, {"modifiers", 3}, {"key", " "}};
    std::ofstream(documentPath()) << document.dump();

    ASSERT_TRUE(start());
    // A second start toggles the running launcher, which handles it once its start-up (the
    // shortcut's registration among it) is done. Had it opened by itself, this would close it
    // and the picture would never settle.
    EXPECT_EQ(startAgain(), 0);
    ASSERT_TRUE(screen.awaitCovered(true));
    ASSERT_TRUE(awaitShownAtRest());
    EXPECT_TRUE(showsPicture(screen.middleColour()));
    ASSERT_TRUE(press("ctrl+alt+space"));
    ASSERT_TRUE(screen.awaitCovered(false));
    ASSERT_TRUE(press("ctrl+alt+space"));
    ASSERT_TRUE(screen.awaitCovered(true));
    ASSERT_TRUE(awaitShownAtRest());
    EXPECT_TRUE(showsPicture(screen.middleColour()));
    ASSERT_TRUE(press("Escape"));
    ASSERT_TRUE(screen.awaitCovered(false));
    EXPECT_EQ(terminate(), 0);
}

// A second start whose toggle does not reach the running launcher (here its socket was taken
// away while it runs, as a cleaner of the runtime folder would) must not pass for one that did:
// whoever started it learns from the status and standard error that nothing opened.
TEST_F(LauncherProgramTest, ASecondStartWhoseToggleReachesNoLauncherFailsAndSaysSo) {
    Screen screen(server_.display());
    ASSERT_TRUE(start());
    ASSERT_TRUE(screen.awaitCovered(true));
    ASSERT_TRUE(fs::remove(folder_.path() + "/run/tessival.vintrel.socket"));

    std::string errors;
    const int status = startAgain(&errors);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "status " << status;
    EXPECT_NE(errors.find("did not reach a running launcher"), std::string::npos) << errors;
    EXPECT_EQ(terminate(), 0);
}

// The tests' state query is answered only when the program's environment asks for it: without
// the variable the question is one more message the launcher ignores, and no answer comes.
TEST_F(LauncherProgramTest, TheStateQueryIsAnsweredOnlyWhenTheEnvironmentAsksForIt) {
    Screen screen(server_.display());
    const std::string runFolder = folder_.path() + "/run";
    std::erase(environment_, std::string(test_support::programStateQuery));
    ASSERT_TRUE(start());
    ASSERT_TRUE(screen.awaitCovered(true));
    EXPECT_EQ(test_support::queryProgramState(runFolder), std::nullopt);
    EXPECT_EQ(terminate(), 0);

    environment_.push_back(test_support::programStateQuery);
    ASSERT_TRUE(start());
    test_support::ProgramState state;
    ASSERT_TRUE(test_support::awaitProgramState(runFolder, [](const auto& s) { return s.isShownAtRest(); }, &state))
        << state.line;
    EXPECT_EQ(state.mode, "browsing");
    EXPECT_FALSE(state.dropPending);
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(test_support::awaitProgramState(runFolder, [](const auto& s) { return s.isHidden(); }, &state))
        << state.line;
    EXPECT_EQ(terminate(), 0);
}

}  // namespace
}  // namespace vintrel
