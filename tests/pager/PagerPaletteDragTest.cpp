/*
 * Plays a block template dragged from the palette over the pager's pages, from begin through
 * pointer moves to a drop or a cancel, and checks what the pager proposes, draws and leaves
 * behind. The fixture stands in for the owner: each proposal is recorded in the creations list and
 * answered with a flag the test sets, and the accepted block can then be written into the
 * fixture's snapshot and handed down again. A drag has to begin before the pointer is moved, and a
 * creation must be recorded before it can be placed. Time moves by stepping the harness, so
 * landings and page turns are observed midway as well as at rest.
 */
#include "PagerFixture.h"
#include "blocks/BlockResizeHandle.h"
#include "pager/ApplicationPager.h"
#include "pager/BlockDrag.h"
#include "pager/BlockResize.h"
#include "pager/BlockResizeChrome.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/DragLayout.h"
#include "pager/DropSettlements.h"
#include "pager/GlassMotions.h"
#include "pager/ItemDrag.h"
#include "pager/Paging.h"
#include "pager/PaletteBlockDrag.h"
#include "store/DashboardRemovalTarget.h"

namespace vintrel {
namespace {

using graphics::Point;
using graphics::Rect;
using testing::PagerTest;
using testing::threePages;

// A block template dragged from the picker onto the fixture's pages, as the panel drives it:
// begin, moves, then a drop or a cancel, the owner answering the creation.
class PagerPaletteDragTest : public PagerTest {
protected:
    void SetUp() override {
        PagerTest::SetUp();
        // Motion is forced on because the tests watch flights and page slides in progress.
        ui::Application::shared().setReduceMotionForTesting(false);
        bridge->onCancelled = [this] { ++cancellations; };
        start(threePages());
    }
    void TearDown() override {
        // The pager leaves the window before the motion override is lifted and the base fixture is
        // torn down.
        window->setContentView(ui::View::create());
        ui::Application::shared().setReduceMotionForTesting(std::nullopt);
        PagerTest::TearDown();
    }
    // Replaces the snapshot and the editing flag together; hand() alone would send the stored ones
    // again.
    void start(const DashboardRenderSnapshot& snapshot, bool editing = false) {
        current = snapshot;
        isEditing = editing;
        hand();
    }
    // The owner's value as the panel makes it, handed down with one layout pass.
    void hand() {
        // The local variable hides the fixture's function of the same name inside its own
        // initializer, so this-> is required.
        ApplicationPager value = this->value(current, isEditing);
        value.paletteDragBridge = bridge;
        value.onCreateBlock = [this](const BlockRecord& block, const PlacementID& placement, const GridSpan& span,
                                     const PageID& page, const GridPoint& origin, const std::vector<PageID>& added) {
            // Recorded before the answer is given, so a refused proposal counts too. The flag is
            // read through this at drop time, which lets a test change it without handing the
            // pager a new value.
            creations.push_back({block, placement, span, page, origin, added});
            return accepts;
        };
        value.currentSnapshot = [this] { return current; };
        // The handler is installed only on request, so a test has to set the flag before calling
        // start().
        if (removes) value.onRemove = [](const DashboardRemovalTarget&) { return true; };
        host->setPager(value);
        window->displayIfNeeded();
        // Runs what the layout pass queued on the main queue, so a test sees its results at once.
        foundation::MainQueue::drain();
    }
    // The template: a manual group of two applications.
    DashboardBlockSnapshot blockTemplate() const {
        DashboardBlockSnapshot block;
        block.record = testing::block(70, BlockKinds::manualGroup);
        for (int i = 0; i < 2; ++i)
            block.applications.push_back({BlockApplicationPlacement{testing::placementID(700 + i), testing::appID(700 + i), {i, 0}},
                                          ResolvedDashboardApplication{testing::appID(700 + i), testing::fixtureApp(700 + i)}});
        // The metrics come from the current snapshot's settings, so start() must have stored one
        // before a template is made.
        block.copyMetrics(current.signature.document.settings);
        return block;
    }
    // What the store does with an accepted creation: the block stands where it was dropped,
    // on a page added by the drag when it was dropped there.
    void placeCreatedBlock() {
        // Needs at least one recorded creation, since back() on an empty vector is undefined.
        const auto& c = creations.back();
        auto& document = current.signature.document;
        auto page = std::find_if(document.pages.begin(), document.pages.end(), [&](const DashboardPage& p) { return p.id == c.page; });
        if (page == document.pages.end()) {
            // Both page lists grow together, because the index found in the document is used below
            // to pick the page in the snapshot's own list.
            document.pages.push_back({c.page, {}});
            current.pages.push_back({c.page, {}});
            // The push may have moved the vector's storage, so the iterator is taken afresh.
            page = document.pages.end() - 1;
        }
        // The same placement goes into the document and into the page's items, which keeps the two
        // descriptions of the page in agreement.
        const GridPlacement placement{c.placement, DashboardItemReference::block(c.block.id), c.origin, c.span};
        page->placements.push_back(placement);
        document.blocks.push_back(c.block);
        DashboardBlockSnapshot block = blockTemplate();
        current.pages[static_cast<std::size_t>(page - document.pages.begin())].items.push_back(
            {placement, DashboardGridItemContent::block(block)});
        hand();
    }
    Point cellCentre(GridPoint origin, GridSpan span) {
        // The frame is optional and dereferenced unchecked, so the origin and span must lie within
        // the grid. It takes no page, so the point serves as a pointer position on whichever page
        // is shown.
        const Rect cell = *pager().gridGeometry()->frame(origin, span);
        return {cell.midX(), cell.midY()};
    }
    // Moves the pointer to `to` in a few steps, as a drag does.
    void moveTo(Point to) {
        // The start is copied because the loop overwrites the stored position. From x 700 to x 300
        // the updates arrive at 600, 500, 400 and 300.
        const Point from = at;
        for (int i = 1; i <= 4; ++i) {
            at = {from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4};
            pager().paletteDrag().update(at);
        }
    }
    bool begin(Point point, GridSpan span = {2, 2}) {
        // The position is stored even when the drag is refused; later moves start from it.
        at = point;
        return pager().paletteDrag().begin(blockTemplate(), span, point);
    }
    void settle(double seconds) {
        // Small steps let the animations pass through intermediate states; 0.4 seconds is about
        // twenty of them.
        for (double t = 0; t < seconds; t += 0.02) harness->step(0.02);
    }
    // Searches the pages in order and returns null when the template's block is on none. The
    // pointer refers into the pager's own table, so fetch it again after a rebuild.
    const ApplicationPagerView::HitRect* templateHit() {
        for (const auto& page : pager().pageHitRects())
            for (const auto& hit : page)
                if (hit.action.blockID() == testing::blockID(70)) return &hit;
        return nullptr;
    }

