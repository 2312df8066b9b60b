// The real program on a private X server beside another program playing the desktop's bottom
// panel (a dock with a strut that takes file drops): an application dragged out of an opened
// manual block leaves the launcher over the panel as a file drag, flies back to its cell when
// the panel refuses it, and lands on a free page cell when it is brought back over the pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/PeerProcess.h"
#include "support/ProgramHome.h"
#include "support/ProgramDocument.h"
#include "support/ProgramTest.h"
#include "support/ScreenPixels.h"

namespace vintrel {
namespace {

using test_support::awaitCondition;
using test_support::awaitInFolder;
using test_support::Colour;
using test_support::ProgramState;
using test_support::ScreenPixels;

constexpr int screenWidth = ScreenPixels::width, screenHeight = ScreenPixels::height;
// The bottom panel's rows, below the launcher's hand-off line.
constexpr int panelHeight = 70;
// Icons in colours nothing else on the screen shows.
constexpr Colour fixtureColour{250, 20, 230}, secondColour{30, 220, 60};
constexpr const char* fixtureCell = "0A1B2C3D-0000-4000-8000-000000000100";

class BlockDragProgramTest : public test_support::ProgramTest {
protected:
    BlockDragProgramTest() : ProgramTest("vintrel-block-drag") {}
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        makeApplication("Fixture", "test.fixture", fixtureColour);
        makeApplication("Second", "test.second", secondColour);
    }

    // Where the document keeps Fixture: "block F?" / "block ?F" by its column in the block,
    // "page" when a page places it, "nowhere" otherwise (and "unread" mid-save).
    std::string fixturePlace() const {
        const nlohmann::json document = readDocument();
        if (!document.is_object()) return "unread";
        const std::string fixture = test_support::applicationNamed(document, "Fixture").dump();
        for (const auto& block : document["blocks"])
            for (const auto& cell : block["content"]["placements"])
                if (cell["applicationID"].dump() == fixture)
                    return cell["origin"]["column"] == 0 ? "block F?" : "block ?F";
        for (const auto& page : document["pages"])
            for (const auto& placement : page["placements"])
                if (placement["item"].contains("application") && placement["item"]["application"]["_0"].dump() == fixture)
                    return "page";
        return "nowhere";
    }
};

// Each case: the panel starts first (the launcher goes below it and keeps the drag's hand-off
// line above its strut), the launcher opens the block, and Fixture is carried down onto the
// panel. There it is released, or brought back up over a free page cell and released there.
TEST_F(BlockDragProgramTest, AnApplicationLeavesAnOpenedBlockForThePanelOrThePages) {
    struct Case {
        const char* name;
        bool panelRefuses;
        bool returnsToPages;
        const char* place;  // where the document keeps Fixture afterwards
    };
    const Case cases[] = {
        {"taken by the panel", false, false, "block F?"},
        {"refused by the panel", true, false, "block F?"},
        {"brought back onto the pages", false, true, "page"},
    };
    prepareOneBlockDocument({"Fixture", "Second"});
    if (HasFatalFailure()) return;
    ScreenPixels screen(server_.display());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> peerArguments{VINTREL_DRAG_PEER, "--rect",
                                               "0," + std::to_string(screenHeight - panelHeight) + "," +
                                                   std::to_string(screenWidth) + "," + std::to_string(panelHeight),
                                               "--dock", "--strut"};
        if (c.panelRefuses) peerArguments.push_back("--refuse");
        auto panel = std::make_unique<test_support::PeerProcess>(server_.display(), peerArguments);
        ASSERT_TRUE(awaitCondition([&] { return !panel->lineStartingWith("ready").empty(); }));
        ASSERT_TRUE(start());
        ASSERT_EQ(startAgain(), 0);

        // A click above the compact block's icons opens it; its cells draw them larger.
        ASSERT_TRUE(awaitShownAtRest());
        screen.capture();
        const auto compact = screen.iconBox(fixtureColour);
        ASSERT_TRUE(compact) << "the compact block does not show the fixture";
        ASSERT_TRUE(clickAt(compact->midX(), compact->minY - 30));
        ASSERT_TRUE(awaitOpenAtRest());
        screen.capture();
        const auto opened = screen.iconBox(fixtureColour);
        ASSERT_TRUE(opened && opened->width() >= compact->width() + 16) << "the block's cell does not draw the fixture larger";

        // Pressed on Fixture, carried down past the block and onto the panel.
        const int panelX = screenWidth / 2, panelY = screenHeight - panelHeight / 2;
        ASSERT_TRUE(moveTo(opened->midX(), opened->midY()));
        ASSERT_TRUE(xdotool({"mousedown", "1"}));
        ASSERT_TRUE(glide(opened->midX(), opened->midY(), panelX, panelY - 120));
        ASSERT_TRUE(glide(panelX, panelY - 120, panelX, panelY, 6));
        // Another step over the panel once it has seen the drag come, as a hand keeps moving.
        int wiggle = 0;
        ASSERT_TRUE(awaitCondition([&] {
            return !panel->lineStartingWith("enter").empty() || !moveTo(panelX + (++wiggle % 2), panelY);
        })) << "the drag did not reach the panel";
        ASSERT_TRUE(moveTo(panelX + 4, panelY));
        // The drag's image shows over the panel, under the pointer.
        EXPECT_TRUE(awaitCondition([&] {
            screen.capture();
            return screen.isNear(panelX + 4, screenHeight - panelHeight + 4, fixtureColour);
        })) << "no image of the drag over the panel";

        if (c.returnsToPages) {
            // Back up over the pages, to a column the block leaves free, and at rest there.
            const int pageX = screenWidth - 200, pageY = screenHeight / 3;
            ASSERT_TRUE(glide(panelX + 4, panelY, pageX, pageY));
            ASSERT_TRUE(awaitState([](const ProgramState& s) { return s.dropPending && s.still; }));
        }
        ASSERT_TRUE(xdotool({"mouseup", "1"}));

        if (!c.panelRefuses && !c.returnsToPages) {
            ASSERT_TRUE(awaitCondition([&] { return !panel->lineStartingWith("data text/uri-list").empty(); }))
                << "the panel received nothing";
            EXPECT_EQ(panel->lineStartingWith("drop action="),
                      "drop action=copy formats=tessival.vintrel.application,text/uri-list,text/plain");
            EXPECT_EQ(panel->lineStartingWith("data text/uri-list"),
                      "data text/uri-list " + test_support::hexBytes("file://" + folder_.path() + "/Applications/Fixture.app/\r\n"));
            const std::string privateLine = panel->lineStartingWith("data tessival.vintrel.application ");
            const std::string privateBytes = test_support::unhexBytes(privateLine.substr(privateLine.rfind(' ') + 1));
            EXPECT_NE(privateBytes.find(fixtureCell), std::string::npos) << privateBytes;
        } else {
            EXPECT_EQ(panel->lineStartingWith("drop"), "");
        }
        if (!c.returnsToPages) {
            // Back in its cell (taken as a copy, it never left the block, which closes; refused,
            // it flies back into the opened block), and the block's order kept.
            ASSERT_TRUE(awaitState([&](const ProgramState& s) {
                return !s.dropPending && s.isShownAtRest() && (s.openedBlockPhase == "open") == c.panelRefuses;
            }));
            screen.capture();
            const auto fixture = screen.iconBox(fixtureColour), second = screen.iconBox(secondColour);
            ASSERT_TRUE(fixture && second);
            EXPECT_LT(fixture->midX(), second->midX());
            EXPECT_EQ(fixturePlace(), c.place);
            if (c.panelRefuses) EXPECT_EQ(*fixture, *opened) << "not back in its cell of the opened block";
            else EXPECT_LT(fixture->width(), opened->width()) << "the block did not close";
        } else {
            EXPECT_TRUE(awaitInFolder(documentFolder(), [&] { return fixturePlace() == c.place; })) << fixturePlace();
        }
        stop();
        panel.reset();
    }
}

