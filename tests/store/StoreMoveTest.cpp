/*
 * Checks how tiles and applications move around the dashboard, from finding a page with room to
 * dropping an application into a block. The first two tests call static functions of the store on
 * a bare document, which is changed in place. The fixtures build a document in SetUp and pass it
 * to start with the number of installed applications; the tests then drive the store and read its
 * document, undo stack and recorded events. Many refusal cases combine several mistakes, so the
 * expected error also fixes the order of the checks.
 */
#include "StoreEditingSupport.h"
#include "document/AllApplicationsBlockSettings.h"

namespace vintrel::testing {
namespace {

using Error = DashboardStoreError::Case;

// A 1 × 1 grid: every page with one tile is full.
DashboardDocument fullPages(int count) {
    DashboardDocument d = document(references(count), {});
    d.settings.gridSize = {1, 1};
    // The document comes with a page of its own, which has to go first. IDs start at 1 and indexes
    // at 0: page ID 4 ends up at index 3.
    d.pages.clear();
    for (int i = 1; i <= count; ++i) d.pages.push_back(DashboardPage{pageID(i), {tile(i, i, {0, 0})}});
    return d;
}

TEST(FirstAvailableDestination, TriesThePreferredPageFirstAndAddsAPageWhereItBelongs) {
    struct Case {
        const char* name;
        DashboardDocument document;
        std::optional<PageID> preferredPage;
        std::optional<GridPoint> preferredOrigin;
        DashboardStore::Destination expected;
        std::size_t pagesAfter;
    };
    // Seven full pages, except that pages 2 and 4 (at equal distance from page 3) have room.
    DashboardDocument twoFree = fullPages(7);
    // Indexes 2 and 4 hold page IDs 3 and 5, one step either side of page ID 4. A search from ID 4
    // meets a tie and takes index 2; a search from ID 5 finds that page itself free.
    twoFree.pages[2].placements.clear();
    twoFree.pages[4].placements.clear();
    DashboardDocument noPages = fullPages(1);
    noPages.pages.clear();

    // When the pages are full, the new one goes right after the preferred page if that page exists
    // and an origin is given: ID 4 is at index 3, so the new page gets index 4. Without an origin,
    // or with the unknown ID 99, it goes to the end, index 7.
    const Case cases[] = {
        {"no pages at all", noPages, std::nullopt, std::nullopt, {0, {0, 0}}, 1},
        {"full, preferred page and origin: inserted after it", fullPages(7), pageID(4), GridPoint{0, 0}, {4, {0, 0}}, 8},
        {"full, preferred page without origin: appended", fullPages(7), pageID(4), std::nullopt, {7, {0, 0}}, 8},
        {"full, unknown preferred page with origin: appended", fullPages(7), pageID(99), GridPoint{0, 0}, {7, {0, 0}}, 8},
        {"equal distance: the lower index wins", twoFree, pageID(4), GridPoint{0, 0}, {2, {0, 0}}, 7},
        {"preferred page moves to the front", twoFree, pageID(5), std::nullopt, {4, {0, 0}}, 7},
        {"no preference: page order", twoFree, std::nullopt, std::nullopt, {2, {0, 0}}, 7},
    };
    // Copied by value, because the search may add a page to the document it is given and the table
    // is const.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        const auto destination =
            DashboardStore::firstAvailableDestination({1, 1}, c.preferredPage, c.preferredOrigin, c.document);
        EXPECT_EQ(destination, c.expected);
        EXPECT_EQ(c.document.pages.size(), c.pagesAfter);
        EXPECT_TRUE(c.document.pages[destination.pageIndex].placements.empty());
    }
}

// Page 1 exists already and the second 9 repeats the first, so two of the four IDs add a page.
// They go to the end in the order given: 1, 2, 9, 8.
TEST(AppendDragPages, AddsOnlyMissingPagesOnceEach) {
    DashboardDocument d = fullPages(2);
    DashboardStore::appendDragPages({pageID(9), pageID(1), pageID(9), pageID(8)}, d);
    ASSERT_EQ(d.pages.size(), 4u);
    EXPECT_EQ(d.pages[2].id, pageID(9));
    EXPECT_EQ(d.pages[3].id, pageID(8));
}

class MovePlacement : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        DashboardDocument d = document(references(3), {tile(1, 1, {0, 0}), blockTile(10, 1, {1, 0}, {2, 2})},
                                       {manualGroup(1, {})});
        d.applications[0].isAutomaticallyPlaced = true;
        d.pages.push_back(DashboardPage{pageID(2), {tile(2, 2, {0, 0})}});
        start(d, 3);
    }
};