    struct Creation {
        BlockRecord block;
        PlacementID placement;
        GridSpan span;
        PageID page;
        GridPoint origin;
        std::vector<PageID> added;
    };
    // One bridge is shared by each value handed down, so the cancel callback set in SetUp stays in
    // force across snapshots.
    std::shared_ptr<BlockPaletteDragBridge> bridge = std::make_shared<BlockPaletteDragBridge>();
    DashboardRenderSnapshot current;
    bool isEditing = false;
    bool removes = false;
    std::vector<Creation> creations;
    bool accepts = true;
    int cancellations = 0;
    // The last pointer position sent, which the tests also pass to finish() so that a drop happens
    // where the last move ended.
    Point at;
};

TEST_F(PagerPaletteDragTest, ADropTheOwnerAcceptsCreatesTheBlockWhereItLandedAndKeepsThePreview) {
    ASSERT_TRUE(begin({700, 500}));
    const BlockDragState* state = pager().itemDrag().state();
    ASSERT_TRUE(state && state->candidate.paletteBlock && state->previewView);
    // The view and the placement ID are copied out because the drag state is gone once the drop
    // finishes.
    const auto preview = state->previewView;
    const PlacementID placement = state->candidate.hit.placement.id;
    // The tile is centred on the pointer, not hung from its corner.
    EXPECT_NEAR(preview->frame().midX(), 700, 1e-6);
    EXPECT_NEAR(preview->frame().midY(), 500, 1e-6);
    EXPECT_TRUE(pager().hasActiveItemDrag());

    moveTo(cellCentre({0, 3}, {2, 2}));
    EXPECT_EQ(pager().itemDrag().state()->targetOrigin, (GridPoint{0, 3}));
    EXPECT_TRUE(pager().itemDrag().state()->isValid);
    EXPECT_TRUE(pager().paletteDrag().finish(at));

    ASSERT_EQ(creations.size(), 1u);
    const Creation& c = creations[0];
    EXPECT_EQ(c.block.id, testing::blockID(70));
    EXPECT_EQ(c.placement, placement);
    EXPECT_EQ(c.span, (GridSpan{2, 2}));
    EXPECT_EQ(c.page, testing::pageID(0));
    EXPECT_EQ(c.origin, (GridPoint{0, 3}));
    EXPECT_TRUE(c.added.empty());
    // An accepted drop ends the drag at once, yet the handoff stays open until the preview has
    // landed.
    EXPECT_FALSE(pager().itemDrag().state());
    EXPECT_TRUE(pager().paletteDrag().dropCommitted());
    EXPECT_TRUE(pager().paletteDrag().handoff());
    EXPECT_EQ(cancellations, 0);

    // The owner's new snapshot waits for the landing; the build then takes the preview over.
    placeCreatedBlock();
    EXPECT_FALSE(templateHit());
    settle(0.4);
    EXPECT_EQ(pager().dropSettlements().active(), 0);
    EXPECT_FALSE(pager().paletteDrag().handoff());
    const auto* hit = templateHit();
    ASSERT_TRUE(hit);
    // Comparing the view pointers proves the build adopted the preview itself instead of making a
    // second view for the block.
    EXPECT_EQ(hit->glassView, preview);
    EXPECT_EQ(preview->superview(), pager().glassPagesView());
    EXPECT_EQ(preview->frame(), *pager().gridGeometry()->frame({0, 3}, {2, 2}));
    EXPECT_EQ(preview->alphaValue(), 1);
}

TEST_F(PagerPaletteDragTest, ARefusedOrMisplacedDropFliesBackAndCreatesNothing) {
    struct Row {
        const char* name;
        bool accepts;
        std::optional<Point> drop;  // none: the centre of cell (0, 3)
        // How many times the owner is asked: once when it refuses, not at all when the drop lies
        // outside the pager.
        std::size_t proposals;
    };
    const Row rows[] = {
        {"the owner refuses", false, std::nullopt, 1},
        {"dropped outside the pager", true, Point{-40, 500}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        creations.clear();
        accepts = row.accepts;
        ASSERT_TRUE(begin({700, 500}));
        const auto preview = pager().itemDrag().state()->previewView;
        // Copied before finish(), since the frame belongs to the drag state.
        const Rect start = pager().itemDrag().state()->originalFrame;
        moveTo(row.drop.value_or(cellCentre({0, 3}, {2, 2})));
        EXPECT_FALSE(pager().paletteDrag().finish(at));
        EXPECT_EQ(creations.size(), row.proposals);
        EXPECT_FALSE(pager().paletteDrag().dropCommitted());
        EXPECT_FALSE(pager().paletteDrag().handoff());
        // The tile goes back to where the drag began, then leaves the pages.
        ASSERT_TRUE(pager().glassMotions().motions().contains(preview.get()));
        // Read before time is stepped, while the flight home is still under way.
        EXPECT_EQ(pager().glassMotions().motions().at(preview.get()).targetFrame, start);
        settle(0.4);
        EXPECT_FALSE(preview->superview());
        EXPECT_FALSE(templateHit());
        EXPECT_EQ(pager().dropSettlements().active(), 0);
        EXPECT_FALSE(pager().dragLayout().previewPages());
        // A failed drop is not reported as a cancellation; the owner's callback stays silent here,
        // unlike after an explicit cancel().
        EXPECT_EQ(cancellations, 0);
    }
}

TEST_F(PagerPaletteDragTest, CancellingFliesBackAndGivesThePaletteItsEntryBack) {
    ASSERT_TRUE(begin({700, 500}));
    const auto preview = pager().itemDrag().state()->previewView;
    // Over the manual block at (0, 0): the items step aside at once.
    moveTo(cellCentre({0, 0}, {2, 2}));
    ASSERT_TRUE(pager().dragLayout().previewPages());
    pager().paletteDrag().cancel();
    EXPECT_EQ(cancellations, 1);
    EXPECT_FALSE(pager().itemDrag().state());
    EXPECT_FALSE(pager().dragLayout().previewPages());
    // A drop after the cancel finds no drag.
    EXPECT_FALSE(pager().paletteDrag().finish(at));
    // With no drag left, a second cancel must not notify the owner again.
    pager().paletteDrag().cancel();
    EXPECT_EQ(cancellations, 1);
    EXPECT_TRUE(creations.empty());
    settle(0.4);
    EXPECT_FALSE(preview->superview());
    // The block pushed aside is back in its cell.
    const auto& block = pager().pageHitRects()[0][0];
    EXPECT_EQ(pager().glassMotions().targets().at(block.glassView.get()), *pager().gridGeometry()->frame({0, 0}, {2, 2}));
}

TEST_F(PagerPaletteDragTest, ADragIsRefusedWhileAnotherInteractionRunsOrWhenTheSpanCannotFit) {
    struct Row {
        const char* name;
        bool editing;
        std::function<void()> setUp;
        GridSpan span;
    };
    const Row rows[] = {
        {"a tile is pressed", false,
         [this] {
             const Rect tile = pager().pageHitRects()[0][2].rect;
             harness->mouseDown(pager().convertPointTo({tile.midX(), tile.midY()}, nullptr));
         },
         {2, 2}},
        {"a resize handle is held", true,
         [this] {
             const Rect block = pager().pageHitRects()[0][0].rect;
             harness->mouseDown(pager().convertPointTo(center(BlockResizeHandle::bottomRight, block), nullptr));
             ASSERT_TRUE(pager().blockResize().isActive());
         },
         {2, 2}},
        {"a palette drag already runs", false,
         [this] { ASSERT_TRUE(begin({400, 400})); }, {2, 2}},
        {"the span is wider than the grid", false, [] {}, {10, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        start(threePages(), row.editing);
        row.setUp();
        // Taken after the row's set-up, so that whatever it started is the baseline: a refused
        // begin must add no view and leave the running drag's state object in place.
        const std::size_t views = pager().glassPagesView()->subviews().size();
        const auto* running = pager().itemDrag().state();
        EXPECT_FALSE(pager().paletteDrag().begin(blockTemplate(), row.span, {700, 500}));
        EXPECT_EQ(pager().glassPagesView()->subviews().size(), views);
        EXPECT_EQ(pager().itemDrag().state(), running);
        // One clean-up serves each row: the release ends a press or a held handle, the cancel ends
        // a palette drag, and the wait lets flights finish before the next start.
        harness->mouseUp({2, 2});
        pager().paletteDrag().cancel();
        settle(0.4);
    }
}

TEST_F(PagerPaletteDragTest, InEditModeThePreviewIsDressedLikeAPageBlockWithItsBadgeHidden) {
    struct Row {
        bool editing, removes;
        bool handles, badge;
    };
    // Handles follow editing alone, while the badge needs both editing and a removal handler:
    // editing without removal gives handles and no badge.
    for (const Row& row : {Row{false, true, false, false}, Row{true, false, true, false}, Row{true, true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << "editing " << row.editing << ", removal " << row.removes);
        // Set before start(), which decides there whether to install the removal handler.
        removes = row.removes;
        start(threePages(), row.editing);
        ASSERT_TRUE(begin({700, 500}));
        const auto& hit = pager().itemDrag().state()->candidate.hit;
        EXPECT_EQ(!BlockResizeChrome::resizeHandleLayers(hit.glassView->layer()).empty(), row.handles);
        EXPECT_EQ(static_cast<bool>(hit.removalButton), row.badge);
        if (hit.removalButton) {
            EXPECT_EQ(hit.removalButton->superview(), hit.glassView);
            EXPECT_EQ(hit.removalButton->layer()->opacity(), 0);
            EXPECT_FALSE(hit.removalButton->isEnabled());
        }
        pager().paletteDrag().cancel();
        settle(0.4);
    }
}

TEST_F(PagerPaletteDragTest, HoldingAtTheLastPagesRightEdgeTurnsOnceOntoANewPageThatTheDropCreates) {
    // Index 2 is the last of three pages; it is set first so that the pager opens there.
    page = 2;
    start(threePages());
    ASSERT_EQ(pager().currentPage(), 2);
    ASSERT_TRUE(begin({700, 500}));
    moveTo({pager().bounds().width() - 40, 500});
    EXPECT_EQ(pager().paging().activeDragEdge(), Paging::DragEdge::right);
    // Shorter than the dwell: the edge indicator is fully shown but the page has not turned.
    settle(0.3);
    EXPECT_EQ(pager().paging().edgeIndicatorLayer()->opacity(), 1);
    EXPECT_EQ(pager().currentPage(), 2);
    // The dwell turns onto a page the drag adds; while the pages slide, the held block stays
    // under the pointer.
    while (!pager().paging().isAnimatingPage() && pager().currentPage() == 2) harness->step(0.02);
    const auto preview = pager().itemDrag().state()->previewView;
    const double pointerX = at.x;
    for (int i = 0; i < 3; ++i) {
        harness->step(0.04);
        ASSERT_TRUE(pager().paging().isAnimatingPage());
        // The preview is placed in strip coordinates, so adding the strip's translation gives its
        // place on screen. With pages 1512 wide and the pointer at 1472, it is centred at 4496 on
        // page 2 (4496 - 3024) and has to reach 6008 on page 3 (6008 - 4536).
        EXPECT_NEAR(preview->frame().midX() + pager().paging().shownTranslation(), pointerX, 0.5);
    }
    // Resting on does not turn again.
    settle(1.2);
    // One added page after this long a rest shows that the edge was disarmed by the turn and did
    // not fire again.
    ASSERT_EQ(pager().dragLayout().additionalPageIDs().size(), 1u);
    EXPECT_EQ(pager().currentPage(), 3);
    EXPECT_EQ(pager().numberOfPages(), 4);
    EXPECT_EQ(pager().itemDrag().state()->targetPageIndex, 3);
    EXPECT_FALSE(pager().paging().isEdgePagingArmed());
    EXPECT_EQ(pager().paging().edgeIndicatorLayer()->opacity(), 0);
    const PageID added = pager().dragLayout().additionalPageIDs()[0];

    moveTo(cellCentre({2, 1}, {2, 2}));
    EXPECT_TRUE(pager().paletteDrag().finish(at));
    ASSERT_EQ(creations.size(), 1u);
    EXPECT_EQ(creations[0].page, added);
    EXPECT_EQ(creations[0].origin, (GridPoint{2, 1}));
    // The proposal lists the page the drag added, so the owner can create it along with the block.
    EXPECT_EQ(creations[0].added, std::vector<PageID>{added});
    placeCreatedBlock();
    settle(0.4);
    const auto* hit = templateHit();
    ASSERT_TRUE(hit);
    EXPECT_EQ(pager().pageHitRects().size(), 4u);
    // The addresses are compared: the block is the first entry of the fourth page, not merely an
    // equal one elsewhere.
    EXPECT_EQ(&pager().pageHitRects()[3].front(), hit);
}

}  // namespace
}  // namespace vintrel
