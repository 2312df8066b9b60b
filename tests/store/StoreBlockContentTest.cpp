/*
 * Exercises how applications enter, leave and get reordered inside manual blocks, and how two
 * applications combine into a new block. The BlockContent tests call static store functions
 * directly on a plain document, so no store object, event or undo step takes part. The Combine
 * tests go through a live store instead: its fixture starts a document, each drop is sent as a
 * move with a new-block destination, and the results are read back from the store's document,
 * event list and undo. Cells are laid out in four columns and are renumbered in reading order
 * after an insertion.
 */
#include "StoreEditingSupport.h"

namespace vintrel::testing {
namespace {

using Error = DashboardStoreError::Case;

// A manual block holding applications 1 … n packed in cells 10 … 10 + n − 1.
DashboardDocument withBlockOf(int n) {
    // With four columns, i = 3 gives (3, 0) and i = 4 wraps to (0, 1). The origins must stay
    // gap-free in reading order, because the tests below derive their expected positions from
    // them.
    std::vector<BlockApplicationPlacement> cells;
    for (int i = 0; i < n; ++i) cells.push_back(cell(10 + i, i + 1, {i % 4, i / 4}));
    // Application 9 also keeps a tile with placement 2 on the page. The insertion tests reuse that
    // identifier without taking the tile out, since they look at the block's cells alone.
    return document(references(9), {blockTile(1, 1, {0, 0}, {1, 1}), tile(2, 9, {1, 0})}, {manualGroup(1, cells)});
}

// Starting from five cells, a missing index appends at 5, −3 is raised to 0, 40 is lowered to 5,
// and 2 is taken as it is. The sixth cell must therefore fit any index without an error.
TEST(BlockContent, InsertionIndicesAreClampedAndCellsRenumbered) {
    const DashboardStore::RemovedApplication added{appID(9), placementID(2)};
    struct Case {
        std::optional<std::int64_t> index;
        std::size_t position;
    };
    for (const Case c : {Case{std::nullopt, 5}, Case{-3, 0}, Case{40, 5}, Case{2, 2}}) {
        DashboardDocument d = withBlockOf(5);
        DashboardStore::insertApplication(added, blockID(1), c.index, d);
        const auto& cells = d.blocks[0].content.placements;
        ASSERT_EQ(cells.size(), 6u);
        EXPECT_EQ(cells[c.position].id, placementID(2));
        // Position 5 becomes (5 % 4, 5 / 4) = (1, 1), position 2 becomes (2, 0).
        EXPECT_EQ(cells[c.position].origin, (GridPoint{std::int64_t(c.position % 4), std::int64_t(c.position / 4)}));
        // The origins come out the same in each case, because cells behind the inserted one shift
        // along by one and none keeps its old place.
        EXPECT_EQ(cellOrigins(d.blocks[0]),
                  (std::vector<GridPoint>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}}));
    }
}

// In four columns (3, 5) is reading position 23, far beyond the two existing cells, so the
// application becomes the third cell at (2, 0) and no gap is left.
TEST(BlockContent, PlacingAtACellPastTheEndAppends) {
    DashboardDocument d = withBlockOf(2);
    DashboardStore::placeApplication({appID(9), placementID(2)}, blockID(1), GridPoint{3, 5}, d);
    EXPECT_EQ(d.blocks[0].content.placements.back().origin, (GridPoint{2, 0}));
    // A column must lie within 0 to 3 and a row must not be negative. A row that is merely too
    // large is accepted, as the drop at row 5 above shows.
    for (GridPoint bad : {GridPoint{4, 0}, GridPoint{0, -1}, GridPoint{-1, 0}}) {
        DashboardDocument copy = withBlockOf(2);
        EXPECT_EQ(thrownCase([&] { DashboardStore::placeApplication({appID(9), placementID(2)}, blockID(1), bad, copy); }),
                  message(Error::invalidBlockPosition));
        // The refusal has to come before any change to the document, as the static functions work
        // on the caller's document in place.
        EXPECT_EQ(copy, withBlockOf(2));
    }
}

