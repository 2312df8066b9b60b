// The real program on a private X server with a manual block holding a fixture application:
// a click on the opened block's application launches it after the bounce, and in edit mode
// the badge of the hovered application takes it out of the block (through its Hide action),
// which the saved document shows. The last application dragged out of its opened block onto
// the page is drawn there and launches, though its block goes away under it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>

#include "support/ProgramTest.h"
#include "support/ScreenPixels.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

using test_support::awaitCondition;
using test_support::awaitInFolder;
using test_support::Colour;
using test_support::ProgramState;
using test_support::ScreenPixels;

constexpr int openScreenWidth = ScreenPixels::width, openScreenHeight = ScreenPixels::height;
// The fixture's icon: one colour nothing else on the screen shows.
constexpr Colour openFixtureColour{250, 20, 230};

class OpenBlockProgramTest : public test_support::ProgramTest {
protected:
    OpenBlockProgramTest() : ProgramTest("vintrel-open-block") {}
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        makeApplication("Fixture", "test.fixture", openFixtureColour, "touch '" + launchedMarker() + "'");
    }

    std::string launchedMarker() const { return folder_.path() + "/launched"; }
    // Where the fixture's icon is drawn, read once the program says nothing moves.
    std::optional<ScreenPixels::Box> iconAtRest(ScreenPixels& screen, const Colour& colour = openFixtureColour) {
        screen.capture();
        return screen.iconBox(colour);
    }
    bool pageHoldsFixture() const {
        const nlohmann::json document = readDocument();
        if (!document.is_object()) return false;
        for (const auto& page : document["pages"])
            for (const auto& placement : page["placements"])
                if (placement["item"].contains("application")) return true;
        return false;
    }
    bool blockHoldsFixture() const {
        const nlohmann::json document = readDocument();
        if (!document.is_object()) return true;
        for (const auto& block : document["blocks"])
            if (!block["content"]["placements"].empty()) return true;
        return false;
    }
};