// Page 7 is not in the document when the move starts; the list of drag pages makes it a valid
// destination. Empty pages must go after the tile has landed, or page 7 would be removed too.
TEST_F(MovePlacement, MovesOntoDragPagesAndDropsPagesLeftEmpty) {
    store->movePlacement(placementID(2), pageID(7), {3, 2}, {pageID(7), pageID(8)});
    const auto& pages = store->document().pages;
    // Page 2 lost its only tile and page 8 stayed empty: both are gone.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].id, pageID(7));
    EXPECT_EQ(pages[1].placements[0].origin, (GridPoint{3, 2}));
    EXPECT_EQ(store->undoStack().size(), 1u);

    store->movePlacement(placementID(1), pageID(1), {5, 5}, {});
    EXPECT_FALSE(store->document().applications[0].isAutomaticallyPlaced.has_value());
}

// The first call has an unknown placement and an unknown page, and the placement is reported. The
// second also passes drag page 7, which must not stay behind once the move is refused.
TEST_F(MovePlacement, RefusalsComeInOrderAndChangeNothing) {
    expectRefused(message(Error::placementNotFound), [&] { store->movePlacement(placementID(99), pageID(99), {99, 0}, {}); });
    expectRefused(message(Error::pageNotFound), [&] { store->movePlacement(placementID(1), pageID(99), {99, 0}, {pageID(7)}); });
    expectRefused(message(Error::occupiedDestination), [&] { store->movePlacement(placementID(10), pageID(1), {8, 0}, {}); });
}

// Page 1 of a 4 × 3 grid: tiles of applications 1 and 2, manual block 1 (applications 3
// and 4), manual block 2 (application 5 only), the all-applications block 3 (application 7
// hidden); page 2 holds the settings block. Application 6 is installed without a tile.
class MoveApplication : public EditingTest {
protected:
    // Five of the twelve cells on page 1 are taken, and the 3 × 3 settings block on page 2 leaves
    // column 3 free. The test for a full grid relies on these seven and three free cells.
    void SetUp() override {
        EditingTest::SetUp();
        // The kind is that of a manual group; the source in the content is what makes the block
        // automatic and read-only for drops.
        BlockRecord all = block(3, BlockKinds::manualGroup,
                                BlockContent{BlockSourceDescriptor{std::string(BlockKinds::allApplicationsSource),
                                                                   AllApplicationsBlockSettings(false, ApplicationBlockSortOrder::alphabetical,
                                                                                                {appID(7)})
                                                                       .configuration()},
                                             {}});
        BlockRecord settings = block(4, BlockKinds::settings);
        DashboardDocument d =
            document(references(7),
                     {tile(1, 1, {0, 0}), tile(2, 2, {1, 0}), blockTile(11, 1, {2, 0}, {1, 1}),
                      blockTile(12, 2, {3, 0}, {1, 1}), blockTile(13, 3, {0, 1}, {1, 1})},
                     {manualGroup(1, {cell(30, 3, {0, 0}), cell(31, 4, {1, 0})}), manualGroup(2, {cell(32, 5, {0, 0})}),
                      all, settings});
        d.settings.gridSize = {4, 3};
        d.pages.push_back(DashboardPage{pageID(2), {blockTile(14, 4, {0, 0}, {3, 3})}});
        for (auto& r : d.applications) r.isAutomaticallyPlaced = true;
        start(d, 7);
        // Events are recorded only with consent. Without it, a test that expects no event would
        // prove nothing.
        grantConsent();
    }
    static ApplicationDragPayload from(int app, std::optional<ApplicationDragSource> source) {
        return ApplicationDragPayload{appID(app), source};
    }
    static ApplicationDragSource placed(int n) { return ApplicationDragSource::placement(placementID(n)); }
    void move(const ApplicationDragPayload& payload, const ApplicationDropDestination& destination) {
        store->moveApplication(payload, destination);
    }
};

