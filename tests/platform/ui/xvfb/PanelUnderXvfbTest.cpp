#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

extern char** environ;

namespace vintrel::ui {
namespace {

// A private X server on a display it picks itself (-displayfd), kept alive without clients.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-noreset", "-nolisten", "tcp", "-screen", "0",
                                      "1280x800x24"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Runs xdotool against `display` and waits for it; true when it succeeded.
bool xdotool(const std::string& display, const std::vector<std::string>& arguments) {
    std::vector<std::string> env{"DISPLAY=" + display};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    std::vector<std::string> args{"xdotool"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the event loop until `done` holds. The deadline only keeps a broken server from
// hanging the run; the loop waits for events, not for time.
template <typename Done>
bool pumpUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Application::shared().processEvents(0.05);
    }
    return true;
}

TEST(PanelUnderXvfb, AClickPressesTheButtonAndTypingFillsTheTextField) {
    Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    // This process talks to the private server, not to the headless platform the other tests use.
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    Application::shared();
    foundation::MainQueue::markMainThread();

    const auto screens = Screen::screens();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.front().frame, (graphics::Rect{0, 0, 1280, 800}));

    auto panel = Panel::create({100, 100, 300, 200});
    int presses = 0;
    auto button = Button::create("Press", [&](Control&) { ++presses; }, {20, 20, 100, 30});
    auto field = TextField::create({20, 100, 200, 24});
    panel->contentView()->addSubview(button);
    panel->contentView()->addSubview(field);
    panel->makeKeyAndOrderFront();
    ASSERT_TRUE(pumpUntil([&] { return panel->isKeyWindow(); }));
    Application::shared().processEvents(0.2);

    // Bottom-up window points → the server's top-down pixels: y = 800 − (100 + y).
    auto at = [](double x, double y) {
        return std::vector<std::string>{"mousemove", "--sync", std::to_string(int(100 + x)),
                                        std::to_string(int(800 - (100 + y))), "click", "1"};
    };
    ASSERT_TRUE(xdotool(server.display(), at(70, 35)));
    EXPECT_TRUE(pumpUntil([&] { return presses == 1; }));

    ASSERT_TRUE(xdotool(server.display(), at(120, 112)));
    EXPECT_TRUE(pumpUntil([&] { return panel->firstResponder() == field; }));
    ASSERT_TRUE(xdotool(server.display(), {"type", "--delay", "20", "Hello vintrel"}));
    EXPECT_TRUE(pumpUntil([&] { return field->stringValue() == "Hello vintrel"; })) << field->stringValue();
    ASSERT_TRUE(xdotool(server.display(), {"key", "BackSpace", "ctrl+a", "ctrl+x"}));
    EXPECT_TRUE(pumpUntil([&] { return field->stringValue().empty(); })) << field->stringValue();

    panel->orderOut();
    Application::shared().processEvents();
}

}  // namespace
}  // namespace vintrel::ui