TEST_F(OpenBlockProgramTest, AnOpenedBlocksApplicationLaunchesAndItsBadgeTakesItOut) {
    ScreenPixels screen(server_.display());
    // A first launch makes the document (and the catalogue in it); the setup is then skipped.
    prepareOneBlockDocument({"Fixture"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);

    // The compact block shows the fixture; a click on the block above it (a click on the icon
    // itself would launch it) opens the block, whose cell draws the icon larger.
    ASSERT_TRUE(awaitShownAtRest());
    const auto compact = iconAtRest(screen);
    ASSERT_TRUE(compact) << "the compact block does not show the fixture";
    ASSERT_TRUE(clickAt(compact->midX(), compact->minY - 30));
    ASSERT_TRUE(awaitOpenAtRest());
    const auto opened = iconAtRest(screen);
    ASSERT_TRUE(opened && opened->width() >= compact->width() + 16)
        << "the block's cell does not draw the fixture larger: compact " << compact->width() << " wide, then "
        << (opened ? opened->width() : 0);

    // A click on the application launches it once its bounce has played, and the launch closes
    // the launcher; a second start opens it again, on the compact block.
    ASSERT_TRUE(clickAt(opened->midX(), opened->midY()));
    ASSERT_TRUE(awaitInFolder(folder_.path(), [&] { return fs::exists(launchedMarker()); }))
        << "the fixture was not launched";
    ASSERT_TRUE(awaitState([](const ProgramState& s) { return s.isHidden(); })) << "the launcher stayed open";
    ASSERT_EQ(startAgain(), 0);
    ASSERT_TRUE(awaitState([](const ProgramState& s) { return s.isShownAtRest() && s.openedBlock.empty(); }));

    // Edit mode by a long press on empty space, held until the launcher is editing, then the
    // block again.
    ASSERT_TRUE(moveTo(openScreenWidth / 2, openScreenHeight - 60));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    const bool editing = awaitState([](const ProgramState& s) { return s.mode == "editing"; });
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(editing) << "no edit mode";
    ASSERT_TRUE(awaitShownAtRest());
    const auto editingCompact = iconAtRest(screen);
    ASSERT_TRUE(editingCompact);
    ASSERT_TRUE(clickAt(editingCompact->midX(), editingCompact->minY - 30));
    ASSERT_TRUE(awaitState([](const ProgramState& s) { return s.isOpenAtRest() && s.mode == "editing"; }))
        << "the block did not open in edit mode";
    const auto editingOpened = iconAtRest(screen);
    ASSERT_TRUE(editingOpened);

    // Hovering the application shows its badge at the icon's lower right corner; a press
    // opens its actions, and Hide takes the application out of the block.
    ASSERT_TRUE(moveTo(editingOpened->midX(), editingOpened->midY()));
    const int badgeX = editingOpened->maxX - 2, badgeY = editingOpened->maxY - 2;
    ASSERT_TRUE(awaitCondition([&] {
        screen.capture();
        return !screen.isNear(badgeX, badgeY, openFixtureColour, 60);
    })) << "no badge";
    ASSERT_TRUE(clickAt(badgeX, badgeY));
    // The actions' dark panel shows below the badge from the start of its growth; Hide stands
    // in its place once it rests.
    const int hideX = badgeX + 20, hideY = badgeY + 42;
    ASSERT_TRUE(awaitState([](const ProgramState& s) { return s.still; }));
    screen.capture();
    ASSERT_TRUE(screen.isNear(hideX, hideY, {0, 0, 0}, 100)) << "the actions did not expand";
    const std::uint64_t revision = lastState().revision;
    ASSERT_TRUE(clickAt(hideX, hideY));
    EXPECT_TRUE(awaitState([&](const ProgramState& s) { return s.revision > revision; })) << "Hide changed nothing";
    EXPECT_TRUE(awaitInFolder(documentFolder(), [&] { return !blockHoldsFixture(); }))
        << "the block still holds the fixture";
}

TEST_F(OpenBlockProgramTest, AnApplicationDraggedOntoTheThirdCellMovesThereAndEscapeKeepsTheOrder) {
    constexpr Colour second{30, 220, 60}, third{240, 200, 20};
    makeApplication("Second", "test.second", second);
    makeApplication("Third", "test.third", third);
    ScreenPixels screen(server_.display());
    prepareOneBlockDocument({"Fixture", "Second", "Third"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);

    // The block's cells in reading order, by the column each application is stored at.
    const auto storedOrder = [&] {
        std::string order = "???";
        const nlohmann::json document = readDocument();
        if (!document.is_object()) return order;
        std::map<std::string, char> letters;
        for (const auto& application : document["applications"])
            letters[application["id"].dump()] = application.value("lastKnownName", "?")[0];
        for (const auto& block : document["blocks"])
            for (const auto& cell : block["content"]["placements"]) {
                const int column = cell["origin"]["column"];
                if (column >= 0 && column < 3) order[std::size_t(column)] = letters[cell["applicationID"].dump()];
            }
        return order;
    };
    ASSERT_EQ(storedOrder(), "FST");

    ASSERT_TRUE(awaitShownAtRest());
    const auto compact = iconAtRest(screen);
    ASSERT_TRUE(compact);
    ASSERT_TRUE(clickAt(compact->midX(), compact->minY - 30));
    ASSERT_TRUE(awaitOpenAtRest());
    const auto opened = iconAtRest(screen);
    ASSERT_TRUE(opened && opened->width() >= compact->width() + 16)
        << "the block's cell does not draw the fixture larger: compact " << compact->width() << " wide, then "
        << (opened ? opened->width() : 0);
    const auto thirdCell = screen.iconBox(third);
    ASSERT_TRUE(thirdCell && screen.iconBox(second));

    // Pressed on the first application, dragged over the third cell in 20 steps, released.
    const auto dragFirstOverThird = [&](bool cancels) {
        ASSERT_TRUE(moveTo(opened->midX(), opened->midY()));
        ASSERT_TRUE(xdotool({"mousedown", "1"}));
        for (int step = 1; step <= 20; ++step)
            ASSERT_TRUE(moveTo(opened->midX() + (thirdCell->midX() - opened->midX()) * step / 20,
                               opened->midY() + (thirdCell->midY() - opened->midY()) * step / 20));
        if (cancels) ASSERT_TRUE(xdotool({"key", "Escape"}));
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
    };
    const auto landedInTheOpenBlock = [](const ProgramState& s) { return !s.dropPending && s.isOpenAtRest(); };
    dragFirstOverThird(false);
    ASSERT_TRUE(awaitInFolder(documentFolder(), [&] { return storedOrder() == "STF"; }))
        << storedOrder();

    // Escape before the release flies the application back: nothing is stored, and the
    // launcher stays open with the block.
    ASSERT_TRUE(awaitState(landedInTheOpenBlock));
    const std::uint64_t revision = lastState().revision;
    const auto saved = fs::last_write_time(documentPath());
    dragFirstOverThird(true);
    ASSERT_TRUE(awaitState(landedInTheOpenBlock)) << "the launcher or the block closed";
    EXPECT_EQ(lastState().revision, revision) << "the cancelled drag changed the document";
    EXPECT_EQ(storedOrder(), "STF");
    EXPECT_EQ(fs::last_write_time(documentPath()), saved);
}

// The block's one application carried out of the opened block onto a free cell of the page:
// the block empties and goes when the overlay has closed, and the application lands on the
// page, where it is drawn and a click launches it.
TEST_F(OpenBlockProgramTest, TheLastApplicationDraggedOutOfItsBlockLandsOnThePageAndLaunches) {
    ScreenPixels screen(server_.display());
    prepareOneBlockDocument({"Fixture"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);

    ASSERT_TRUE(awaitShownAtRest());
    const auto compact = iconAtRest(screen);
    ASSERT_TRUE(compact) << "the compact block does not show the fixture";
    ASSERT_TRUE(clickAt(compact->midX(), compact->minY - 30));
    ASSERT_TRUE(awaitOpenAtRest());
    const auto opened = iconAtRest(screen);
    ASSERT_TRUE(opened && opened->width() >= compact->width() + 16) << "the block's cell does not draw the fixture larger";

    // Carried to a column the block leaves free, held there until the page has shown where
    // it goes, and released.
    const int pageX = openScreenWidth - 200, pageY = openScreenHeight / 3;
    ASSERT_TRUE(moveTo(opened->midX(), opened->midY()));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(glide(opened->midX(), opened->midY(), pageX, pageY, 24));
    ASSERT_TRUE(awaitState([](const ProgramState& s) { return s.dropPending && s.still; }));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(awaitInFolder(documentFolder(), [&] { return pageHoldsFixture() && !blockHoldsFixture(); }))
        << "the page does not hold the fixture";

    // Drawn on the page near where it was let go, at a page tile's size, once everything has
    // landed and the block has gone.
    ASSERT_TRUE(awaitState([](const ProgramState& s) { return !s.dropPending && s.isShownAtRest() && s.openedBlock.empty(); }));
    const auto landed = iconAtRest(screen);
    ASSERT_TRUE(landed) << "the fixture is drawn nowhere";
    EXPECT_LT(std::abs(landed->midX() - pageX), 120) << landed->midX();
    EXPECT_LT(std::abs(landed->midY() - pageY), 120) << landed->midY();
    ASSERT_TRUE(clickAt(landed->midX(), landed->midY()));
    EXPECT_TRUE(awaitInFolder(folder_.path(), [&] { return fs::exists(launchedMarker()); }))
        << "a click on the landed application launched nothing";
}

}  // namespace
}  // namespace vintrel
