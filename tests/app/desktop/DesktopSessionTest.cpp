// The real program on a desktop as users have it: openbox manages the windows and tint2 is the
// panel along the bottom, with its system tray. The launcher's icon sits in that tray and a
// click on it (the left button, as Linux trays expect) opens the menu, drawn as the launcher's
// context menus are, whose "Toggle Panel" shows the launcher: over the whole screen, above the
// panel, with the keyboard. Another application becoming active hides it. A tile held over the
// panel puts the launcher below it and leaves as a file drag; refused there, it flies back whole
// in every frame. After such a drag was dropped on another program, the next show takes the
// keyboard from whichever window had it, and a second tile handed over in the same run arrives
// as the first did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "DesktopProgramTest.h"
#include "support/PeerProcess.h"

namespace vintrel {
namespace {

using test_support::DesktopSession;
using test_support::ScreenPixels;
using test_support::XWindows;

class DesktopSessionTest : public test_support::DesktopProgramTest {
protected:
    DesktopSessionTest() : DesktopProgramTest("vintrel-desktop-session") {}
    void SetUp() override {
        DesktopProgramTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(session_.start(x_)) << "openbox and tint2 did not come up";
        panel_ = x_.windowOfClass("tint2");
        ASSERT_NE(panel_, XCB_WINDOW_NONE);
    }

    XWindows x_{server_.display()};
    DesktopSession session_{server_.display(), folder_.path()};
    xcb_window_t panel_ = XCB_WINDOW_NONE;
};

TEST_F(DesktopSessionTest, TheTrayMenuOpensTheLauncherAboveThePanelAndAnotherApplicationHidesIt) {
    prepareTileDocument({2, 1});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(start());

    // The launcher's icon in the panel's tray.
    xcb_window_t icon = XCB_WINDOW_NONE;
    ASSERT_TRUE(x_.await([&] {
        for (const xcb_window_t window : x_.windowsOf(std::uint32_t(program_)))
            if (x_.isInside(window, panel_) && x_.isViewable(window)) icon = window;
        return icon != XCB_WINDOW_NONE;
    })) << "no icon of the launcher in tint2's tray";
    const auto box = x_.frame(icon);
    ASSERT_TRUE(box);
    EXPECT_GE((*box)[1], x_.height() - DesktopSession::panelHeight);

    // A left click opens the menu; its first entry, "Toggle Panel", shows the launcher.
    ASSERT_TRUE(clickAt((*box)[0] + (*box)[2] / 2, (*box)[1] + (*box)[3] / 2));
    xcb_window_t menu = XCB_WINDOW_NONE;
    ASSERT_TRUE(x_.await([&] {
        for (const xcb_window_t window : x_.windowsOf(std::uint32_t(program_)))
            if (x_.isOverrideRedirect(window) && x_.isViewable(window) && !x_.coversScreen(window) && !x_.isInside(window, panel_))
                menu = window;
        return menu != XCB_WINDOW_NONE;
    })) << "a left click on the tray icon opened no menu";
    // Once drawn, it has taken the keyboard (a menu does as it shows); its first entry is
    // "Toggle Panel".
    ASSERT_TRUE(x_.await([&] { return x_.showsDrawing(menu); })) << "the menu was never drawn";
    // It is drawn as the launcher's context menus are: a rounded panel, whose corners X cuts
    // away where no compositing manager could show them clear.
    const auto menuBox = x_.frame(menu);
    ASSERT_TRUE(menuBox);
    ScreenPixels screen(server_.display());
    screen.capture();
    const int left = (*menuBox)[0], top = (*menuBox)[1];
    const auto desktop = screen.colour(left - 2, top + 1);
    EXPECT_TRUE(screen.isNear(left + 1, top + 1, desktop, 6)) << "the tray's menu has square corners";
    EXPECT_FALSE(screen.isNear(left + (*menuBox)[2] / 2, top + 2, desktop, 6)) << "the tray's menu shows no panel";
    ASSERT_TRUE(xdotool({"key", "Down", "Return"}));
    ASSERT_TRUE(x_.await([&] { return launcherWindow(x_) != XCB_WINDOW_NONE; })) << "Toggle Panel did not show the launcher";
    const xcb_window_t launcher = launcherWindow(x_);
    EXPECT_TRUE(x_.isAbove(launcher, panel_)) << "the launcher does not cover the panel";
    EXPECT_TRUE(x_.await([&] { return programHasKeyboard(x_); })) << "the launcher does not have the keyboard";

    // Another program maps a window; the window manager makes it active, and the launcher goes.
    x_.mapApplicationWindow(200, 200, 400, 300);
    EXPECT_TRUE(x_.await([&] { return launcherWindow(x_) == XCB_WINDOW_NONE; }))
        << "the launcher stayed when another application became active";
}

TEST_F(DesktopSessionTest, ATileHeldOverThePanelPutsTheLauncherBelowItAndLeavesAsAFileDrag) {
    prepareTileDocument({2, 1});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);
    ScreenPixels screen(server_.display());
    const auto tile = screen.settledIconBox(fixtureColour, 20);
    ASSERT_TRUE(tile) << "the page does not show the fixture: " << screen.describeLastBox();
    const xcb_window_t launcher = launcherWindow(x_);
    ASSERT_NE(launcher, XCB_WINDOW_NONE);
    ASSERT_FALSE(programRunsFileDrag(x_));

