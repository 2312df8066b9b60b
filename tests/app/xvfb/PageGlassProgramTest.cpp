// The real program on a private X server, in the glass style: the glass of the page's blocks
// shows what lies beneath the page, never an overlay over it. After a change made with the
// settings overlay open, and after a rename made with a block open, the page once the overlay
// has gone shows the pixels a fresh show of the launcher shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/ProgramTest.h"
#include "support/ScreenPixels.h"

namespace vintrel {
namespace {

using test_support::awaitInFolder;
using test_support::Colour;
using test_support::ProgramState;
using test_support::ScreenPixels;

constexpr Colour glassFixtureColour{250, 20, 230};
constexpr Colour searchedColour{20, 200, 240};

// Where the settings overlay's controls are on a 1512 x 982 screen: the toolbar's settings
// button, the overlay's Interface tab, its switch for the titles of tiles and its Close button.
constexpr int settingsButtonX = 968, settingsButtonY = 73;
constexpr int interfaceTabX = 756, interfaceTabY = 182;
constexpr int titlesSwitchX = 1027, titlesSwitchY = 473;
constexpr int closeButtonX = 1027, closeButtonY = 809;

class PageGlassProgramTest : public test_support::ProgramTest {
protected:
    PageGlassProgramTest() : ProgramTest("vintrel-page-glass") {}
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        makeApplication("Fixture", "test.fixture", glassFixtureColour);
    }

    // The launcher hidden and shown again: what a fresh show draws, once it has settled.
    std::vector<std::uint8_t> freshShow(ScreenPixels& screen) {
        if (startAgain() != 0 || !awaitState([](const ProgramState& s) { return s.isHidden(); })) return {};
        if (startAgain() != 0 || !awaitShownAtRest()) return {};
        screen.capture();
        return screen.pixels();
    }

    // Clicks at (x, y) and waits until the program rests in a state `holds` is true of.
    bool clickThenAwait(int x, int y, const std::function<bool(const ProgramState&)>& holds) {
        return clickAt(x, y) && awaitState([&](const ProgramState& s) { return s.still && holds(s); });
    }
    // The pointer put away in a corner, and the screen as the program draws it at rest.
    std::vector<std::uint8_t> screenAtRest(ScreenPixels& screen) {
        if (!moveTo(4, ScreenPixels::height - 4) || !awaitShownAtRest()) return {};
        screen.capture();
        return screen.pixels();
    }
};

// How many pixels differ by more than the rounding apart of the glass drawn live and from its
// kept picture (a few units along its rounded edge) in some channel.
int differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return -1;
    int count = 0;
    for (std::size_t i = 0; i < a.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(a[i + c] - b[i + c]) > 16) {
                ++count;
                break;
            }
    return count;
}

