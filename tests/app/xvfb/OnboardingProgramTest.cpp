// The real program's first launch on a private X server: the "Launch Settings" block walks the
// user through its pages, reopens on the stored page after a restart, and leaves once the walk
// is finished with the chosen empty grid.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/PeerProcess.h"
#include "support/ProgramHome.h"
#include "support/ProgramState.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

constexpr int onboardingScreenWidth = 1512, onboardingScreenHeight = 982;

struct Point {
    int x = 0, y = 0;
};

class OnboardingProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
        const std::string root = folder_.path();
        fs::create_directories(root + "/Applications/Fixture.app/Contents/MacOS");
        std::ofstream(root + "/Applications/Fixture.app/Contents/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>test.fixture</string>"
               "<key>CFBundleExecutable</key><string>fixture</string></dict></plist>\n";
        test_support::makeProgramFolders(root);
        for (const char* folder : {"/home/.local/share/tessival.vintrel", "/home/.config/tessival.vintrel"})
            fs::create_directories(root + folder);
        environment_ = test_support::programEnvironment(server_.display(), root);
        connection_ = xcb_connect(server_.display().c_str(), nullptr);
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        watch_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        for (const std::string& folder : {dataFolder(), configFolder()})
            ::inotify_add_watch(watch_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE);
    }
    void TearDown() override {
        stop();
        if (watch_ >= 0) ::close(watch_);
        if (connection_) xcb_disconnect(connection_);
    }

    std::string dataFolder() const { return folder_.path() + "/home/.local/share/tessival.vintrel"; }
    std::string configFolder() const { return folder_.path() + "/home/.config/tessival.vintrel"; }

    void start() { program_ = test_support::spawn({VINTREL_PROGRAM}, environment_); }
    void stop() {
        if (program_ <= 0) return;
        ::kill(program_, SIGTERM);
        ::waitpid(program_, nullptr, 0);
        program_ = -1;
    }

    static std::optional<nlohmann::json> readJson(const std::string& path) {
        std::ifstream file(path);
        if (!file) return std::nullopt;
        auto json = nlohmann::json::parse(file, nullptr, false);
        if (json.is_discarded()) return std::nullopt;
        return json;
    }
    std::optional<nlohmann::json> defaults() const { return readJson(configFolder() + "/tessival.vintrel.json"); }
    std::optional<nlohmann::json> document() const { return readJson(dataFolder() + "/Dashboard.json"); }
    std::string storedStep() const {
        auto d = defaults();
        if (!d || !d->contains("tessival.vintrel.onboarding.step")) return {};
        return (*d)["tessival.vintrel.onboarding.step"].get<std::string>();
    }

    // Waits for `holds`, looking again whenever a file changes or a moment passes (the screen
    // sends no event when it is drawn). The deadline only keeps a broken program from hanging.
    bool await(const std::function<bool()>& holds, int seconds = 120) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!holds()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd fd{watch_, POLLIN, 0};
            if (::poll(&fd, 1, 100) > 0) {
                char events[4096];
                while (::read(watch_, events, sizeof events) > 0) {}
            }
        }
        return true;
    }

    // The middle of the lowest button drawn in the accent colour: the page's primary footer
    // button ("Next", "Finish"), below any switch that is on.
    std::optional<Point> primaryButton() {
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, 0, 0, onboardingScreenWidth,
                                              onboardingScreenHeight, ~0u),
                                nullptr),
            &std::free);
        if (!image || xcb_get_image_data_length(image.get()) < onboardingScreenWidth * onboardingScreenHeight * 4) return std::nullopt;
        const std::uint8_t* pixels = xcb_get_image_data(image.get());
        auto accent = [&](int x, int y) {
            const std::uint8_t* p = pixels + (y * onboardingScreenWidth + x) * 4;  // BGRx
            return p[0] > 220 && p[2] < 50 && p[1] > 100 && p[1] < 145;
        };
        for (int y = onboardingScreenHeight - 1; y >= 0; --y) {
            int count = 0, sum = 0;
            for (int x = 0; x < onboardingScreenWidth; ++x)
                if (accent(x, y)) ++count, sum += x;
            // A footer button is wide; the bottom row of the rounded shape is already 40 wide.
            if (count >= 40) return Point{sum / count, y - 10};
        }
        return std::nullopt;
    }

    bool click(Point p) {
        return test_support::xdotool(server_.display(),
                                     {"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"});
    }
    // Once the program rests on a page, clicks its primary button (or the point `offset` from
    // it) and waits until `done` holds. The pointer is put away first: the last click left it
    // where a restarted program may draw its next button, and a hovered button is not drawn in
    // the accent colour.
    bool pressPrimary(const std::function<bool()>& done, Point offset = {}) {
        if (!test_support::xdotool(server_.display(), {"mousemove", "0", std::to_string(onboardingScreenHeight - 1)}) ||
            !test_support::awaitProgramState(folder_.path() + "/run",
                                             [](const test_support::ProgramState& s) { return s.isShownAtRest(); }))
            return false;
        std::optional<Point> button;
        if (!await([&] { return (button = primaryButton()).has_value(); })) return false;
        return click({button->x + offset.x, button->y + offset.y}) && await(done);
    }

    test_support::XvfbServer server_{std::to_string(onboardingScreenWidth) + "x" + std::to_string(onboardingScreenHeight) + "x24"};
    test_support::TemporaryFolder folder_{"vintrel-onboarding"};
    std::vector<std::string> environment_;
    pid_t program_ = -1;
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    int watch_ = -1;
};

TEST_F(OnboardingProgramTest, AFirstLaunchWalksToTheEndAndReopensOnTheStoredPage) {
    start();
    // The first launch opens on the block's first page; Next leads to the gesture page.
    ASSERT_TRUE(pressPrimary([&] { return storedStep() == "gesture"; }));
    stop();

    // Started again, the block opens on the gesture page: Next goes straight to the starting
    // grid (this build asks no analytics question).
    start();
    ASSERT_TRUE(pressPrimary([&] { return storedStep() == "initialLayout"; }));

    // "Empty grid", the lower option, lies well above "Finish" and to its left.
    ASSERT_TRUE(pressPrimary(
        [&] {
            auto d = document();
            return d && d->contains("initialLayout") && (*d)["initialLayout"] == "empty";
        },
        {-212, -200}));
    ASSERT_TRUE(pressPrimary([&] {
        auto d = document();
        return d && !d->contains("initialSetupBlockID");
    }));
    ASSERT_TRUE(await([&] { return storedStep().empty(); }));
    const auto d = document();
    ASSERT_TRUE(d);
    ASSERT_EQ((*d)["pages"].size(), 1u);
    EXPECT_TRUE(!(*d)["pages"][0].contains("placements") || (*d)["pages"][0]["placements"].empty());
    EXPECT_TRUE(!d->contains("blocks") || (*d)["blocks"].empty());
}

}  // namespace
}  // namespace vintrel
