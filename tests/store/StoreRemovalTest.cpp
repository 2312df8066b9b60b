/*
 * Checks the ways to take things off the dashboard and what becomes of the applications involved.
 * Deleting a block puts its applications back on the grid, while the badge and the hide calls take
 * something away and put nothing back; the references stay in both cases. The tests start from the
 * two-page document of SetUp and compare the store's document after each call. The onboarding test
 * replaces that store with one whose settings block is marked as the initial setup block.
 */
#include "StoreEditingSupport.h"
#include "document/AllApplicationsBlockSettings.h"

namespace vintrel::testing {
namespace {

using Error = DashboardStoreError::Case;

// The kind is the same as for a manual group; the all-applications source in the content makes the
// block fill itself, so it has no cells of its own.
BlockRecord allApplicationsBlock(int n, std::vector<ApplicationID> hidden = {}) {
    return block(n, BlockKinds::manualGroup,
                 BlockContent{BlockSourceDescriptor{std::string(BlockKinds::allApplicationsSource),
                                                    AllApplicationsBlockSettings(false, ApplicationBlockSortOrder::alphabetical,
                                                                                 std::move(hidden))
                                                        .configuration()},
                              {}});
}

// A 4 × 2 grid: manual block 1 (applications 1 … 4) at (0, 0); tiles of 5 and 6; the
// all-applications block 2 at (3, 0). Page 2 holds only a tile of application 7.
class Removal : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        DashboardDocument d = document(references(7),
                                       {blockTile(1, 1, {0, 0}, {1, 1}), tile(5, 5, {1, 0}), tile(6, 6, {2, 0}),
                                        blockTile(2, 2, {3, 0}, {1, 1})},
                                       {manualGroup(1, {cell(10, 1, {0, 0}), cell(11, 2, {1, 0}), cell(12, 3, {2, 0}),
                                                        cell(13, 4, {3, 0})}),
                                        allApplicationsBlock(2)});
        d.settings.gridSize = {4, 2};
        d.recentApplicationIDs = {appID(5), appID(1)};
        d.pages.push_back(DashboardPage{pageID(2), {tile(7, 7, {0, 0})}});
        start(d, 7);
    }
};

TEST_F(Removal, DeletingABlockReturnsItsApplicationsToTheGridAndUndoBringsItBack) {
    // Copied by value, so that the comparison after the undo covers the whole document, including
    // tiles, pages and the block.
    const DashboardDocument before = store->document();
    store->removeBlock(blockID(1));
    const auto& d = store->document();
    EXPECT_FALSE(findBlock(d, blockID(1)));
    // The block's page has room for three (its own cell and the row below): the fourth goes
    // on to page 2.
    EXPECT_EQ(findPlacement(d, placementID(10))->second.origin, (GridPoint{0, 0}));
    EXPECT_EQ(findPlacement(d, placementID(11))->second.origin, (GridPoint{0, 1}));
    EXPECT_EQ(findPlacement(d, placementID(12))->second.origin, (GridPoint{1, 1}));
    // Removing the block frees (0, 0), and row 1 has four free cells, so five are available for
    // the four applications. The last one therefore also stays on the first page, index 0. The
    // cells keep their placement IDs when they become tiles.
    EXPECT_EQ(findPlacement(d, placementID(13))->first, 0u);
    EXPECT_NO_THROW(d.validate());
    store->undo();
    EXPECT_EQ(store->document(), before);

    expectRefused(message(Error::blockNotFound), [&] { store->removeBlock(blockID(99)); });
}