TEST_F(PageGlassProgramTest, AfterAnOverlayHasGoneThePageShowsWhatAFreshShowShows) {
    ScreenPixels screen(server_.display());
    prepareOneBlockDocument({"Fixture"});
    if (HasFatalFailure()) return;
    {
        nlohmann::json document = readDocument();
        document["settings"]["backgroundStyle"] = "glass";
        std::ofstream(documentPath()) << document.dump();
    }
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);
    ASSERT_TRUE(awaitShownAtRest());
    screen.capture();
    ASSERT_TRUE(screen.iconBox(glassFixtureColour)) << "the page does not show the fixture";
    ASSERT_TRUE(moveTo(4, ScreenPixels::height - 4));

    // The titles of tiles switched off and on again with the settings overlay open, each
    // change laying the page out anew beneath it; then the overlay closed.
    const auto settingsOpen = [](const ProgramState& s) { return s.settings; };
    ASSERT_TRUE(clickThenAwait(settingsButtonX, settingsButtonY, settingsOpen)) << "no settings overlay";
    ASSERT_TRUE(clickThenAwait(interfaceTabX, interfaceTabY, settingsOpen));
    for (int flip = 0; flip < 2; ++flip) {
        const std::uint64_t revision = lastState().revision;
        ASSERT_TRUE(clickThenAwait(titlesSwitchX, titlesSwitchY, [&](const ProgramState& s) {
            return s.settings && s.revision > revision;
        })) << "the titles switch changed nothing";
    }
    ASSERT_TRUE(clickThenAwait(closeButtonX, closeButtonY, [](const ProgramState& s) { return !s.settings; }));
    const auto afterSettings = screenAtRest(screen);
    const auto fresh = freshShow(screen);
    ASSERT_FALSE(fresh.empty()) << "no fresh show";
    EXPECT_EQ(differing(afterSettings, fresh), 0) << "after a settings change";

    // The block opened, renamed by its title, and closed by a click beside it.
    screen.capture();
    const auto shown = screen.iconBox(glassFixtureColour);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(clickAt(shown->midX(), shown->minY - 30));
    ASSERT_TRUE(awaitOpenAtRest());
    screen.capture();
    const auto opened = screen.iconBox(glassFixtureColour);
    ASSERT_TRUE(opened && opened->width() >= shown->width() + 16) << "the block did not open";
    // The title stands at the panel's top left, above its first cell.
    ASSERT_TRUE(clickThenAwait(opened->minX + 20, opened->minY - 105, [](const ProgramState&) { return true; }));
    ASSERT_TRUE(xdotool({"key", "End", "type", "Z"}));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(awaitInFolder(documentFolder(), [&] {
        const nlohmann::json document = readDocument();
        if (!document.is_object()) return false;
        for (const auto& block : document["blocks"])
            if (block.value("title", "").ends_with("Z")) return true;
        return false;
    })) << "the block was not renamed";
    ASSERT_TRUE(awaitState([](const ProgramState& s) { return s.isOpenAtRest(); }));
    ASSERT_TRUE(clickThenAwait(60, ScreenPixels::height - 60, [](const ProgramState& s) { return s.openedBlock.empty(); }))
        << "the block did not close";
    const auto afterRename = screenAtRest(screen);
    const auto freshAgain = freshShow(screen);
    ASSERT_FALSE(freshAgain.empty()) << "no fresh show";
    EXPECT_EQ(differing(afterRename, freshAgain), 0) << "after a rename";
}

// A search result carried to a free cell of the page and dropped there, at a scale of 2, where
// the window fits the pages to the screen's points: once it has landed, the block's glass shows
// what a fresh show shows.
TEST_F(PageGlassProgramTest, AfterASearchResultHasLandedThePageShowsWhatAFreshShowShows) {
    ScreenPixels screen(server_.display());
    makeApplication("Heron", "test.heron", searchedColour);
    prepareOneBlockDocument({"Fixture", "Heron"});
    if (HasFatalFailure()) return;
    {
        // The block keeps Fixture; Heron is on no page, so only a search finds it.
        nlohmann::json document = readDocument();
        document["settings"]["backgroundStyle"] = "glass";
        auto& placements = document["blocks"][0]["content"]["placements"];
        placements.erase(placements.size() - 1);
        std::ofstream(documentPath()) << document.dump();
    }
    environment_.push_back("QT_SCALE_FACTOR=2");
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);
    ASSERT_TRUE(awaitShownAtRest());
    ASSERT_TRUE(moveTo(4, ScreenPixels::height - 4));

    ASSERT_TRUE(xdotool({"type", "Heron"}));
    // The results come from a ranking off the main thread.
    ASSERT_TRUE(awaitCondition([&] {
        screen.capture();
        return screen.iconBox(searchedColour).has_value();
    })) << "no search result";
    ASSERT_TRUE(awaitState([](const ProgramState& s) { return s.search == "Heron" && s.still; }));
    screen.capture();
    const auto result = screen.iconBox(searchedColour);
    ASSERT_TRUE(result) << "no search result";
    const std::uint64_t revision = lastState().revision;
    // Carried below the block, to a cell nothing holds, and let go there.
    const int cellX = ScreenPixels::width / 2, cellY = ScreenPixels::height * 3 / 4;
    ASSERT_TRUE(moveTo(result->midX(), result->midY()));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(glide(result->midX(), result->midY(), cellX, cellY));
    ASSERT_TRUE(moveTo(cellX + 1, cellY));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(awaitState([&](const ProgramState& s) {
        return s.still && !s.dropPending && s.search.empty() && s.revision > revision;
    })) << "the result did not land";
    const auto afterDrop = screenAtRest(screen);
    const auto fresh = freshShow(screen);
    ASSERT_FALSE(fresh.empty()) << "no fresh show";
    EXPECT_TRUE(screen.iconBox(searchedColour)) << "the result is not on the page";
    EXPECT_EQ(differing(afterDrop, fresh), 0);
}

}  // namespace
}  // namespace vintrel
