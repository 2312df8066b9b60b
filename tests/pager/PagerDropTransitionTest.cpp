/*
 * Checks how a dropped application lands: makeTransition() chooses a target frame, a picture and
 * perhaps an artwork for a destination, and configureNativeTransition() puts such a transition on
 * the items of a system drag. The fixture shows three pages and writes an arriving drag straight
 * into the pager's drop state, since makeTransition() gives nothing without one. The landing test
 * needs no arriving drag. It passes in a ready-made transition, then reads the dragging items and
 * a recording source cell to see which of them took the picture.
 */
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FakeExpandedCell.h"
#include "PagerFixture.h"
#include "pager/ApplicationDraggingArtwork.h"
#include "pager/BlockDrag.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "pager/IncomingDrops.h"
#include "pager/IncomingLandings.h"
#include "platform/ui/Pasteboard.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"

namespace vintrel {

// Stands an arriving drag up on a pager, as the destination's callbacks would.
struct DropTransitionTestAccess {
    // Writes drag_ directly, so no drag callback has to run first. The pager's current page is
    // stored with the drag, so the pages must be showing before this is called.
    static void arrive(ApplicationPagerView& pager, const ApplicationDragPayload& payload, const PlacementID& previewID) {
        pager.incomingDrops().drag_ = std::make_unique<IncomingApplicationDrag>(
            IncomingApplicationDrag{payload, previewID, pager.currentPage(), std::nullopt});
    }
};

namespace {

using graphics::Rect;
using graphics::Size;
using testing::appID;
using testing::blockID;
using testing::pageID;
using testing::placementID;
using Transition = IncomingDrops::Transition;

// Shows the three-page snapshot in SetUp() but leaves the pager without a drag. A test that wants
// a transition calls arrive() itself.
class PagerDropTransitionTest : public testing::PagerTest {
protected:
    void SetUp() override {
        PagerTest::SetUp();
        show(testing::threePages());
    }
    // Page 1's first tile (application 20) arrives, its placement its identity.
    void arrive() {
        DropTransitionTestAccess::arrive(pager(), {appID(20), ApplicationDragSource::placement(placementID(30))},
                                         placementID(30));
    }
    // The result is dereferenced unchecked, so application 20 has to be part of the snapshot on
    // show.
    AppItem dropped() { return pager().resolvedApplication(appID(20))->application; }
    // Frame of a single cell in the pager's grid. It is read from the live geometry, so the
    // expectations follow the layout instead of fixed numbers.
    Rect cell(GridPoint origin) { return *pager().gridGeometry()->frame(origin, {1, 1}); }
    // Searches every page, so a block that is not on the current page is found as well. A block ID
    // missing from the snapshot throws and ends the test.
    const ApplicationPagerView::HitRect& blockHit(int block) {
        for (const auto& page : pager().pageHitRects())
            for (const auto& hit : page)
                if (hit.action.blockID() == blockID(block)) return hit;
        throw std::logic_error("no such block");
    }
};

// What each kind of destination lands on, and the picture it lands as.
TEST_F(PagerDropTransitionTest, EachDestinationLandsOnItsFrameWithItsPicture) {
    arrive();
    // Loses its tile image, cached icon and content bounds below, so the transition has to get its
    // picture from somewhere else.
    AppItem untiled = dropped();
    untiled.tileImage.reset();
    untiled.cachedIconImage.reset();
    untiled.iconContentBounds.reset();

    struct Case {
        std::string name;
        ApplicationDropDestination destination;
        std::optional<Size> sourceSize;
        std::function<void(const std::optional<Transition>&)> check;
        // Left empty by the cases that drop application 20 as it is; the loop then falls back to
        // dropped().
        std::optional<AppItem> application = std::nullopt;
    };
    const std::vector<Case> cases{
        {"a page cell: the tile's artwork, the picture at the source's size",
         ApplicationDropDestination::page(pageID(0), {4, 2}), Size{80, 90},
         [&](const auto& t) {
             // A failed ASSERT leaves just this lambda, so the cases after it still run.
             ASSERT_TRUE(t);
             EXPECT_EQ(t->targetFrame, cell({4, 2}));
             ASSERT_TRUE(t->artwork);
             EXPECT_TRUE(t->artwork->icon);
             EXPECT_TRUE(t->artwork->caption);
             // The tolerance of half a point leaves room for a picture size that was rounded.
             EXPECT_NEAR(t->image.size().width, 80, 0.5);
             EXPECT_NEAR(t->image.size().height, 90, 0.5);
         }},
        {"another application: its cell, no artwork", ApplicationDropDestination::newBlock(placementID(12)), Size{80, 90},
         [&](const auto& t) {
             ASSERT_TRUE(t);
             EXPECT_EQ(t->targetFrame, cell({5, 0}));
             EXPECT_FALSE(t->artwork);
         }},
        {"a manual block: where the block draws it inserted", ApplicationDropDestination::blockInsertion(blockID(1), 1),
         Size{80, 90},
         [&](const auto& t) {
             ASSERT_TRUE(t);
             // The exact slot depends on the block's own layout, so the test asks for a frame
             // inside the block and narrower than half of it, not for fixed numbers.
             const Rect block = blockHit(1).rect;
             EXPECT_TRUE(block.contains(t->targetFrame));
             EXPECT_LT(t->targetFrame.width(), block.width() / 2);
             ASSERT_TRUE(t->artwork);
             EXPECT_TRUE(t->artwork->icon);
             EXPECT_FALSE(t->image.isNull());
         }},
        {"a block that does not draw it: 0.32 of the source in its middle",
         ApplicationDropDestination::block(blockID(3)), Size{100, 50},
         [&](const auto& t) {
             ASSERT_TRUE(t);
             const Rect block = blockHit(3).rect;
             // With a source of 100 × 50 the frame is 0.32 × 100 = 32 wide and 0.32 × 50 = 16
             // high. Half of that, 16 and 8, is taken off the block's centre to get the origin.
             EXPECT_EQ(t->targetFrame, Rect(block.midX() - 16, block.midY() - 8, 32, 16));
             EXPECT_FALSE(t->artwork);
         }},
        {"the same without a source size: 0.32 of the block", ApplicationDropDestination::block(blockID(3)),
         std::nullopt,
         [&](const auto& t) {
             ASSERT_TRUE(t);
             const Rect block = blockHit(3).rect;
             // With no source size the factor applies to the block's own width, and the frame is
             // still centred on the block.
             EXPECT_DOUBLE_EQ(t->targetFrame.width(), block.width() * 0.32);
             EXPECT_DOUBLE_EQ(t->targetFrame.midY(), block.midY());
         }},
        {"the first available page: no landing", ApplicationDropDestination::firstAvailablePage(pageID(0)), Size{80, 90},
         [&](const auto& t) { EXPECT_FALSE(t); }},
        {"no tile: the workspace's icon, an artwork without caption",
         ApplicationDropDestination::page(pageID(0), {4, 2}), Size{80, 90},
         [&](const auto& t) {
             ASSERT_TRUE(t);
             EXPECT_FALSE(t->image.isNull());
             ASSERT_TRUE(t->artwork);
             EXPECT_FALSE(t->artwork->caption);
         },
         untiled},
        {"a source without height: the picture at the target's size",
         ApplicationDropDestination::page(pageID(0), {4, 2}), Size{80, 0},
         [&](const auto& t) {
             ASSERT_TRUE(t);
             // A source of 80 × 0 has no usable shape, so the picture takes its size from the
             // target frame and the width of 80 is ignored too.
             EXPECT_NEAR(t->image.size().width, t->targetFrame.width(), 0.5);
             EXPECT_NEAR(t->image.size().height, t->targetFrame.height(), 0.5);
         }},
    };
    // One arriving drag serves all the cases, so makeTransition() has to leave it in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(pager().incomingDrops().makeTransition(c.application ? *c.application : dropped(), c.sourceSize,
                                                   c.destination));
    }
}

