/*
 * Drives the shell's windows on an Xvfb display and judges them from outside, through a second X
 * client that opens its own windows and reads back pixels, stacking order and input focus. The
 * fixture connects that client to the server's display before each test. Window changes take
 * effect with a delay, so a test either runs the event loop for a while with settle() or polls
 * with pumpUntil before it relies on a result.
 */
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <tuple>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"
#include "shell/DashboardBackgroundView.h"
#include "shell/DashboardViewportView.h"
#include "shell/LaunchPanel.h"
#include "support/OtherXClient.h"
#include "support/XvfbApplication.h"
#include "support/XvfbServer.h"
#include "support/XvfbSuite.h"

namespace vintrel {
namespace {

using test_support::pumpUntil;

void settle() {
    for (int i = 0; i < 10; ++i) ui::Application::shared().processEvents(0.02);
}

class LauncherWindowsXvfb : public test_support::XvfbSuite {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use other
        // without a null check.
        ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
        other = std::make_unique<test_support::OtherXClient>(server->display());
    }
    std::unique_ptr<test_support::OtherXClient> other;
};

TEST_F(LauncherWindowsXvfb, AnotherClientsWindowShowsThroughTheBackdropAtHalfAlpha) {
    other->window(100, 100, 300, 300, 0xff0000);
    settle();
    ASSERT_EQ(other->pixel(200, 200), (std::array<int, 3>{255, 0, 0}));

    auto launcher = LaunchPanel::create();
    launcher->setFrame({0, 0, 1280, 800}, false);
    auto viewport = DashboardViewportView::create(ui::View::create());
    launcher->setContentView(viewport);
    ui::Screen screen;
    screen.frame = {0, 0, 1280, 800};
    auto settings = DashboardSettings::defaults();
    settings.backgroundStyle = DashboardBackgroundStyle::wallpaper;
    viewport->updateWallpaper(graphics::Image(), screen, settings);  // no picture: plain black
    viewport->backgroundView()->setAlphaValue(0.5);
    launcher->orderFront();
    ASSERT_TRUE(launcher->screenCaptureBeneath().has_value());
    // Half of red's 255 over plain black gives 127.5, so red should settle near 128 and the other
    // two channels near 0; the tolerance of 3 leaves room for rounding.
    EXPECT_TRUE(pumpUntil([&] {
        auto p = other->pixel(200, 200);
        return std::abs(p[0] - 128) <= 3 && p[1] <= 3 && p[2] <= 3;
    })) << other->pixel(200, 200)[0];
    // Outside the red window the desktop was black, and stays black.
    EXPECT_EQ(other->pixel(600, 600), (std::array<int, 3>{0, 0, 0}));

    launcher->orderOut();
    EXPECT_FALSE(launcher->screenCaptureBeneath().has_value());
    settle();
}

TEST_F(LauncherWindowsXvfb, TheFloatingLevelSitsJustBelowTheLowestDock) {
    // Finds a window by its size, which is why the windows in this test all have different
    // dimensions. The index grows towards the top of the stack, and -1 means no match.
    auto indexOf = [&](int w, int h) {
        auto order = other->stacking();
        for (std::size_t i = 0; i < order.size(); ++i)
            if (std::get<1>(order[i]) == w && std::get<2>(order[i]) == h) return int(i);
        return -1;
    };
    auto ordinary = ui::Panel::create({10, 10, 111, 77});
    ordinary->orderFront();
    auto lowered = ui::Panel::create({20, 20, 123, 77});
    lowered->setLevel(ui::WindowLevel::floating);
    lowered->orderFront();
    settle();
    // No dock: above ordinary windows.
    EXPECT_LT(indexOf(111, 77), indexOf(123, 77));

    // The desktop's panels map above everything, as a window manager keeps them.
    other->window(0, 760, 1280, 40, 0x333333, "_NET_WM_WINDOW_TYPE_DOCK");
    other->window(0, 0, 1280, 24, 0x444444, "_NET_WM_WINDOW_TYPE_DOCK");
    settle();
    lowered->orderFront();
    settle();
    const int lowest = indexOf(1280, 40), second = indexOf(1280, 24), ours = indexOf(123, 77);
    // Needed before the sum below: a missing panel gives -1, and -1 + 1 would equal a dock at
    // index 0.
    ASSERT_GE(ours, 0);
    EXPECT_EQ(ours + 1, lowest) << "just below the lowest dock";
    EXPECT_LT(lowest, second);
    lowered->orderOut();
    ordinary->orderOut();
    settle();
}

TEST_F(LauncherWindowsXvfb, KeyboardFocusReturnsToTheWindowThatHadIt) {
    const xcb_window_t editor = other->window(500, 300, 200, 100, 0x00ff00);
    settle();
    other->focus(editor);
    ASSERT_TRUE(pumpUntil([&] { return other->focused() == editor; }));

    auto panel = ui::Panel::create({100, 100, 300, 200});
    panel->makeKeyAndOrderFront();
    // Waits for the panel's own key state and for the server's focus to move; without the move,
    // the last check would pass with nothing having been given back.
    ASSERT_TRUE(pumpUntil([&] { return panel->isKeyWindow() && other->focused() != editor; }));
    panel->orderOut();
    EXPECT_TRUE(pumpUntil([&] { return other->focused() == editor; }));
}

}  // namespace
}  // namespace vintrel