TEST(BlockContent, PackingOrdersByRowColumnThenIdentifier) {
    // Cells 12 and 10 share (2, 0), so the identifier breaks the tie and 10 goes before 12. Cell
    // 11 sits further left, at column 1, but in row 1, and so comes last. The second block draws
    // on an automatic source and has no cells, which makes the pass meet a block with nothing to
    // pack.
    DashboardDocument d = document(references(4), {blockTile(1, 1, {0, 0}, {1, 1}), blockTile(2, 2, {1, 0}, {1, 1})},
                                   {manualGroup(1, {cell(13, 1, {0, 0}), cell(12, 2, {2, 0}), cell(11, 3, {1, 1}),
                                                    cell(10, 4, {2, 0})}),
                                    block(2, BlockKinds::manualGroup, BlockContent{BlockSourceDescriptor::allApplications(), {}})});
    DashboardStore::compactManualBlockPlacements(d);
    EXPECT_EQ(cellIDs(d.blocks[0]),
              (std::vector<PlacementID>{placementID(13), placementID(10), placementID(12), placementID(11)}));
    EXPECT_EQ(cellOrigins(d.blocks[0]), (std::vector<GridPoint>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));

    // Packing an already packed document must change nothing; otherwise every later pass would
    // show up as an edit.
    DashboardDocument packed = d;
    DashboardStore::compactManualBlockPlacements(packed);
    EXPECT_EQ(packed, d);
}

// Each call takes out one placement and works on what the previous call left behind, so the three
// results show the search order. The tile on the second page is chosen before the cell on the
// first page: tiles on all pages go first, cells after them.
TEST(BlockContent, TakingOutPrefersTheFirstTileThenABlockCell) {
    DashboardDocument d = document(references(2), {tile(1, 1, {0, 0}), blockTile(3, 1, {1, 0}, {1, 1})},
                                   {manualGroup(1, {cell(10, 1, {0, 0}), cell(11, 2, {1, 0})})});
    d.pages.push_back(DashboardPage{pageID(2), {tile(2, 1, {0, 0})}});
    EXPECT_EQ(DashboardStore::removeApplication(appID(1), std::nullopt, d),
              (DashboardStore::RemovedApplication{appID(1), placementID(1)}));
    EXPECT_EQ(DashboardStore::removeApplication(appID(1), std::nullopt, d),
              (DashboardStore::RemovedApplication{appID(1), placementID(2)}));
    EXPECT_EQ(DashboardStore::removeApplication(appID(1), std::nullopt, d),
              (DashboardStore::RemovedApplication{appID(1), placementID(10)}));
    EXPECT_EQ(d.blocks[0].content.placements.size(), 1u) << "neither packed nor deleted here";
    // Application 2 is still in cell 11, but a named placement that doesn't exist yields nothing
    // instead of falling back to another placement of the application.
    EXPECT_FALSE(DashboardStore::removeApplication(appID(2), placementID(99), d));
}

// Starts each test with a store whose single page holds three application tiles and one block
// tile, and turns a drop into one call. Application 5 is referenced but has no placement, so it
// can only be dragged in from search.
class Combine : public EditingTest {
protected:
    // Tiles of applications 1, 2 and 3; a manual block holding only application 4.
    void SetUp() override {
        EditingTest::SetUp();
        start(document(references(5), {tile(1, 1, {0, 0}), tile(2, 2, {1, 0}), tile(3, 3, {2, 0}),
                                       blockTile(4, 1, {3, 0}, {1, 1})},
                       {manualGroup(1, {cell(10, 4, {0, 0})})}),
              5);
        grantConsent();
    }
    // Page and origin are optional, but a page needs an origin with it; the refusal cases cover a
    // page given alone.
    void combine(int app, std::optional<ApplicationDragSource> source, int target,
                 std::optional<PageID> page = std::nullopt, std::optional<GridPoint> origin = std::nullopt) {
        store->moveApplication(ApplicationDragPayload{appID(app), source},
                               ApplicationDropDestination::newBlock(placementID(target), page, origin));
    }
    // Relies on new blocks being appended to the list. Call it again after each drop, since before
    // the first one it yields the fixture's own block.
    const BlockRecord& newBlock() const { return store->document().blocks.back(); }
};