// A placement source moves the tile and keeps its ID. An automatic block or the search has no tile
// to give up, so such a drop adds one: application 6 goes from no tile to two.
TEST_F(MoveApplication, MovesFromPlacementsAndCopiesFromAutomaticBlocksAndSearch) {
    move(from(1, placed(1)), ApplicationDropDestination::page(pageID(1), {3, 2}));
    EXPECT_EQ(findPlacement(store->document(), placementID(1))->second.origin, (GridPoint{3, 2}));
    EXPECT_EQ(store->undoStack().size(), 1u);
    EXPECT_TRUE(events.empty()) << "the number of tiles did not change";

    const auto blockBefore = *findBlock(store->document(), blockID(3));
    move(from(6, ApplicationDragSource::automaticBlock(blockID(3))), ApplicationDropDestination::page(pageID(1), {2, 2}));
    move(from(6, ApplicationDragSource::search()), ApplicationDropDestination::page(pageID(1), {1, 2}));
    EXPECT_EQ(tileCount(store->document(), appID(6)), 2u);
    EXPECT_EQ(*findBlock(store->document(), blockID(3)), blockBefore) << "a copy leaves the block as it was";
    EXPECT_EQ(events, (std::vector<std::string>{"application_added_to_grid", "application_added_to_grid"}));

    // No source: the first tile in page order moves.
    move(from(6, std::nullopt), ApplicationDropDestination::block(blockID(1)));
    EXPECT_EQ(tileCount(store->document(), appID(6)), 1u);
    EXPECT_EQ(findBlock(store->document(), blockID(1))->content.placements.back().applicationID, appID(6));
    EXPECT_EQ(events.size(), 2u);
}

// Index 5 lies past the end of block 1, which keeps one cell when application 3 leaves, yet the
// drop is accepted. The moved application loses its mark; application 4 in the same block keeps
// its own.
TEST_F(MoveApplication, EveryDropClearsTheAutomaticPlacementMark) {
    move(from(3, placed(30)), ApplicationDropDestination::blockInsertion(blockID(1), 5));
    EXPECT_FALSE(store->document().applications[2].isAutomaticallyPlaced.has_value());
    EXPECT_EQ(store->document().applications[3].isAutomaticallyPlaced, true);
}