TEST_F(PagerDropTransitionTest, NoneWithoutAnArrivingDrag) {
    // The same application, size and destination as in the first case above; the missing arrive()
    // is what makes the result empty.
    EXPECT_FALSE(pager().incomingDrops().makeTransition(dropped(), Size{80, 90},
                                                    ApplicationDropDestination::page(pageID(0), {4, 2})));
}

// An expanded block's cell whose drag left as a system drag, with or without its own live
// picture of it.
class SystemDraggedCell : public testing::FakeExpandedCell {
public:
    std::shared_ptr<ApplicationDraggingArtworkState> nativeArtworkState() const override { return state; }
    // Records the call and leaves the item alone, so the test can tell a landing handed to the
    // cell from one written to the item.
    void installNativeDraggingArtwork(const ApplicationDropArtwork& artwork, const std::shared_ptr<ui::DraggingItem>& item,
                                      const Rect& frame) override {
        installed.push_back({artwork.iconFrame, item.get(), frame});
    }
    ui::DragOperation draggingSessionOperationMask(ui::DraggingSession&, ui::DraggingContext) override {
        return ui::DragOperations::move;
    }
    struct Install {
        Rect iconFrame;
        // Compared by address only; the test's own item list keeps the object alive.
        const ui::DraggingItem* item;
        Rect frame;
    };
    // Null means the cell keeps no live picture. The landing then has to go through
    // installNativeDraggingArtwork().
    std::shared_ptr<ApplicationDraggingArtworkState> state;
    std::vector<Install> installed;
};

