// The real program on a private X server without a window manager. With another program's
// dock-type panel along the bottom that reserves no room (so the hand-off line lies 96 points
// above the bottom, above the panel), a tile carried past the line leaves as a file drag at
// once, over the launcher still, and the panel receives its file URL when it is dropped there.
// Without any dock-type panel there is nothing to leave for: a tile over the last row stays a
// tile at its full size and lands in the grid.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DesktopProgramTest.h"
#include "support/PeerProcess.h"

namespace vintrel {
namespace {

using test_support::awaitInFolder;
using test_support::ScreenPixels;
using test_support::XWindows;

// The panel's rows, below the hand-off line.
constexpr int panelHeight = 40;

class TileHandOffProgramTest : public test_support::DesktopProgramTest {
protected:
    TileHandOffProgramTest() : DesktopProgramTest("vintrel-tile-hand-off") {}

    // Opens the launcher on a page holding Fixture and returns where its tile is.
    std::optional<ScreenPixels::Box> showTile(ScreenPixels& screen) {
        if (!start() || startAgain() != 0) return std::nullopt;
        return screen.settledIconBox(fixtureColour, 20);
    }

    XWindows x_{server_.display()};
};

TEST_F(TileHandOffProgramTest, PastTheHandOffLineATileIsAFileDragThatThePanelReceives) {
    prepareTileDocument({2, 1});
    if (HasFatalFailure()) return;
    const int width = x_.width(), height = x_.height();
    test_support::PeerProcess panel(server_.display(), {VINTREL_DRAG_PEER, "--rect",
                                                        "0," + std::to_string(height - panelHeight) + "," + std::to_string(width) + "," +
                                                            std::to_string(panelHeight),
                                                        "--dock"});
    ASSERT_TRUE(x_.await([&] { return !panel.lineStartingWith("ready").empty(); }));
    ScreenPixels screen(server_.display());
    const auto tile = showTile(screen);
    ASSERT_TRUE(tile) << "the page does not show the fixture: " << screen.describeLastBox();

    // Carried down to rest between the line and the panel: over the launcher, the drag has
    // left already.
    const int pastLine = height - panelHeight - 25;
    ASSERT_TRUE(moveTo(tile->midX(), tile->midY()));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(glide(tile->midX(), tile->midY(), tile->midX(), pastLine));
    EXPECT_TRUE(wiggleUntil(x_, tile->midX(), pastLine, [&] { return programRunsFileDrag(x_); }))
        << "no file drag past the hand-off line";
    EXPECT_TRUE(panel.lineStartingWith("enter").empty());

    // On over the panel, which sees the drag come and takes the drop.
    const int overPanel = height - panelHeight / 2;
    ASSERT_TRUE(glide(tile->midX(), pastLine, tile->midX(), overPanel, 4));
    ASSERT_TRUE(wiggleUntil(x_, tile->midX(), overPanel, [&] { return !panel.lineStartingWith("enter").empty(); }))
        << "the drag did not reach the panel";
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(x_.await([&] { return !panel.lineStartingWith("data text/uri-list").empty(); })) << "the panel received nothing";
    EXPECT_EQ(panel.lineStartingWith("data text/uri-list"),
              "data text/uri-list " + test_support::hexBytes("file://" + folder_.path() + "/Applications/Fixture.app/\r\n"));
}

TEST_F(TileHandOffProgramTest, WithoutADockPanelATileOverTheLastRowStaysATileAndLandsThere) {
    prepareTileDocument({2, 1});
    if (HasFatalFailure()) return;
    ScreenPixels screen(server_.display());
    const auto tile = showTile(screen);
    ASSERT_TRUE(tile) << "the page does not show the fixture: " << screen.describeLastBox();

    // Held over the last row, where a bottom panel would be approached, and at rest there: the
    // tile keeps its size and no file drag runs.
    const int low = x_.height() - 170;
    ASSERT_TRUE(moveTo(tile->midX(), tile->midY()));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(glide(tile->midX(), tile->midY(), tile->midX(), low));
    ASSERT_TRUE(screen.awaitStill());
    screen.capture();
    const auto held = screen.iconBox(fixtureColour);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->width(), tile->width()) << "the tile shrank as if it were leaving";
    EXPECT_FALSE(programRunsFileDrag(x_));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));

    // It lands in the grid, lower than it was.
    EXPECT_TRUE(awaitInFolder(documentFolder(), [&] {
        const auto document = readDocument();
        if (!document.is_object()) return false;
        const auto& placements = document["pages"][0]["placements"];
        return placements.size() == 1 && placements[0]["origin"]["row"].get<int>() > 1;
    })) << "the tile did not land lower in the grid";
}

}  // namespace
}  // namespace vintrel