// Dropped onto another application's icon, an application makes a new block of the two, dragged
// on the pages or as the result of a search. Over a desktop picture of one colour nothing in or
// around the target's cell is black in any frame of the landing: a frame put on screen within the
// cut of the frame before left transparent pixels there, which X shows black without a compositing
// manager (a plate under the icon, black caption text, a dark edge).
TEST_F(BlockDragProgramTest, AnApplicationDroppedOntoAnotherLandsWithNothingBlackAroundIt) {
    struct Case {
        const char* name;
        // Typed into the search field first: Second is then dragged from its result.
        const char* search;
    };
    const Case cases[] = {{"dragged on the pages", nullptr}, {"dragged from its search result", "Second"}};
    test_support::writeDesktopPicture(folder_.path(), {60, 110, 170});
    ASSERT_TRUE(start());
    std::filesystem::create_directories(documentFolder());
    ASSERT_TRUE(awaitInFolder(documentFolder(), [&] {
        const auto document = readDocument();
        return document.is_object() && !test_support::applicationNamed(document, "Fixture").is_null() &&
               !test_support::applicationNamed(document, "Second").is_null();
    })) << "the catalogue does not list both applications";
    stop();
    // One page of two tiles, Fixture and Second, a cell apart.
    nlohmann::json document = readDocument();
    document.erase("initialSetupBlockID");
    document["blocks"] = nlohmann::json::array();
    nlohmann::json placements = nlohmann::json::array();
    for (const auto& [name, column] : {std::pair{"Fixture", 2}, std::pair{"Second", 4}}) {
        nlohmann::json placement;
        placement["id"]["rawValue"] = "0A1B2C3D-0000-4000-8000-00000000020" + std::to_string(column);
        placement["item"]["application"]["_0"] = test_support::applicationNamed(document, name);
        placement["origin"] = {{"column", column}, {"row", 1}};
        placement["span"] = {{"columns", 1}, {"rows", 1}};
        placements.push_back(placement);
    }
    document["pages"] = nlohmann::json::array({{{"id", document["pages"][0]["id"]}, {"placements", placements}}});
    document["settings"]["shortcut"] = {{"keyCode", 49}, {"modifiers", 3}, {"key", " "}};
    const std::string pageDocument = document.dump();

    ScreenPixels screen(server_.display());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(documentPath()) << pageDocument;
        ASSERT_TRUE(start());
        ASSERT_EQ(startAgain(), 0);
        ASSERT_TRUE(awaitShownAtRest());
        screen.capture();
        const auto target = screen.iconBox(fixtureColour);
        auto dragged = screen.iconBox(secondColour);
        ASSERT_TRUE(target && dragged) << "the page does not show both tiles";
        // The pixels near black around the target's cell: its icon, caption and the glass that
        // grows around it, with room to spare.
        const int margin = target->width();
        auto blackPixels = [&] {
            int count = 0;
            for (int y = target->minY - margin; y <= target->maxY + 2 * margin; ++y)
                for (int x = target->minX - margin; x <= target->maxX + margin; ++x)
                    if (screen.isNear(x, y, {0, 0, 0}, 6)) ++count;
            return count;
        };
        ASSERT_EQ(blackPixels(), 0) << "black around the target before the drag";

        if (c.search) {
            ASSERT_TRUE(xdotool({"type", "--delay", "40", c.search}));
            ASSERT_TRUE(awaitState([&](const ProgramState& s) { return s.search == c.search && s.isShownAtRest(); }));
            // The results are ranked away from the main thread: the field may hold the text while
            // the page still shows, and a press on the page's tile drags nothing of the search.
            const auto onPage = *dragged;
            ASSERT_TRUE(awaitCondition([&] {
                screen.capture();
                dragged = screen.iconBox(secondColour);
                return dragged && !(*dragged == onPage);
            })) << "no search result shows Second";
            // Found while the results still came in: pressed where the icon then was, the
            // pointer would hold the result by its caption, and the picture's centre, which
            // decides the target, would stand above the target's icon at the drop.
            ASSERT_TRUE(awaitShownAtRest());
            screen.capture();
            dragged = screen.iconBox(secondColour);
            ASSERT_TRUE(dragged) << "the search result went";
        }
        ASSERT_TRUE(moveTo(dragged->midX(), dragged->midY()));
        ASSERT_TRUE(xdotool({"mousedown", "1"}));
        ASSERT_TRUE(glide(dragged->midX(), dragged->midY(), target->midX(), target->midY()));
        // At rest over the icon, where the new block's glass has grown. A search result leaves as
        // a system drag, which follows only the moves made once it has begun (the glide may have
        // been over by then): another step while the drag has not come, as a hand keeps moving.
        // A system drag tells its target where it is through the X server, after the move itself
        // was handled: the state is asked twice without a move between, so the second answer
        // comes after the drag's last position reached the pages.
        int wiggle = 0;
        std::string said;
        const auto resting = [&] {
            const auto state = test_support::queryProgramState(folder_.path() + "/run");
            if (state) said = state->line;
            return state && state->dropPending && state->still;
        };
        ASSERT_TRUE(awaitCondition([&] {
            if (!moveTo(target->midX() + (++wiggle % 2), target->midY())) return false;
            return resting() && resting();
        })) << "the drag did not rest over the target: " << said;
        ASSERT_TRUE(xdotool({"mouseup", "1"}));

        int frames = 0, worst = 0, worstFrame = 0;
        ASSERT_TRUE(awaitState([&](const ProgramState& state) {
            // A few looks between two questions, which take a round trip of their own.
            for (int look = 0; look < 4; ++look) {
                screen.capture();
                ++frames;
                if (const int black = blackPixels(); black > worst) worst = black, worstFrame = frames;
            }
            return state.isShownAtRest() && !state.dropPending;
        }));
        EXPECT_EQ(worst, 0) << "black pixels around the landing, most in frame " << worstFrame << " of " << frames;
        // A block holds Fixture now.
        EXPECT_TRUE(awaitInFolder(documentFolder(), [&] { return fixturePlace().starts_with("block"); })) << fixturePlace();
        stop();
    }
}

}  // namespace
}  // namespace vintrel
