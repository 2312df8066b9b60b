#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/DesktopWindowList.h"
#include "support/OtherXClient.h"
#include "support/XvfbServer.h"

namespace vintrel::system {
namespace {

// The desktop as a window manager publishes it: the viewable listed windows with their place,
// owner, opacity and kind (a window left out of the task bar is no regular application, nor
// is a dock); the active window's owner and whether it covers its screen; a desktop being
// shown, said outright.
TEST(DesktopWindowListUnderXvfb, ReadsWhatTheWindowManagerPublishes) {
    test_support::XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.display().c_str(), 1);
    test_support::OtherXClient x(server.display());
    EXPECT_FALSE(readActiveWindow()) << "no manager, no active window";

    const auto plain = x.window(10, 20, 300, 200, 0xff0000);
    const auto dock = x.window(0, 0, 50, 700, 0x00ff00, "_NET_WM_WINDOW_TYPE_DOCK");
    const auto skipping = x.window(400, 30, 120, 80, 0x0000ff);
    const auto hidden = x.window(500, 500, 10, 10, 0xffffff);
    x.unmap(hidden);
    x.setNumbers(plain, "_NET_WM_PID", XCB_ATOM_CARDINAL, {4242});
    x.setNumbers(plain, "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL, {0x80000000u});
    x.setAtoms(skipping, "_NET_WM_STATE", {"_NET_WM_STATE_SKIP_TASKBAR"});
    x.listClients({plain, dock, skipping, hidden});

    auto list = readDesktopWindowList();
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->showingDesktop);
    ASSERT_EQ(list->windows.size(), 3u);
    EXPECT_EQ(list->windows[0].ownerPID, 4242);
    EXPECT_EQ(list->windows[0].bounds, (ScreenRect{10, 20, 300, 200}));
    EXPECT_NEAR(list->windows[0].alpha, 0.5, 0.001);
    EXPECT_TRUE(list->windows[0].isRegularApplication);
    EXPECT_EQ(list->windows[1].layer, 1);
    EXPECT_FALSE(list->windows[1].isRegularApplication);
    EXPECT_EQ(list->windows[2].layer, 0);
    EXPECT_EQ(list->windows[2].alpha, 1);
    EXPECT_FALSE(list->windows[2].isRegularApplication);

    x.makeActive(plain, 4242, true);
    EXPECT_EQ(readActiveWindow(), (ActiveWindow{4242, true}));
    x.makeActive(skipping, 7, false);
    EXPECT_EQ(readActiveWindow(), (ActiveWindow{7, false}));

    x.setNumbers(0, "_NET_SHOWING_DESKTOP", XCB_ATOM_CARDINAL, {1});
    list = readDesktopWindowList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->showingDesktop, true);
    EXPECT_TRUE(list->windows.empty());
}

// Readings share one connection, yet each reads the display $DISPLAY names at the time, and
// one whose server went away reads the server that took its place.
TEST(DesktopWindowListUnderXvfb, EachReadingReadsTheDisplayNamedNow) {
    auto listed = [](test_support::XvfbServer& server, int windows) {
        auto x = std::make_unique<test_support::OtherXClient>(server.display());
        std::vector<xcb_window_t> shown;
        for (int i = 0; i < windows; ++i) shown.push_back(x->window(10 + 50 * i, 10, 40, 40, 0xff0000));
        x->listClients(shown);
        return x;
    };
    auto windowsRead = [](const std::string& display) -> int {
        setenv("DISPLAY", display.c_str(), 1);
        const auto list = readDesktopWindowList();
        return list ? int(list->windows.size()) : -1;
    };
    test_support::XvfbServer one;
    auto two = std::make_unique<test_support::XvfbServer>();
    ASSERT_FALSE(one.display().empty() || two->display().empty()) << "Xvfb did not start";
    const std::string second = two->display();
    const auto onOne = listed(one, 1);
    auto onTwo = listed(*two, 2);
    EXPECT_EQ(windowsRead(one.display()), 1);
    EXPECT_EQ(windowsRead(second), 2);
    EXPECT_EQ(windowsRead(one.display()), 1);

    // The second server goes while its display is named; the next often takes its number.
    EXPECT_EQ(windowsRead(second), 2);
    onTwo.reset();
    two.reset();
    test_support::XvfbServer three;
    ASSERT_FALSE(three.display().empty()) << "Xvfb did not start";
    const auto onThree = listed(three, 3);
    EXPECT_EQ(windowsRead(three.display()), 3);
}

}  // namespace
}  // namespace vintrel::system
