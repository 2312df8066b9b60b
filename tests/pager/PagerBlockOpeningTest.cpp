// Opening a compact block from the pager: what the owner hears for each way a press ends, in
// browsing and in edit mode, and what the press leaves on the page.
#include <gtest/gtest.h>

#include <algorithm>

#include "PagerFixture.h"
#include "pager/BlockExpansionSource.h"
#include "pager/BlockKeyStop.h"
#include "pager/BlockOpening.h"
#include "pager/ApplicationSelection.h"
#include "platform/ui/Menu.h"

namespace vintrel::testing {
namespace {

// Keeps what the owner is told as one ordered list of strings, so a test checks the calls and
// their order in one comparison. The sources are kept beside it to compare by identity.
class PagerBlockOpening : public PagerTest {
protected:
    // Shows the three pages with all three owner callbacks set. The window is laid out and the
    // queue drained before returning, so hit rects can be read and pressed at once.
    void open(bool editing) {
        auto v = value(threePages(), editing);
        v.onPrepareBlock = [this](std::shared_ptr<const BlockExpansionSource> source) {
            calls.push_back("prepare " + source->blockID().uuidString());
            prepared = source;
        };
        v.onCancelPreparedBlock = [this] { calls.push_back("cancel"); };
        v.onOpenBlock = [this](std::shared_ptr<const BlockExpansionSource> source) {
            calls.push_back("open " + source->blockID().uuidString());
            opened = source;
        };
        host->setPager(v);
        window->displayIfNeeded();
        foundation::MainQueue::drain();
    }
    // Searches the first page only, which holds blocks 1 and 2. It returns a reference, so a block
    // that is absent has to throw.
    const ApplicationPagerView::HitRect& hitOf(int block) {
        for (const auto& hit : pager().pageHitRects()[0])
            if (hit.action.blockID() == blockID(block)) return hit;
        throw std::runtime_error("no such block");
    }
    // A point of the block outside its applications: a click there opens it.
    graphics::Point titlePoint(int block) { return hitOf(block).blockTitleTarget->rect.center(); }

