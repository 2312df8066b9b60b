/*
 * Covers the render snapshot, the read-only picture of the document that a grid view draws, and
 * the block snapshots inside it. The tests check which pages, items and cells appear and in which
 * order, how uninstalled, hidden and already placed applications are treated, and when the
 * signature changes. The store keeps a snapshot between calls, so one test compares it after a
 * series of changes with one built anew from the same state. Packing and sorting happen in the
 * snapshot alone: the stored placements stay as they were.
 */
#include "StoreTestSupport.h"

#include "document/AllApplicationsBlockSettings.h"

namespace vintrel::testing {
namespace {

using Snapshots = StoreTest;

// Gives the names in the order of the cells, so one comparison checks both selection and sorting.
std::vector<std::string> names(const DashboardBlockSnapshot& block) {
    std::vector<std::string> result;
    for (const auto& cell : block.applications) result.push_back(cell.resolved.application.name);
    return result;
}

std::vector<GridPoint> cells(const DashboardBlockSnapshot& block) {
    std::vector<GridPoint> result;
    for (const auto& cell : block.applications) result.push_back(cell.placement.origin);
    return result;
}

// The kind is that of a manual group, so it is the source that makes the block automatic. Its own
// placements stay empty because the cells are worked out when a snapshot is made.
BlockRecord automaticBlock(int n, AllApplicationsBlockSettings settings) {
    BlockSourceDescriptor source = BlockSourceDescriptor::allApplications();
    source.configuration = settings.configuration();
    return block(n, BlockKinds::manualGroup, BlockContent{source, {}});
}

TEST_F(Snapshots, PagesListResolvedItemsInCellOrder) {
    // Two placements share an origin (only validation forbids it): the identifier decides.
    DashboardDocument d = document({reference(1, "A"), reference(2, "B"), reference(3, "Gone")},
                                   {tile(9, 1, {1, 1}), tile(5, 2, {0, 1}), tile(3, 3, {0, 0})});
    d.pages.push_back(DashboardPage{pageID(2), {tile(7, 3, {0, 0})}});
    makeStore(d, {installed("A"), installed("B")});
    // Added after the store has been made, so the clash at (1, 1) comes in through the commit and
    // not through the file.
    d.pages[0].placements.push_back(tile(4, 1, {1, 1}));
    DashboardStoreTestAccess::commit(*store, d);

    const DashboardRenderSnapshot snapshot = store->renderSnapshot();
    ASSERT_EQ(snapshot.pages.size(), 2u);
    // The document stores the placements as 9, 5, 3, 4. By rows, 5 at (0, 1) comes before the two
    // at (1, 1), and of those 4 comes before 9. Placement 3 would be first at (0, 0), but its
    // application is not installed.
    std::vector<PlacementID> order;
    for (const auto& item : snapshot.pages[0].items) order.push_back(item.id());
    EXPECT_EQ(order, (std::vector<PlacementID>{placementID(5), placementID(4), placementID(9)}))
        << "the uninstalled application is left out, nobody moves";
    EXPECT_TRUE(snapshot.pages[1].items.empty()) << "a page of unresolved tiles keeps its snapshot";
    EXPECT_EQ(snapshot.pages[1].id, pageID(2));
    EXPECT_EQ(snapshot.gridSize, d.settings.gridSize);
}

TEST_F(Snapshots, DuringInitialSetupOnlyTheSetupBlockIsShown) {
    BlockRecord settings = block(1, BlockKinds::settings);
    DashboardDocument d = document({reference(1, "A")}, {tile(1, 1, {0, 0})});
    // The setup block shares page 2 with a tile, and pages 1 and 3 hold tiles only. So the test
    // sees both pages and single items being left out.
    d.pages.push_back(DashboardPage{pageID(2), {tile(2, 1, {0, 0}), blockTile(3, 1, {2, 1}, {3, 3})}});
    d.pages.push_back(DashboardPage{pageID(3), {tile(4, 1, {1, 0})}});
    d.blocks = {settings};
    // Naming the block here is what puts the store into its initial setup.
    d.initialSetupBlockID = settings.id;
    makeStore(d, {installed("A")});

    const auto snapshot = store->renderSnapshot();
    ASSERT_EQ(snapshot.pages.size(), 1u);
    // The remaining page keeps its own identifier and is not renumbered as the first.
    EXPECT_EQ(snapshot.pages[0].id, pageID(2));
    ASSERT_EQ(snapshot.pages[0].items.size(), 1u);
    ASSERT_TRUE(snapshot.pages[0].items[0].content.isBlock());
    EXPECT_EQ(snapshot.pages[0].items[0].content.blockValue()->displayTitle(), "Launch Settings");
    EXPECT_TRUE(snapshot.pages[0].items[0].content.blockValue()->applications.empty());
}

TEST_F(Snapshots, SignatureFollowsDocumentNamesAndCatalogButNotLiveIcons) {
    makeStore(document({reference(1, "A"), reference(2, "B")}, {tile(1, 1, {0, 0})}), {installed("A"), installed("B")});
    const auto first = store->renderSnapshot();
    // Asking twice without a change gives equal signatures, so a differing one means that
    // something changed.
    EXPECT_EQ(first.signature, store->renderSnapshot().signature);
    // The resolved applications are listed by ascending identifier. The checks below rely on this
    // when they take index 0 for application 1.
    EXPECT_LT(first.signature.resolvedApplications[0].id, first.signature.resolvedApplications[1].id);

    store->refreshDynamicApplicationArtwork({installed("A")}, {appURL("A")});
    const auto live = store->renderSnapshot();
    EXPECT_EQ(live.signature, first.signature);
    // Live artwork has a revision of its own, by which a view can notice the new icon while the
    // signature stays equal.
    EXPECT_EQ(live.dynamicArtworkRevision, first.dynamicArtworkRevision + 1);

    // Passes the same list again with the artwork refresh on. The document part stays equal while
    // the whole signature differs, so the catalog counts towards it on its own.
    store->refreshInstalledApplications(store->installedApplications(), /*refreshArtwork=*/true);
    const auto retiled = store->renderSnapshot();
    EXPECT_EQ(retiled.signature.document, first.signature.document);
    EXPECT_NE(retiled.signature, first.signature);

    DashboardDocument renamed = store->document();
    renamed.applications[0].customName = "Alpha";
    DashboardStoreTestAccess::commit(*store, renamed);
    store->refreshInstalledApplications(store->installedApplications(), true);  // resolves the new name
    EXPECT_EQ(store->application(appID(1))->name, "Alpha");
    EXPECT_EQ(store->renderSnapshot().signature.resolvedApplications[0].name, "Alpha");
}

// What a grid view draws of a snapshot: its items in order, their names and their tiles.
std::vector<std::string> drawn(const DashboardRenderSnapshot& snapshot) {
    std::vector<std::string> result;
    auto application = [&](const ResolvedDashboardApplication& shown) {
        const auto& tile = shown.application.tileImage;
        // The tile is represented by the identity of its image and not by its pixels, so another
        // image shows as a difference. An application without a tile gives 0.
        result.push_back(shown.id.rawValue.uuidString() + " " + shown.application.name + " " +
                         std::to_string(reinterpret_cast<std::uintptr_t>(tile ? tile->identity() : nullptr)));
    };
    for (const auto& page : snapshot.pages)
        for (const auto& item : page.items) {
            result.push_back("item " + item.id().rawValue.uuidString());
            // The item holds either an application or a block, and the accessors are tested for
            // null to find out which. A block adds one line for each of its cells.
            if (const auto* shown = item.content.applicationValue()) application(*shown);
            if (const auto* block = item.content.blockValue())
                for (const auto& cell : block->applications) application(cell.resolved);
        }
    // Included so that a snapshot with the right tiles but an outdated revision also counts as
    // different.
    result.push_back("artwork " + std::to_string(snapshot.dynamicArtworkRevision));
    return result;
}

// An installed application with a tile of one opaque pixel. The red value tells successive
// versions of the artwork apart.
AppItem withTile(const std::string& name, std::uint8_t red) {
    AppItem item = installed(name);
    const std::uint8_t pixel[4] = {red, 0, 0, 255};
    item.tileImage = graphics::Image::fromRGBA(1, 1, pixel, 4);
    return item;
}

TEST_F(Snapshots, TheKeptSnapshotIsTheOneTheStateMakesAfterEveryKindOfChange) {
    makeStore(document({reference(1, "A"), reference(2, "B"), reference(3, "C")},
                       {tile(1, 1, {0, 0}), blockTile(2, 1, {2, 0}, {2, 2})}, {automaticBlock(1, {})}),
              {withTile("A", 1), withTile("B", 2), withTile("C", 3)});
    // Compares the snapshot handed out by the store with one built from its state at that moment.
    // Each call also leaves a kept snapshot behind, so the next change meets a store that has one
    // to patch or to drop.
    auto expectCurrent = [&](const char* step) {
        const auto kept = store->renderSnapshot();
        const auto fresh = DashboardStoreTestAccess::freshSnapshot(*store);
        EXPECT_EQ(kept.signature, fresh.signature) << step;
        EXPECT_EQ(drawn(kept), drawn(fresh)) << step;
        EXPECT_EQ(kept.gridSize, fresh.gridSize) << step;
    };
    expectCurrent("at the start");

    // A live icon redrawn while the snapshot is kept, and again while it is not.
    const auto before = store->renderSnapshot();
    store->refreshDynamicApplicationArtwork({withTile("A", 9)}, {appURL("A")});
    const auto live = store->renderSnapshot();
    EXPECT_NE(drawn(live), drawn(before)) << "the tile and the block's cell show the new artwork";
    expectCurrent("a live icon, patched in");
    store->refreshDynamicApplicationArtwork({withTile("A", 8)}, {appURL("A")});
    // Nobody asks for a snapshot after the refresh of A, so its artwork must not be lost when that
    // of B arrives.
    store->refreshDynamicApplicationArtwork({withTile("B", 7)}, {appURL("B")});
    expectCurrent("two live icons with no snapshot between");

    store->renameApplication(appID(1), "Alpha");
    expectCurrent("a renamed application");
    // C is missing from the new list, so its cell in the automatic block has to disappear although
    // the document still refers to it.
    store->refreshInstalledApplications({withTile("A", 1), withTile("B", 2)}, false);
    expectCurrent("an application gone from the catalog");
    store->receiveRenderedTiles({withTile("B", 5)});
    expectCurrent("rendered tiles");
    ASSERT_TRUE(store->undo());
    expectCurrent("an undo");

    // An observer of the document that asks at once is handed the new document's snapshot.
    std::optional<DashboardRenderSignature> heard;
    // Calls back into the store while the change is being announced. If the old snapshot were
    // dropped only after the observers had run, this one would be handed the signature of the
    // previous document.
    auto token = store->documentProperty().observe([&](const DashboardDocument&) { heard = store->renderSnapshot().signature; });
    DashboardDocument moved = store->document();
    moved.pages[0].placements[0].origin = {0, 3};
    DashboardStoreTestAccess::commit(*store, moved);
    // The callback writes to a local variable of this test, so it must not stay registered in a
    // store that outlives the test body.
    store->documentProperty().removeObserver(token);
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(heard->document, store->document());
    expectCurrent("after the observer");
}

TEST_F(Snapshots, AutomaticBlocksSortByTheirOrder) {
    // Discovery: C and D were found by refreshes (reliable), B was estimated, A and "App 10"
    // have no date.
    std::vector<ApplicationReference> refs{reference(1, "App 10"), reference(2, "App 2"), reference(3, "C"),
                                           reference(4, "D"), reference(5, "B")};
    refs[2].firstDiscoveredAt = foundation::Date(100);
    refs[3].firstDiscoveredAt = foundation::Date(200);
    refs[4].firstDiscoveredAt = foundation::Date(300);
    // B has the latest date of all, but an estimate ranks behind the reliable ones. By
    // installation the order is therefore D (200), C (100), B, and then the undated applications
    // by name.
    refs[4].firstDiscoveredAtIsEstimated = true;
    DashboardDocument d = document(refs, {blockTile(1, 1, {0, 0}, {2, 2}), blockTile(2, 2, {2, 0}, {2, 2}),
                                          blockTile(3, 3, {4, 0}, {2, 2})},
                                   {automaticBlock(1, {}),
                                    automaticBlock(2, {false, ApplicationBlockSortOrder::recentlyUsed, {}}),
                                    automaticBlock(3, {false, ApplicationBlockSortOrder::recentlyInstalled, {}})});
    // C was used last and "App 10" before it. The applications not listed here follow by name:
    // "App 2", B, D.
    d.recentApplicationIDs = {appID(3), appID(1)};
    makeStore(d, {installed("App 10"), installed("App 2"), installed("C"), installed("D"), installed("B")});

    using Names = std::vector<std::string>;
    // Digits in names are compared as numbers, so 2 comes before 10. A plain comparison of
    // characters would put "App 10" first.
    EXPECT_EQ(names(*store->blockSnapshot(blockID(1))), (Names{"App 2", "App 10", "B", "C", "D"}));
    EXPECT_EQ(names(*store->blockSnapshot(blockID(2))), (Names{"C", "App 10", "App 2", "B", "D"}));
    EXPECT_EQ(names(*store->blockSnapshot(blockID(3))), (Names{"D", "C", "B", "App 2", "App 10"}));

    // Cells are named after their applications and keep their names across orders.
    const auto alphabetical = *store->blockSnapshot(blockID(1));
    // The identifier of a cell is made from that of its application and not from its position, so
    // it does not depend on the sort order.
    EXPECT_EQ(alphabetical.applications[0].placement.id, PlacementID(appID(2).rawValue));
    // Index 4 is the fifth cell and already starts the second row, so a row of this block holds
    // four cells.
    EXPECT_EQ(alphabetical.applications[4].placement.origin, (GridPoint{0, 1}));

    // A preview of another configuration leaves the document as it is.
    const auto preview = store->blockSnapshot(
        blockID(1), AllApplicationsBlockSettings(false, ApplicationBlockSortOrder::recentlyInstalled, {}).configuration());
    EXPECT_EQ(names(*preview), (Names{"D", "C", "B", "App 2", "App 10"}));
    // Asks again without a configuration: the stored alphabetical order is back, so the preview
    // was not kept.
    EXPECT_EQ(names(*store->blockSnapshot(blockID(1))).front(), "App 2");
    // A block that does not exist gives an empty result and not an error.
    EXPECT_FALSE(store->blockSnapshot(blockID(99)));
}

TEST_F(Snapshots, AutomaticBlocksLeaveOutHiddenAndHandPlacedApplications) {
    std::vector<ApplicationReference> refs{reference(1, "A"), reference(2, "B"), reference(3, "C"), reference(4, "D")};
    // With this flag the tile of B does not count as placed by hand, so the block goes on listing
    // B although it is also on the page.
    refs[1].isAutomaticallyPlaced = true;
    BlockRecord manual = block(2, BlockKinds::manualGroup);
    // A place inside a manual block counts like one on a page, which takes C out of the automatic
    // block.
    manual.content.placements = {{placementID(10), appID(3), {0, 0}}};
    // The leading true in the configuration of block 1 makes it leave out what was placed by hand.
    // The list at its end hides D, and also application 9, which the document does not know and
    // which has no effect on the result.
    DashboardDocument d = document(
        refs, {tile(1, 1, {0, 0}), tile(2, 2, {1, 0}), blockTile(3, 1, {2, 0}, {2, 2}), blockTile(4, 2, {4, 0}, {2, 2})},
        {automaticBlock(1, {true, ApplicationBlockSortOrder::alphabetical, {appID(4), appID(9)}}), manual});
    makeStore(d, {installed("A"), installed("B"), installed("C"), installed("D")});

    EXPECT_EQ(names(*store->blockSnapshot(blockID(1))), std::vector<std::string>{"B"})
        << "A is on a page, C in a manual block, D hidden; B was placed by automatic adding";
}

TEST_F(Snapshots, ManualBlocksArePackedWithoutUninstalledApplications) {
    BlockRecord manual = block(1, BlockKinds::manualGroup);
    // The stored cells have gaps and are not in reading order. Read by rows they are A (0, 0), B
    // (3, 0), C (0, 2), which the snapshot closes up to columns 0, 1 and 2 of the first row.
    manual.content.placements = {{placementID(12), appID(3), {0, 2}},
                                 {placementID(10), appID(1), {0, 0}},
                                 {placementID(11), appID(2), {3, 0}}};
    manual.title = "All Applications";
    const DashboardDocument d =
        document({reference(1, "A"), reference(2, "B"), reference(3, "C")}, {blockTile(1, 1, {0, 0}, {2, 2})}, {manual});

    makeStore(d, {installed("A"), installed("B"), installed("C")});
    auto snapshot = *store->blockSnapshot(blockID(1));
    EXPECT_EQ(names(snapshot), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(cells(snapshot), (std::vector<GridPoint>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(snapshot.displayTitle(), "All Applications") << "a manual block keeps its title";
    EXPECT_EQ(snapshot.compactTitleFontSize, d.settings.compactBlockTitleFontSize);
    EXPECT_EQ(snapshot.blockApplicationTitleSpacing, d.settings.minimumApplicationTitleSpacing);

    // Starts again from the same document with B not installed. In the snapshot C now moves up to
    // (1, 0), while the document keeps the place of B.
    makeStore(d, {installed("A"), installed("C")});
    snapshot = *store->blockSnapshot(blockID(1));
    EXPECT_EQ(names(snapshot), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(cells(snapshot), (std::vector<GridPoint>{{0, 0}, {1, 0}}));
    EXPECT_EQ(store->document().blocks[0].content.placements, manual.content.placements) << "stored cells stay";
}

}  // namespace
}  // namespace vintrel::testing