    // Pressed, carried down and held over the panel.
    const int overPanel = x_.height() - DesktopSession::panelHeight / 2;
    ASSERT_TRUE(moveTo(tile->midX(), tile->midY()));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(glide(tile->midX(), tile->midY(), tile->midX(), overPanel - 150));
    ASSERT_TRUE(glide(tile->midX(), overPanel - 150, tile->midX(), overPanel, 6));
    EXPECT_TRUE(wiggleUntil(x_, tile->midX(), overPanel, [&] { return x_.isAbove(panel_, launcher); }))
        << "the launcher stayed above the panel";
    EXPECT_TRUE(wiggleUntil(x_, tile->midX(), overPanel, [&] { return programRunsFileDrag(x_); }))
        << "no file drag left the launcher over the panel";

    // Above the panel the launcher shows around the tile: nothing black, which is what X shows
    // for the clear pixels of the window the tile is drawn in, where no compositing manager
    // blends them. While held, and in every frame of the flight back.
    auto blackAboveThePanel = [&] { return screen.blackPixels(0, x_.height() - DesktopSession::panelHeight); };
    for (int look = 0; look < 8; ++look) {
        ASSERT_TRUE(moveTo(tile->midX() + look % 2, overPanel));
        screen.capture();
        EXPECT_EQ(blackAboveThePanel(), 0) << "held, look " << look;
    }
    ASSERT_TRUE(xdotool({"mouseup", "1"}));

    // The panel takes no file: the tile flies back whole. Every frame seen until the launcher is
    // at rest shows its icon, square wherever the screen's bottom edge does not cut it (never
    // missing for a frame, never cut along a line of an earlier frame's outline), and nothing
    // black.
    int frames = 0;
    std::string fault;
    ASSERT_TRUE(awaitState([&](const test_support::ProgramState& state) {
        // A few looks between two questions, which take a round trip of their own.
        for (int look = 0; look < 4 && fault.empty(); ++look) {
            screen.capture();
            ++frames;
            const auto icon = screen.iconBox(fixtureColour);
            const int height = icon ? icon->maxY - icon->minY + 1 : 0;
            if (!icon) fault = "no icon in frame " + std::to_string(frames);
            else if (icon->maxY < x_.height() - 1 && std::abs(icon->width() - height) > 2)
                fault = "a cut icon in frame " + std::to_string(frames) + ": " + std::to_string(icon->width()) + " x " +
                        std::to_string(height);
            else if (const int black = blackAboveThePanel(); black > 0)
                fault = std::to_string(black) + " black pixels in frame " + std::to_string(frames);
        }
        return state.isShownAtRest() && !state.dropPending;
    }));
    EXPECT_EQ(fault, "");
    // It is back on its page, which the document never lost.
    ASSERT_TRUE(screen.awaitStill());
    screen.capture();
    const auto back = screen.iconBox(fixtureColour);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *tile);
}