// Only the drag's first item lands: as the artwork when there is one with an icon (through
// the source cell's own live picture when it keeps one), else as the plain picture.
TEST_F(PagerDropTransitionTest, TheFirstDraggedItemTakesTheTransition) {
    // One pixel is enough, because the test asks whether the same image arrives and not how it
    // looks.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    const graphics::Image picture = graphics::Image::fromRGBA(1, 1, white, 4);
    ApplicationDropArtwork artwork;
    artwork.icon = picture;
    artwork.iconFrame = {4, 30, 40, 40};
    // Keeps the icon frame but has no icon, which must lead to the plain picture even when the
    // source cell has a live one.
    ApplicationDropArtwork iconless = artwork;
    iconless.icon.reset();
    const Rect target{300, 200, 48, 74};

    enum class Source { none, cellWithState, cellWithoutState };
    struct Case {
        std::string name;
        std::optional<ApplicationDropArtwork> artwork;
        Source source;
    };
    for (const Case& c : std::vector<Case>{{"no artwork", std::nullopt, Source::none},
                                           {"an artwork without icon", iconless, Source::cellWithState},
                                           {"an artwork, another source", artwork, Source::none},
                                           {"the cell's live picture", artwork, Source::cellWithState},
                                           {"a cell without one", artwork, Source::cellWithoutState}}) {
        SCOPED_TRACE(c.name);
        auto cell = std::make_shared<SystemDraggedCell>();
        if (c.source == Source::cellWithState) cell->state = ApplicationDraggingArtworkState::create(iconless);
        // Two items, so that the test can see the second one stay untouched.
        std::vector<std::shared_ptr<ui::DraggingItem>> items{ui::DraggingItem::create(ui::PasteboardItem::create()),
                                                             ui::DraggingItem::create(ui::PasteboardItem::create())};
        ui::DraggingInfo::State state;
        state.window = window;
        // Without a source the drag looks as if it came from something other than an expanded
        // cell.
        if (c.source != Source::none) state.source = cell;
        state.items = items;
        // The pointer and the offsets are far from the target frame, so a dragging frame equal to
        // the target cannot come from them.
        state.screenPointer = {700, 500};
        state.offsets = {Rect(-20, -20, 40, 40), Rect(-20, -20, 40, 40)};
        ui::DraggingInfo info(state);

        pager().incomingLandings().configureNativeTransition({picture, target, c.artwork}, info);
        EXPECT_TRUE(items[1]->imageComponents().empty());
        // The cell received the artwork, the first item and the target frame. This recording cell
        // adds no components to the item, so the checks below do not apply and the case ends here.
        if (c.source == Source::cellWithoutState) {
            ASSERT_EQ(cell->installed.size(), 1u);
            EXPECT_EQ(cell->installed[0].item, items[0].get());
            EXPECT_EQ(cell->installed[0].frame, target);
            continue;
        }
        EXPECT_EQ(items[0]->draggingFrame, target);
        const auto components = items[0]->imageComponents();
        ASSERT_FALSE(components.empty());
        EXPECT_TRUE(components[0]->contents.isSameImage(picture));
        if (!c.artwork || !c.artwork->icon) {
            // Component frames are relative to the item: the plain picture starts at (0, 0) and
            // fills the target's 48 × 74.
            EXPECT_EQ(components[0]->frame, Rect(0, 0, 48, 74));
        } else {
            // With an artwork the icon keeps its own place inside the item, 40 × 40 at (4, 30),
            // and is not stretched over the target.
            EXPECT_EQ(components[0]->frame, artwork.iconFrame);
            if (cell->state) EXPECT_EQ(cell->state->artwork().iconFrame, artwork.iconFrame);
        }
        // A cell with a live picture, or an artwork without icon, must not cause an install.
        EXPECT_TRUE(cell->installed.empty());
    }
}

}  // namespace
}  // namespace vintrel