// Block 2 holds application 5 alone, so taking it out empties the block, and the block goes
// together with its tile 12. The undo after each case restores the starting document for the next.
TEST_F(MoveApplication, AnEmptiedSourceBlockGoesUnlessTheApplicationReturnsToIt) {
    struct Case {
        const char* name;
        ApplicationDropDestination destination;
        bool blockSurvives;
    };
    const Case cases[] = {
        {"onto a page: placed first, then the block and its tile go",
         ApplicationDropDestination::page(pageID(1), {3, 0}), false},
        {"into another block", ApplicationDropDestination::block(blockID(1), GridPoint{0, 0}), false},
        {"onto the first free cell", ApplicationDropDestination::firstAvailablePage(), false},
        {"back into the same block", ApplicationDropDestination::blockInsertion(blockID(2), 0), true},
        {"back into the same block at a cell", ApplicationDropDestination::block(blockID(2), GridPoint{0, 0}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        move(from(5, placed(32)), c.destination);
        const auto& d = store->document();
        EXPECT_EQ(findBlock(d, blockID(2)) != nullptr, c.blockSurvives);
        EXPECT_EQ(findPlacement(d, placementID(12)).has_value(), c.blockSurvives);
        EXPECT_NO_THROW(d.validate());
        store->undo();
    }
    // The page drop took the block's own cell: the block's tile was still in the way when the
    // engine placed the application, so it moved aside before the block went.
    move(from(5, placed(32)), ApplicationDropDestination::page(pageID(1), {3, 0}));
    // The placement keeps ID 32 when it turns from a block cell into a tile on the page.
    EXPECT_EQ(findPlacement(store->document(), placementID(32))->second.origin, (GridPoint{3, 0}));
}

// The index is a position in the block without the moved cell: with 31 taken out the list is {30},
// and index 0 puts 31 before it. The origins are then dealt out again from (0, 0) in list order.
TEST_F(MoveApplication, ReorderingInsideABlockCountsPositionsAfterLeaving) {
    move(from(4, placed(31)), ApplicationDropDestination::blockInsertion(blockID(1), 0));
    const auto* b = findBlock(store->document(), blockID(1));
    EXPECT_EQ(cellIDs(*b), (std::vector<PlacementID>{placementID(31), placementID(30)}));
    EXPECT_EQ(cellOrigins(*b), (std::vector<GridPoint>{{0, 0}, {1, 0}}));
}

// Ten copies of application 6 fill the free cells of both pages, so one application may have many
// tiles. Page 2 is preferred but no origin is given, hence the new page goes to the end.
TEST_F(MoveApplication, AFullGridGetsANewPageAtTheEnd) {
    for (GridPoint free : {GridPoint{1, 1}, GridPoint{2, 1}, GridPoint{3, 1}, GridPoint{0, 2}, GridPoint{1, 2},
                           GridPoint{2, 2}, GridPoint{3, 2}})
        move(from(6, ApplicationDragSource::search()), ApplicationDropDestination::page(pageID(1), free));
    for (std::int64_t row = 0; row < 3; ++row)
        move(from(6, ApplicationDragSource::search()), ApplicationDropDestination::page(pageID(2), {3, row}));
    move(from(6, ApplicationDragSource::search()), ApplicationDropDestination::firstAvailablePage(pageID(2)));
    const auto& pages = store->document().pages;
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_EQ(pages[2].placements.size(), 1u);
    EXPECT_EQ(pages[2].placements[0].origin, (GridPoint{0, 0}));
}

// The source is checked before the destination. On a page, an origin outside the grid is reported
// before an unknown page; in a block, the block itself is checked before the cell.
TEST_F(MoveApplication, RefusalsComeInTheirOrderAndChangeNothing) {
    struct Case {
        const char* name;
        ApplicationDragPayload payload;
        ApplicationDropDestination destination;
        Error error;
    };
    const auto page = [](int p, GridPoint at) { return ApplicationDropDestination::page(pageID(p), at); };
    const auto inBlock = [](int b, GridPoint at) { return ApplicationDropDestination::block(blockID(b), at); };
    // Index -1 goes with each block, yet the expected error is about the block: its existence and
    // kind are checked before the index.
    const auto atIndex = [](int b) { return ApplicationDropDestination::blockInsertion(blockID(b), -1); };
    // In the case of the huge row, INT64_MAX / 4 + 1 is 2^61, and four cells per row make 2^63,
    // one more than a signed 64-bit number holds. One row less would still fit: (2^61 - 1) × 4 + 3
    // is exactly INT64_MAX.
    const Case cases[] = {
        {"not where the source says", from(1, placed(2)), page(99, {9, 9}), Error::applicationNotFound},
        {"unknown placement", from(1, placed(99)), inBlock(99, {9, 9}), Error::applicationNotFound},
        {"hidden in the automatic block", from(7, ApplicationDragSource::automaticBlock(blockID(3))), page(1, {3, 2}),
         Error::applicationNotFound},
        {"a manual block as automatic source", from(3, ApplicationDragSource::automaticBlock(blockID(1))),
         page(1, {3, 2}), Error::applicationNotFound},
        {"not installed, from search", from(99, ApplicationDragSource::search()), page(1, {3, 2}),
         Error::applicationNotFound},
        {"origin outside before unknown page", from(1, placed(1)), page(99, {4, 0}), Error::occupiedDestination},
        {"negative row", from(1, placed(1)), page(1, {0, -1}), Error::occupiedDestination},
        {"unknown page", from(1, placed(1)), page(99, {3, 2}), Error::pageNotFound},
        {"unknown block before a bad cell", from(1, placed(1)), inBlock(99, {4, 0}), Error::blockNotFound},
        {"automatic block before a bad cell", from(1, placed(1)), inBlock(3, {4, 0}), Error::automaticBlockIsReadOnly},
        {"settings block before a bad cell", from(1, placed(1)), inBlock(4, {4, 0}), Error::settingsBlockIsReadOnly},
        {"column past the block's four", from(1, placed(1)), inBlock(1, {4, 0}), Error::invalidBlockPosition},
        {"negative block row", from(1, placed(1)), inBlock(1, {0, -1}), Error::invalidBlockPosition},
        {"huge block row", from(1, placed(1)), inBlock(1, {3, INT64_MAX / 4 + 1}), Error::invalidBlockPosition},
        {"insertion into an unknown block", from(1, placed(1)), atIndex(99), Error::blockNotFound},
        {"insertion into an automatic block", from(1, placed(1)), atIndex(3), Error::automaticBlockIsReadOnly},
        {"insertion into the settings block", from(1, placed(1)), atIndex(4), Error::settingsBlockIsReadOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(message(c.error), [&] { move(c.payload, c.destination); });
    }
    EXPECT_TRUE(events.empty());
}

// The stored answer has to match exactly, so "Granted" with a capital counts as no consent, like
// an empty or absent answer. The four drops still add four tiles: consent governs the event and
// not the move.
TEST_F(MoveApplication, EventsNeedConsent) {
    for (const char* answer : {"denied", "Granted", ""}) {
        grantConsent(answer);
        move(from(6, ApplicationDragSource::search()), ApplicationDropDestination::firstAvailablePage());
    }
    foundation::UserDefaults::standard()->remove("tessival.vintrel.analytics.consent");
    move(from(6, ApplicationDragSource::search()), ApplicationDropDestination::firstAvailablePage());
    EXPECT_EQ(tileCount(store->document(), appID(6)), 4u);
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace vintrel::testing
