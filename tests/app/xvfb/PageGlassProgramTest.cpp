// The real program on a private X server, in the glass style: the glass of the page's blocks
// shows what lies beneath the page, never an overlay over it. After a change made with the
// settings overlay open, and after a rename made with a block open, the page once the overlay
// has gone shows the pixels a fresh show of the launcher shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/ProgramTest.h"
#include "support/ScreenPixels.h"

namespace vintrel {
namespace {

using test_support::awaitCondition;
using test_support::awaitInFolder;
using test_support::Colour;
using test_support::ScreenPixels;

constexpr Colour fixtureColour{250, 20, 230};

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
        makeApplication("Fixture", "test.fixture", fixtureColour);
    }

    // The launcher hidden and shown again: what a fresh show draws, once it has settled.
    std::vector<std::uint8_t> freshShow(ScreenPixels& screen) {
        if (startAgain() != 0) return {};
        if (!awaitCondition([&] {
                screen.capture();
                return !screen.iconBox(fixtureColour);
            }))
            return {};
        if (startAgain() != 0 || !screen.settledIconBox(fixtureColour, 8)) return {};
        screen.awaitStill();
        return screen.pixels();
    }

    // Waits for the screen to change from `before`, then to settle.
    static bool awaitChangeThenStill(ScreenPixels& screen, const std::vector<std::uint8_t>& before) {
        return awaitCondition([&] {
                   screen.capture();
                   return screen.changedPixels(before, 0, ScreenPixels::height) > 100;
               }) &&
               screen.awaitStill();
    }

    bool clickThenSettle(ScreenPixels& screen, int x, int y) {
        screen.capture();
        const auto before = screen.pixels();
        return clickAt(x, y) && awaitChangeThenStill(screen, before);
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
    const auto compact = screen.settledIconBox(fixtureColour, 8);
    ASSERT_TRUE(compact) << screen.describeLastBox();
    ASSERT_TRUE(moveTo(4, ScreenPixels::height - 4));
    ASSERT_TRUE(screen.awaitStill());

    // The titles of tiles switched off and on again with the settings overlay open, each
    // change laying the page out anew beneath it; then the overlay closed.
    ASSERT_TRUE(clickThenSettle(screen, settingsButtonX, settingsButtonY)) << "no settings overlay";
    ASSERT_TRUE(clickThenSettle(screen, interfaceTabX, interfaceTabY));
    ASSERT_TRUE(clickThenSettle(screen, titlesSwitchX, titlesSwitchY));
    ASSERT_TRUE(clickThenSettle(screen, titlesSwitchX, titlesSwitchY));
    ASSERT_TRUE(clickThenSettle(screen, closeButtonX, closeButtonY));
    ASSERT_TRUE(moveTo(4, ScreenPixels::height - 4));
    ASSERT_TRUE(screen.awaitStill());
    const auto afterSettings = screen.pixels();
    const auto fresh = freshShow(screen);
    ASSERT_FALSE(fresh.empty()) << "no fresh show";
    EXPECT_EQ(differing(afterSettings, fresh), 0) << "after a settings change";

    // The block opened, renamed by its title, and closed by a click beside it.
    const auto shown = screen.settledIconBox(fixtureColour, 8);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(clickAt(shown->midX(), shown->minY - 30));
    const auto opened = screen.settledIconBox(fixtureColour, shown->width() + 16);
    ASSERT_TRUE(opened) << "the block did not open: " << screen.describeLastBox();
    ASSERT_TRUE(screen.awaitStill());
    // The title stands at the panel's top left, above its first cell.
    ASSERT_TRUE(clickAt(opened->minX + 20, opened->minY - 105));
    ASSERT_TRUE(screen.awaitStill());
    ASSERT_TRUE(xdotool({"key", "End", "type", "Z"}));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(awaitInFolder(documentFolder(), [&] {
        const nlohmann::json document = readDocument();
        if (!document.is_object()) return false;
        for (const auto& block : document["blocks"])
            if (block.value("title", "").ends_with("Z")) return true;
        return false;
    })) << "the block was not renamed";
    ASSERT_TRUE(screen.awaitStill());
    screen.capture();
    const auto renamed = screen.pixels();
    ASSERT_TRUE(clickAt(60, ScreenPixels::height - 60));
    ASSERT_TRUE(awaitChangeThenStill(screen, renamed));
    ASSERT_TRUE(moveTo(4, ScreenPixels::height - 4));
    ASSERT_TRUE(screen.awaitStill());
    const auto afterRename = screen.pixels();
    const auto freshAgain = freshShow(screen);
    ASSERT_FALSE(freshAgain.empty()) << "no fresh show";
    EXPECT_EQ(differing(afterRename, freshAgain), 0) << "after a rename";
}

}  // namespace
}  // namespace vintrel