// The four targets name things that exist, so outside edit mode the refusal can come from the mode
// alone. Once editing is on, the same kinds of target are removed one after another, and the later
// checks build on what is already gone.
TEST_F(Removal, TheBadgeNeedsEditModeAndRemovesWhatItNames) {
    const DashboardRemovalTarget targets[] = {
        DashboardRemovalTarget::applicationPlacement(placementID(5)), DashboardRemovalTarget::block(blockID(1)),
        DashboardRemovalTarget::recentApplication(appID(5)),
        DashboardRemovalTarget::automaticBlockApplication(blockID(2), appID(6))};
    for (const auto& target : targets)
        expectRefused(message(Error::editingRequired), [&] { store->removeFromDashboard(target); });

    store->setEditing(true);
    store->removeFromDashboard(DashboardRemovalTarget::block(blockID(1)));
    EXPECT_FALSE(findBlock(store->document(), blockID(1)));
    EXPECT_EQ(tileCount(store->document(), appID(1)), 0u) << "the badge puts nothing back on the grid";
    EXPECT_EQ(store->document().applications.size(), 7u);

    store->removeFromDashboard(DashboardRemovalTarget::recentApplication(appID(5)));
    EXPECT_EQ(store->document().recentApplicationIDs, std::vector<ApplicationID>{appID(1)});

    store->removeFromDashboard(DashboardRemovalTarget::automaticBlockApplication(blockID(2), appID(6)));
    EXPECT_EQ(AllApplicationsBlockSettings::resolve(findBlock(store->document(), blockID(2))->content.source)
                  .hiddenApplicationIDs,
              std::vector<ApplicationID>{appID(6)});

    // Application 7 is not in the recent list, and application 6 was hidden in block 2 just above,
    // so neither can be removed again. Placement 2 exists but is the tile of a block, and a target
    // for an application's placement does not match it.
    const struct {
        DashboardRemovalTarget target;
        Error error;
    } refusals[] = {
        {DashboardRemovalTarget::recentApplication(appID(7)), Error::applicationNotFound},
        {DashboardRemovalTarget::automaticBlockApplication(blockID(2), appID(6)), Error::applicationNotFound},
        {DashboardRemovalTarget::block(blockID(99)), Error::blockNotFound},
        {DashboardRemovalTarget::applicationPlacement(placementID(2)), Error::placementNotFound},
        {DashboardRemovalTarget::applicationPlacement(placementID(99)), Error::placementNotFound},
    };
    for (const auto& r : refusals) expectRefused(message(r.error), [&] { store->removeFromDashboard(r.target); });
}

// Without placement 11 the cells 10, 12 and 13 close the gap, so the last moves from column 3 to
// column 2. Tile 7 was alone on page 2, which goes with it. Placement 1 is a block's tile and is
// refused.
TEST_F(Removal, HidingPacksTheBlockDropsEmptyPagesAndKeepsReferences) {
    store->hideApplicationPlacement(placementID(11));
    EXPECT_EQ(cellOrigins(*findBlock(store->document(), blockID(1))),
              (std::vector<GridPoint>{{0, 0}, {1, 0}, {2, 0}}));
    store->hideApplicationPlacement(placementID(7));
    EXPECT_EQ(store->document().pages.size(), 1u);
    EXPECT_EQ(store->document().applications.size(), 7u);
    expectRefused(message(Error::placementNotFound), [&] { store->hideApplicationPlacement(placementID(1)); });
}

// Application 6 is hidden before 2, yet the list reads 2, 6. Hiding 6 again is refused instead of
// adding it twice. Block 1 exists but has cells of its own, so for this call it counts as not
// found.
TEST_F(Removal, HidingInAnAllApplicationsBlockKeepsTheListSorted) {
    store->hideApplicationInAutomaticBlock(appID(6), blockID(2));
    store->hideApplicationInAutomaticBlock(appID(2), blockID(2));
    EXPECT_EQ(AllApplicationsBlockSettings::resolve(findBlock(store->document(), blockID(2))->content.source)
                  .hiddenApplicationIDs,
              (std::vector<ApplicationID>{appID(2), appID(6)}));
    expectRefused(message(Error::applicationNotFound), [&] { store->hideApplicationInAutomaticBlock(appID(6), blockID(2)); });
    expectRefused(message(Error::blockNotFound), [&] { store->hideApplicationInAutomaticBlock(appID(1), blockID(1)); });
}

// Deleting this block clears the setup ID and the initial layout in both cases. With the empty
// layout everything else goes too, down to a single blank page. With the standard layout block 2
// and both pages stay, since each page still has a tile.
TEST_F(Removal, DeletingTheInitialSetupBlockEndsTheOnboarding) {
    for (auto layout : {DashboardInitialLayout::empty, DashboardInitialLayout::standard}) {
        DashboardDocument d = document(references(2), {blockTile(1, 1, {0, 0}, {3, 3}), tile(2, 2, {4, 0})},
                                       {block(1, BlockKinds::settings)});
        d.pages.push_back(DashboardPage{pageID(2), {blockTile(3, 2, {0, 0}, {1, 1})}});
        d.blocks.push_back(manualGroup(2, {cell(10, 1, {0, 0})}));
        d.initialSetupBlockID = blockID(1);
        d.initialLayout = layout;
        // Lets go of the store from SetUp, or from the previous pass, before start sets up the
        // next one.
        store.reset();
        start(d, 2);
        store->removeBlock(blockID(1));
        const auto& after = store->document();
        EXPECT_FALSE(after.initialSetupBlockID);
        EXPECT_FALSE(after.initialLayout);
        if (layout == DashboardInitialLayout::empty) {
            EXPECT_TRUE(after.blocks.empty());
            ASSERT_EQ(after.pages.size(), 1u);
            EXPECT_TRUE(after.pages[0].placements.empty());
        } else {
            EXPECT_EQ(after.blocks.size(), 1u);
            EXPECT_EQ(after.pages.size(), 2u);
        }
    }
}

}  // namespace
}  // namespace vintrel::testing
