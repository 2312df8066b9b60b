#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/XWindowSystemPrivate.h"
#include "support/ScreenPixels.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbApplication.h"
#include "support/XvfbServer.h"

extern char** environ;

namespace vintrel::ui {
namespace {

using test_support::pumpUntil;

bool onPath(const std::string& program) {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(path, folder, ':');)
        if (::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// weston on a private Xvfb (its X11 backend, one output filling the screen), with its X server
// started on the first X client's connection, as a Wayland session starts it. No clock in the
// panel: nothing repaints the desktop while it stays idle.
class Weston {
public:
    explicit Weston(const std::string& hostDisplay) {
        const std::string config = folder_.path() + "/weston.ini", log = folder_.path() + "/weston.log";
        std::ofstream(config) << "[shell]\nclock-format=none\n";
        std::vector<std::string> args{"weston", "--backend=x11-backend.so", "--xwayland", "--socket=vintrel-test",
                                      "--width=" + std::to_string(test_support::ScreenPixels::width),
                                      "--height=" + std::to_string(test_support::ScreenPixels::height),
                                      "--config=" + config, "--log=" + log};
        std::vector<std::string> env{"DISPLAY=" + hostDisplay, "XDG_RUNTIME_DIR=" + folder_.path()};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 &&
                std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
                env.emplace_back(*e);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, "weston", nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        // weston names the display its X server listens on once it listens.
        const std::regex listening("xserver listening on display (:[0-9]+)");
        test_support::awaitCondition([&] {
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            std::smatch found;
            const std::string all = text.str();
            if (std::regex_search(all, found, listening)) xDisplay_ = found[1];
            return !xDisplay_.empty() || pid_ <= 0 || ::waitpid(pid_, nullptr, WNOHANG) != 0;
        });
    }
    ~Weston() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    // ":N", or empty when weston did not start its X server.
    const std::string& xDisplay() const { return xDisplay_; }

private:
    test_support::TemporaryFolder folder_;
    pid_t pid_ = -1;
    std::string xDisplay_;
};

// Under weston a window that bypasses the window manager, shown while the desktop is idle,
// reached the screen only at weston's next repaint for another reason, so a launcher that was
// the first X program stayed unseen through any number of shows.
TEST(WindowUnderWeston, AShowWhileTheDesktopIsIdleReachesTheScreen) {
    if (!onPath("weston") || !onPath("Xwayland")) GTEST_SKIP() << "weston or Xwayland is not installed";
    test_support::XvfbServer host(std::to_string(test_support::ScreenPixels::width) + "x" +
                                  std::to_string(test_support::ScreenPixels::height) + "x24");
    ASSERT_FALSE(host.display().empty()) << "Xvfb did not start";
    Weston weston(host.display());
    ASSERT_FALSE(weston.xDisplay().empty()) << "weston did not start its X server";
    // This process is the first X client: its connection starts weston's X server.
    setenv("DISPLAY", weston.xDisplay().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_SCALE_FACTOR");
    Application::shared();
    foundation::MainQueue::markMainThread();
    EXPECT_TRUE(xwindow::isXWayland());

    const graphics::Color green = graphics::Color::sRGB(0.1, 0.7, 0.3);
    const test_support::Colour greenOnScreen{26, 179, 77};
    auto window = Window::create({0, 0, double(test_support::ScreenPixels::width), double(test_support::ScreenPixels::height)});
    window->setBackgroundColor(green);
    test_support::ScreenPixels screen(host.display());
    // Off the middle, where weston draws the pointer, and below its panel.
    const int x = test_support::ScreenPixels::width / 4, y = test_support::ScreenPixels::height * 3 / 4;
    auto showsGreen = [&](bool expected) {
        return pumpUntil(
            [&] {
                screen.capture();
                return screen.isNear(x, y, greenOnScreen) == expected;
            },
            10);
    };
    // The first show may meet weston still repainting as it starts up; hidden again, the window
    // leaves it idle on the desktop, where the next show went unseen.
    for (int show = 1; show <= 2; ++show) {
        SCOPED_TRACE("show " + std::to_string(show));
        window->orderFront();
        EXPECT_TRUE(showsGreen(true));
        window->orderOut();
        EXPECT_TRUE(showsGreen(false));
    }
}

}  // namespace
}  // namespace vintrel::ui
