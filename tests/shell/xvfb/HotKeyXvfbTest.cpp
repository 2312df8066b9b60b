#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/system/HotKey.h"
#include "shell/DashboardHotKey.h"

extern char** environ;

namespace vintrel {
namespace {

using foundation::MainQueue;

// A private X server on a display it picks itself (-displayfd), kept alive without clients.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-noreset", "-nolisten", "tcp", "-screen", "0",
                                      "1280x800x24"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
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
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    std::vector<std::string> args{"xdotool"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), envp.data()) != 0)
        return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Drains the main queue as work arrives from the hot key's event thread, until `done` holds.
// The deadline only keeps a broken grab from hanging the run; nothing here waits on time.
template <typename Done>
bool drainUntil(Done done) {
    std::mutex mutex;
    std::condition_variable arrived;
    bool pending = false;
    MainQueue::setWakeUpHook([&] {
        std::lock_guard lock(mutex);
        pending = true;
        arrived.notify_one();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool result = false;
    for (;;) {
        MainQueue::drain();
        if ((result = done()))
            break;
        std::unique_lock lock(mutex);
        if (!arrived.wait_until(lock, deadline, [&] { return pending; }))
            break;
        pending = false;
    }
    MainQueue::setWakeUpHook(nullptr);
    return result;
}

TEST(HotKeyUnderXvfb, APressRunsTheHandlerAndAHeldChordIsRefused) {
    Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    MainQueue::markMainThread();
    std::vector<std::string> logLines;
    foundation::setLogHandler([&](std::string_view line) { logLines.emplace_back(line); });

    const DashboardShortcut commandOptionK{40, DashboardShortcut::command | DashboardShortcut::option, "K"};
    DashboardHotKey hotKey(system::HotKey::onDisplay(server.display()));
    int presses = 0;
    hotKey.setOnPress([&] { ++presses; });
    ASSERT_TRUE(hotKey.configure(commandOptionK));

    // Command → Ctrl, Option → Alt at the X boundary.
    ASSERT_TRUE(xdotool(server.display(), {"key", "ctrl+alt+k"}));
    EXPECT_TRUE(drainUntil([&] { return presses == 1; }));

    // Caps Lock on: still the shortcut.
    ASSERT_TRUE(xdotool(server.display(), {"keydown", "Caps_Lock", "keyup", "Caps_Lock", "key", "ctrl+alt+k",
                                           "keydown", "Caps_Lock", "keyup", "Caps_Lock"}));
    EXPECT_TRUE(drainUntil([&] { return presses == 2; }));

    // Another client holding the chord makes the registration fail, with no grab left behind.
    DashboardHotKey other(system::HotKey::onDisplay(server.display()));
    EXPECT_FALSE(other.configure(commandOptionK));
    EXPECT_FALSE(other.isRegistered());
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], "Vintrel shortcut \u2325\u2318K could not be registered: 10");

    // Once the first client lets go, the chord is free.
    EXPECT_TRUE(hotKey.configure(std::nullopt));
    EXPECT_TRUE(other.configure(commandOptionK));
    foundation::setLogHandler(nullptr);
}

}  // namespace
}  // namespace vintrel
