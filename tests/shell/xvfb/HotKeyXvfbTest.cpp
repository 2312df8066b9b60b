#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/system/HotKey.h"
#include "shell/DashboardHotKey.h"
#include "support/DrainUntil.h"
#include "support/XvfbServer.h"

namespace vintrel {
namespace {

using foundation::MainQueue;
using test_support::XvfbServer;
using test_support::xdotool;

using test_support::drainUntil;

TEST(HotKeyUnderXvfb, APressRunsTheHandlerAndAHeldChordIsRefused) {
    XvfbServer server;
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
    EXPECT_EQ(logLines[0], "Vintrel shortcut Ctrl+Alt+K could not be registered: 10");

    // Once the first client lets go, the chord is free.
    EXPECT_TRUE(hotKey.configure(std::nullopt));
    EXPECT_TRUE(other.configure(commandOptionK));
    foundation::setLogHandler(nullptr);
}

}  // namespace
}  // namespace vintrel