TEST_F(DesktopSessionTest, AfterADragHandedToAnotherProgramTheNextShowTakesTheKeyboard) {
    prepareTileDocument({2, 1});
    if (HasFatalFailure()) return;
    // Another program's window, which takes file drops and the keyboard when clicked. It asks for
    // the dragged files with times of its own clock, far ahead of the server's, as a GTK file
    // manager does.
    constexpr int peerX = 500, peerY = 150, peerSide = 300;
    test_support::PeerProcess peer(server_.display(), {VINTREL_DRAG_PEER, "--rect",
                                                       std::to_string(peerX) + "," + std::to_string(peerY) + "," +
                                                           std::to_string(peerSide) + "," + std::to_string(peerSide),
                                                       "--ask-ahead"});
    ASSERT_TRUE(x_.await([&] { return !peer.lineStartingWith("ready").empty(); }));
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);
    ScreenPixels screen(server_.display());
    const auto tile = screen.settledIconBox(fixtureColour, 20);
    ASSERT_TRUE(tile) << "the page does not show the fixture: " << screen.describeLastBox();

    // Down through the panel, where it leaves as a file drag, and up onto the other program's
    // window beneath the launcher, which takes the file.
    const int overPanel = x_.height() - DesktopSession::panelHeight / 2;
    const int peerMidX = peerX + peerSide / 2, peerMidY = peerY + peerSide / 2;
    ASSERT_TRUE(moveTo(tile->midX(), tile->midY()));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(glide(tile->midX(), tile->midY(), tile->midX(), overPanel));
    ASSERT_TRUE(wiggleUntil(x_, tile->midX(), overPanel, [&] { return programRunsFileDrag(x_); }))
        << "no file drag left the launcher over the panel";
    ASSERT_TRUE(glide(tile->midX(), overPanel, peerMidX, peerMidY));
    ASSERT_TRUE(wiggleUntil(x_, peerMidX, peerMidY, [&] { return !peer.lineStartingWith("enter").empty(); }))
        << "the drag did not reach the other program";
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(x_.await([&] { return !peer.lineStartingWith("data text/uri-list").empty(); }))
        << "the other program received nothing";

    // The other program's window is clicked and has the keyboard; the launcher is not shown.
    ASSERT_TRUE(awaitState([](const auto& state) { return state.isHidden(); }))
        << "the launcher did not go once the other program took the drop";
    ASSERT_TRUE(clickAt(peerMidX, peerMidY));
    ASSERT_TRUE(x_.await([&] { return !programHasKeyboard(x_) && x_.focus() != XCB_WINDOW_NONE; }));

    // Shown again, it has the keyboard: typed letters go to its search field, not to the other
    // program.
    ASSERT_EQ(startAgain(), 0);
    ASSERT_TRUE(awaitShownAtRest());
    EXPECT_TRUE(programHasKeyboard(x_)) << "the shown launcher does not have the keyboard";
    ASSERT_TRUE(xdotool({"type", "fix"}));
    EXPECT_TRUE(awaitState([](const auto& state) { return state.search == "fix"; }))
        << "the search field did not get the letters typed";
    EXPECT_EQ(peer.lineStartingWith("key"), "") << "the other program got keys typed into the launcher";
}

// A second tile handed to the same program in one run of the launcher reaches it as the first
// did. Each drag claims the dragged data anew, which is what the waits look for: the program
// keeps the claim once a drag is over, so owning it says nothing about a second drag. The other
// program asks for the files at times of its own, ahead of the server's, as a GTK file manager
// does: X ignores a claim naming such a time, and took none from the second drag.
TEST_F(DesktopSessionTest, EachTileHandedToAnotherProgramReachesIt) {
    prepareTileDocument({2, 1});
    if (HasFatalFailure()) return;
    constexpr int peerX = 500, peerY = 150, peerSide = 300;
    test_support::PeerProcess peer(server_.display(), {VINTREL_DRAG_PEER, "--rect",
                                                       std::to_string(peerX) + "," + std::to_string(peerY) + "," +
                                                           std::to_string(peerSide) + "," + std::to_string(peerSide),
                                                       "--ask-ahead"});
    ASSERT_TRUE(x_.await([&] { return !peer.lineStartingWith("ready").empty(); }));
    ASSERT_TRUE(start());
    x_.followClaimsOf("XdndSelection");
    const auto count = [&](const std::string& prefix) {
        const auto& lines = peer.lines();
        return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
    };
    const int overPanel = x_.height() - DesktopSession::panelHeight / 2;
    const int peerMidX = peerX + peerSide / 2, peerMidY = peerY + peerSide / 2;
    const std::string delivered =
        "data text/uri-list " + test_support::hexBytes("file://" + folder_.path() + "/Applications/Fixture.app/\r\n");
    for (int handOff = 1; handOff <= 2; ++handOff) {
        SCOPED_TRACE("hand-off " + std::to_string(handOff));
        // Shown (again), the tile is carried down through the panel, where it leaves as a file
        // drag, and up onto the other program's window, which takes it.
        ASSERT_EQ(startAgain(), 0);
        ScreenPixels screen(server_.display());
        const auto tile = screen.settledIconBox(fixtureColour, 20);
        ASSERT_TRUE(tile) << "the page does not show the fixture: " << screen.describeLastBox();
        ASSERT_TRUE(moveTo(tile->midX(), tile->midY()));
        ASSERT_TRUE(xdotool({"mousedown", "1"}));
        ASSERT_TRUE(glide(tile->midX(), tile->midY(), tile->midX(), overPanel));
        ASSERT_TRUE(wiggleUntil(x_, tile->midX(), overPanel, [&] { return fileDragsStarted(x_) == handOff; }))
            << "no file drag left the launcher over the panel";
        ASSERT_TRUE(glide(tile->midX(), overPanel, peerMidX, peerMidY));
        ASSERT_TRUE(wiggleUntil(x_, peerMidX, peerMidY, [&] { return count("enter") == handOff; }))
            << "the drag did not reach the other program";
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        ASSERT_TRUE(x_.await([&] { return count("data text/uri-list") == handOff; })) << "the other program received nothing";
        const auto& lines = peer.lines();
        EXPECT_EQ(*std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) { return line.starts_with("data text/uri-list"); }),
                  delivered);
        ASSERT_TRUE(awaitState([](const auto& state) { return state.isHidden(); }));
    }
}

}  // namespace
}  // namespace vintrel