TEST_F(Combine, TwoTilesBecomeABlockInTheTargetCellAndOneUndoRestoresThem) {
    const DashboardDocument before = store->document();
    combine(1, ApplicationDragSource::placement(placementID(1)), 2);
    const auto& d = store->document();
    ASSERT_EQ(d.blocks.size(), 2u);
    EXPECT_EQ(newBlock().title, "New Block");
    EXPECT_EQ(newBlock().kind, BlockKinds::standardGroup);
    // The target takes the first cell and the dragged application the second, and both keep the
    // placement identifiers their tiles had.
    EXPECT_EQ(newBlock().content.placements,
              (std::vector<BlockApplicationPlacement>{cell(2, 2, {0, 0}), cell(1, 1, {1, 0})}));
    const auto blockTile = d.pages[0].placements.back();
    EXPECT_EQ(blockTile.item, DashboardItemReference::block(newBlock().id));
    EXPECT_EQ(blockTile.origin, (GridPoint{1, 0}));
    EXPECT_FALSE(findPlacement(d, placementID(1)));
    EXPECT_EQ(events, std::vector<std::string>{"block_created"});

    EXPECT_TRUE(store->undo());
    EXPECT_EQ(store->document(), before);
}

TEST_F(Combine, CopiesFromSearchAndEmptiesASourceBlock) {
    combine(5, ApplicationDragSource::search(), 3);
    // A search result has no placement to carry over, so its cell needs an identifier of its own,
    // different from the target's 3.
    EXPECT_NE(newBlock().content.placements[1].id, placementID(3));
    EXPECT_EQ(newBlock().content.placements[1].applicationID, appID(5));

    // Application 4 was the only one in block 1, so moving it out must delete both the block
    // record and its tile, placement 4. A tile left behind would refer to a block that no longer
    // exists.
    combine(4, ApplicationDragSource::placement(placementID(10)), 2);
    EXPECT_FALSE(findBlock(store->document(), blockID(1))) << "the last application left its block";
    EXPECT_FALSE(findPlacement(store->document(), placementID(4)));
    EXPECT_NO_THROW(store->document().validate());
}

TEST_F(Combine, TheDraggedCellComesFirstAndTheBlockLandsWhereTheTargetWentAside) {
    // Application 1 is put onto application 2's cell first; the engine pushes 2 aside.
    combine(1, ApplicationDragSource::placement(placementID(1)), 2, pageID(1), GridPoint{1, 0});
    const auto blockTile = store->document().pages[0].placements.back();
    EXPECT_NE(blockTile.origin, (GridPoint{1, 0}));
    // Four tiles at the start, minus the two combined applications, plus one for the new block,
    // makes three.
    EXPECT_TRUE(store->document().pages[0].placements.size() == 3u);
}

TEST_F(Combine, Refusals) {
    const auto placed = [](int n) { return ApplicationDragSource::placement(placementID(n)); };
    struct Case {
        const char* name;
        std::function<void()> drop;
        Error error;
    };
    // The error tells the cases apart: a target or cell that can't be found gives
    // placementNotFound, while a target without an application or a source that doesn't match the
    // dragged application gives applicationNotFound. The lambdas only run inside the loop, one at
    // a time against the same store, so each refusal must leave it usable for the next.
    const Case cases[] = {
        {"unknown target", [&] { combine(1, placed(1), 99); }, Error::placementNotFound},
        {"target is a block", [&] { combine(1, placed(1), 4); }, Error::applicationNotFound},
        {"no source", [&] { combine(1, std::nullopt, 2); }, Error::applicationNotFound},
        {"onto itself", [&] { combine(1, placed(1), 1); }, Error::placementNotFound},
        {"tile of another application", [&] { combine(1, placed(3), 2); }, Error::applicationNotFound},
        {"not installed, from search", [&] { combine(9, ApplicationDragSource::search(), 2); }, Error::applicationNotFound},
        {"page without cell", [&] { combine(1, placed(1), 2, pageID(1)); }, Error::placementNotFound},
        {"cell outside the grid", [&] { combine(1, placed(1), 2, pageID(1), GridPoint{9, 9}); }, Error::placementNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(message(c.error), c.drop);
    }
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace vintrel::testing