    std::vector<std::string> calls;
    std::shared_ptr<const BlockExpansionSource> prepared;
    std::shared_ptr<const BlockExpansionSource> opened;
};

// Each case is one press on the title of block 1, ended in one of four ways. A press always
// prepares a source, but the owner hears of it only in edit mode. So a drag while browsing expects
// no calls at all, while the same drag in edit mode expects a prepare followed by a cancel.
TEST_F(PagerBlockOpening, EachWayAPressEndsTellsTheOwnerOnce) {
    const std::string one = "prepare " + blockID(1).uuidString();
    const std::string opens = "open " + blockID(1).uuidString();
    enum class End { click, drag, escape, endPresentation };
    struct Case {
        const char* name;
        bool editing;
        End end;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"click, browsing", false, End::click, {opens}},
        {"click, editing", true, End::click, {one, opens}},
        {"drag, browsing", false, End::drag, {}},
        {"drag, editing", true, End::drag, {one, "cancel"}},
        {"escape, browsing", false, End::escape, {}},
        {"escape, editing", true, End::escape, {one, "cancel"}},
        {"end of presentation, browsing", false, End::endPresentation, {}},
        {"end of presentation, editing", true, End::endPresentation, {one, "cancel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.editing);
        // Forgets what the previous case left, including sources: opened decides below which set
        // of checks applies.
        calls.clear();
        prepared.reset();
        opened.reset();
        const auto point = titlePoint(1);
        harness->mouseDown(point);
        // True in both modes; only the notification on the next line depends on editing.
        ASSERT_TRUE(pager().blockOpening().preparedSource());
        EXPECT_EQ(pager().blockOpening().didNotifyPrepared(), c.editing);
        // Taken while the button is down, because the pager has let go of the prepared source by
        // the time the handoff is checked again.
        const auto handoff = pager().blockOpening().preparedSource()->surfaceHandoff();
        ASSERT_TRUE(handoff);
        // About 32 points from the press, so that the movement counts as a drag and not as an
        // unsteady click.
        const graphics::Point moved{point.x + 30, point.y + 10};
        switch (c.end) {
        case End::click: harness->mouseUp(point); break;
        case End::drag:
            harness->mouseDragged(moved);
            harness->mouseUp(moved);
            break;
        // This and the end of presentation come while the button is still down, with no release
        // sent.
        case End::escape: pager().cancelOperation(); break;
        case End::endPresentation: pager().endPresentation(); break;
        }
        // Work still queued for the owner must run before the calls are compared, or a late or
        // doubled call would be missed.
        foundation::MainQueue::drain();
        EXPECT_EQ(calls, c.expected);
        EXPECT_FALSE(pager().blockOpening().preparedSource());
        EXPECT_FALSE(pager().blockOpening().didNotifyPrepared());
        // Set in the two click cases only. In the other six the press came to nothing and the
        // handoff must have ended.
        if (opened) {
            // The owner gets the very source it was told of on the press, glass still handed over.
            if (prepared) {
                // Compared as pointers: an equal but separate source would fail.
                EXPECT_EQ(opened, prepared);
            }
            EXPECT_TRUE(handoff->isActive());
            // Only edit mode hides the compact content as the block opens.
            EXPECT_EQ(hitOf(1).layer->opacity(), c.editing ? 0 : 1);
        } else {
            EXPECT_FALSE(handoff->isActive()) << "the glass is given back to the page";
        }
        // Leave no drag or hidden content behind for the next case.
        harness->loseRelease();
        pager().endPresentation();
        open(false);
        foundation::MainQueue::drain();
    }
}

TEST_F(PagerBlockOpening, ABlockThatCannotBeCapturedNeitherPreparesNorOpens) {
    open(true);
    // The settings block never opens, and a press on it prepares nothing.
    const auto& settings = pager().pageHitRects()[2];
    // The settings block is on the third page, where hitOf does not look.
    const auto hit = std::find_if(settings.begin(), settings.end(),
                                  [&](const auto& h) { return h.action.blockID() == blockID(3); });
    ASSERT_NE(hit, settings.end());
    // Called directly, without a mouse press, so the refusal is seen to come from prepare and open
    // themselves.
    pager().blockOpening().prepare(blockID(3), *hit);
    pager().blockOpening().open(blockID(3), *hit);
    EXPECT_FALSE(pager().blockOpening().preparedSource());
    EXPECT_TRUE(calls.empty());
}

// With no one to open the block, a click in edit mode must undo what the press prepared: no source
// is left, the content is visible and the glass is back on the page.
TEST_F(PagerBlockOpening, AnOwnerThatOpensNoBlockLeavesTheBlockOnItsPage) {
    show(threePages(), true);  // no onOpenBlock
    harness->click(titlePoint(1));
    EXPECT_FALSE(pager().blockOpening().preparedSource());
    EXPECT_EQ(hitOf(1).layer->opacity(), 1);
    // Passes both when there is no handoff and when there is one that has ended.
    EXPECT_FALSE(pager().blockSurfaceHandoff && pager().blockSurfaceHandoff->isActive());
}

TEST_F(PagerBlockOpening, OpeningAnotherBlockCancelsThePreparedOneFirst) {
    open(true);
    pager().blockOpening().prepare(blockID(1), hitOf(1));
    const auto first = pager().blockOpening().preparedSource();
    ASSERT_TRUE(first && first->surfaceHandoff());
    // Block 2 was not prepared, so the list has no prepare for it. The cancel belongs to block 1
    // and must come before the open, so that the owner never has two blocks in hand.
    pager().blockOpening().open(blockID(2), hitOf(2));
    EXPECT_EQ(calls, (std::vector<std::string>{"prepare " + blockID(1).uuidString(), "cancel",
                                               "open " + blockID(2).uuidString()}));
    EXPECT_FALSE(first->surfaceHandoff()->isActive());
    ASSERT_TRUE(opened);
    EXPECT_NE(opened, first);
    EXPECT_FALSE(pager().blockOpening().preparedSource());
}

// The blocks of the page shown are Tab's stops, in reading order, outside edit mode and not the
// first-launch settings block, which shows controls of its own. A block with the keyboard opens
// by Space, Return or keypad Enter as a click does, opens its menu by the Menu key or Shift+F10,
// and hands an arrow key to the applications' selection, giving the keyboard back.
TEST_F(PagerBlockOpening, TheBlocksAreTabStopsAndTheirKeysOpenThemShowTheirMenuOrGiveTheArrowsBack) {
    // The stop is a direct subview of the block's glass view; null means the block has none.
    const auto stopOf = [&](int block) -> std::shared_ptr<BlockKeyStop> {
        for (const auto& sub : hitOf(block).glassView->subviews())
            if (auto stop = std::dynamic_pointer_cast<BlockKeyStop>(sub)) return stop;
        return nullptr;
    };
    // Placements come out in the order Tab visits them, so comparing with a list checks the
    // reading order as well as which blocks take part.
    const auto stopsInLoop = [&] {
        std::vector<PlacementID> placements;
        for (const auto& view : window->keyViewLoop())
            if (auto stop = std::dynamic_pointer_cast<BlockKeyStop>(view)) placements.push_back(*stop->placement());
        return placements;
    };
    open(false);
    EXPECT_EQ(stopsInLoop(), (std::vector<PlacementID>{hitOf(1).placement.id, hitOf(2).placement.id}));
    EXPECT_FALSE(std::dynamic_pointer_cast<BlockKeyStop>(host->hitTest(titlePoint(1)))) << "a click still reaches the pages";
    for (const auto& hit : pager().pageHitRects()[2])
        if (hit.glassView)
            for (const auto& sub : hit.glassView->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<BlockKeyStop>(sub));
    open(true);
    EXPECT_TRUE(stopsInLoop().empty()) << "edit mode";

    std::vector<std::string> menus;
    // Takes the place of a real menu on screen: it notes the first item's title and returns no
    // choice, so no menu action follows.
    ui::Menu::setPresenter([&](const ui::Menu& menu, graphics::Point) -> std::optional<std::size_t> {
        menus.push_back(menu.items().empty() ? "" : menu.items().front().title);
        return std::nullopt;
    });
    enum class Result { opens, menu, selectsApplication, nothing };
    struct Case {
        const char* what;
        // The state value 1 is the X11 Shift modifier, and 0 means no modifier is held.
        std::uint32_t keysym, xState;
        std::string text;
        bool repeat;
        Result result;
    };
    const Case cases[] = {
        {"Return", 0xff0d, 0, "\r", false, Result::opens},
        {"keypad Enter", 0xff8d, 0, "\r", false, Result::opens},
        {"Space", 0x20, 0, " ", false, Result::opens},
        {"a held Return's repeat", 0xff0d, 0, "\r", true, Result::nothing},
        {"Shift+Return", 0xff0d, 1, "\r", false, Result::nothing},
        {"the Menu key", 0xff67, 0, "", false, Result::menu},
        {"Shift+F10", 0xffc7, 1, "", false, Result::menu},
        {"Right", 0xff53, 0, "", false, Result::selectsApplication},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto v = value(threePages());
        v.onOpenBlock = [this](std::shared_ptr<const BlockExpansionSource> source) {
            calls.push_back("open " + source->blockID().uuidString());
        };
        v.onContextAction = [](const DashboardContextAction&) {};
        host->setPager(v);
        window->displayIfNeeded();
        calls.clear();
        menus.clear();
        // A selection left by an earlier case would make the check for the arrow key meaningless.
        pager().applicationSelection().clear();
        // Looked up again after setPager, so that the key goes to a stop of the pager as it is
        // now.
        auto stop = stopOf(1);
        ASSERT_TRUE(stop);
        // Without the keyboard on the stop, the key would go elsewhere and the cases that expect
        // nothing would pass for the wrong reason.
        ASSERT_TRUE(window->selectKeyView(stop));
        harness->keyDown(c.keysym, c.xState, c.text, c.repeat);
        foundation::MainQueue::drain();
        EXPECT_EQ(calls, c.result == Result::opens ? std::vector<std::string>{"open " + blockID(1).uuidString()}
                                                   : std::vector<std::string>{});
        EXPECT_EQ(menus, c.result == Result::menu ? std::vector<std::string>{"Rename"} : std::vector<std::string>{});
        EXPECT_EQ(pager().applicationSelection().selectedPlacementID().has_value(), c.result == Result::selectsApplication);
        // For example, Shift+Return does nothing, so the stop must still be first responder; plain
        // Return opens the block, so it must not be.
        const bool keeps = c.result == Result::menu || c.result == Result::nothing;
        EXPECT_EQ(window->firstResponder() == stop, keeps) << "the keyboard leaves an opened block and an arrow";
    }
    // The presenter is shared by all menus and captures locals of this test, so it must be removed
    // before they go out of scope.
    ui::Menu::setPresenter(nullptr);
}

}  // namespace
}  // namespace vintrel::testing
