/*
 * Covers creating, placing, resizing and reconfiguring blocks through a live store. The fixture
 * lays out a manual block, two tiles and a settings block so that each edit meets known
 * neighbours. Tests then send requests and read back the record, its placement on the page, the
 * undo stack and the events. Several of them combine faults in one request to pin the order of the
 * checks, which callers see as the error they get. A block's kind and compact look follow its
 * size, with one cell making it a standard group.
 */
#include <string>
#include <utility>

#include "StoreEditingSupport.h"
#include "document/AllApplicationsBlockSettings.h"

namespace vintrel::testing {
namespace {

using Error = DashboardStoreError::Case;

// Members other than title and span keep their value-initialised state, so a test sets only the
// fields it is about.
BlockCreationRequest creation(std::string title, GridSpan span) {
    BlockCreationRequest request{};
    request.title = std::move(title);
    request.span = span;
    return request;
}

// 9 × 6: a 2 × 2 manual group holding applications 1, 2, 3 at (0, 1), (1, 0), (0, 0); tiles
// of applications 4 and 5 right of it; the settings block (3 × 3) further right.
class BlockEdits : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        // The cells are stored against reading order on purpose: 10 is at (0, 1) and 12 at (0, 0).
        // A result in reading order therefore can't come from merely copying the list.
        start(document(references(6),
                       {blockTile(1, 1, {0, 0}, {2, 2}), tile(4, 4, {2, 0}), tile(5, 5, {2, 1}),
                        blockTile(2, 2, {5, 0}, {3, 3})},
                       {manualGroup(1, {cell(10, 1, {0, 1}), cell(11, 2, {1, 0}), cell(12, 3, {0, 0})}),
                        block(2, BlockKinds::settings)}),
              6);
        grantConsent();
    }
    // Builds an update that asks for exactly what the block already has; tests then alter single
    // fields. The span comes from the block's placement, not its record, and the last two fields
    // stay empty to leave the source alone. The block must exist, as both lookups are dereferenced
    // unchecked.
    BlockSettingsUpdate currentSettings(int n) const {
        const BlockRecord& b = *findBlock(store->document(), blockID(n));
        return BlockSettingsUpdate{b.title, store->blockPlacement(blockID(n))->span, b.compactPresentation,
                                   b.expandedPresentation, std::nullopt, std::nullopt};
    }
};

TEST_F(BlockEdits, CreateBlockBuildsTheRecordTheRequestAsksFor) {
    // The 4 × 3 request gives way to the kind: a standard group ends up as 1 × 1 without an error.
    BlockCreationRequest standard = creation("Tools", {4, 3});
    standard.kind = BlockCreationKind::standardGroup;
    const BlockID a = store->createBlock(standard);
    EXPECT_EQ(store->blockPlacement(a)->span, (GridSpan{1, 1})) << "a standard group is one cell";
    EXPECT_EQ(findBlock(store->document(), a)->kind, BlockKinds::standardGroup);

    // Here it works the other way round: no kind is set, and the 1 × 1 span decides it. Recent
    // applications have no source kind of their own; they are the all-applications source sorted
    // by recent use.
    BlockCreationRequest recents = creation("Recent", {1, 1});
    recents.contentKind = BlockContentKind::recentApplications;
    const BlockRecord& r = *findBlock(store->document(), store->createBlock(recents));
    EXPECT_EQ(r.kind, BlockKinds::standardGroup) << "one cell makes it a standard group";
    EXPECT_EQ(r.compactPresentation, BlockPresentationDescriptor::compactStandardGroup());
    EXPECT_EQ(r.content.source.kind, BlockKinds::allApplicationsSource);
    EXPECT_EQ(AllApplicationsBlockSettings::resolve(r.content.source).sortOrder, ApplicationBlockSortOrder::recentlyUsed);
    EXPECT_EQ(events, (std::vector<std::string>{"block_created", "block_created"}));

    // Each creation is its own undo step, so the first undo removes only the second block and
    // leaves the first in place.
    EXPECT_EQ(store->undoStack().size(), 2u);
    store->undo();
    EXPECT_TRUE(findBlock(store->document(), a));
    store->undo();
    EXPECT_FALSE(findBlock(store->document(), a));

    // The grid is 9 × 6, so 10 columns and 7 rows each exceed it by one, and a width of 0 is
    // refused as well.
    for (GridSpan bad : {GridSpan{0, 2}, GridSpan{10, 1}, GridSpan{1, 7}})
        expectRefused(message(Error::invalidSpan), [&] { store->createBlock(creation("X", bad)); });
}

TEST_F(BlockEdits, CreateBlockOnFullPagesAddsAPageNextToThePreferredOne) {
    DashboardDocument d = document(references(1), {});
    // On a 1 × 1 grid a single tile fills a page, so both pages are full before the first
    // creation.
    d.settings.gridSize = {1, 1};
    d.pages = {DashboardPage{pageID(1), {tile(1, 1, {0, 0})}}, DashboardPage{pageID(2), {}}};
    d.pages[1].placements.push_back(blockTile(2, 1, {0, 0}, {1, 1}));
    d.blocks = {block(1, BlockKinds::standardGroup)};
    // The fixture has already started a store with its own document; that one is dropped before
    // another starts.
    store.reset();
    start(d, 1);
    BlockCreationRequest atTopLeft = creation("A", {1, 1});
    atTopLeft.preferredPageID = pageID(1);
    atTopLeft.preferredOrigin = GridPoint{0, 0};
    const BlockID a = store->createBlock(atTopLeft);
    // The preferred cell is taken, so block A ends up at page index 1, directly behind the
    // preferred page, and not behind all the others.
    EXPECT_EQ(store->document().pages[1].placements[0].item, DashboardItemReference::block(a));
    BlockCreationRequest onFirstPage = creation("B", {1, 1});
    onFirstPage.preferredPageID = pageID(1);
    const BlockID b = store->createBlock(onFirstPage);
    // Without a preferred origin, block B ends up on the last page, even though it names the same
    // preferred page.
    EXPECT_EQ(store->document().pages.back().placements[0].item, DashboardItemReference::block(b));
}

// The refused calls aim at (0, 3), where a 2 × 2 block would fit below the existing one, so the
// position itself isn't the cause. A settings block has to be 3 × 3, page 99 doesn't exist, and
// block identifier 1 is already in use, which only validation catches.
TEST_F(BlockEdits, PlaceNewBlockChecksTheSpanAndTheDestination) {
    BlockRecord settings = block(7, BlockKinds::settings);
    expectRefused(message(Error::invalidSpan), [&] { store->placeNewBlock(settings, placementID(70), {2, 2}, pageID(1), {0, 3}, {}); });
    expectRefused(message(Error::occupiedDestination),
                  [&] { store->placeNewBlock(manualGroup(7, {}), placementID(70), {2, 2}, pageID(99), {0, 3}, {}); });
    expectRefused("validation",
                  [&] { store->placeNewBlock(manualGroup(1, {}), placementID(70), {2, 2}, pageID(1), {0, 3}, {}); });

    // Page 9 isn't in the document either, but the last argument names it as a page opened during
    // the drag. That is what separates it from page 99 above, and the store adds it on placement.
    store->placeNewBlock(manualGroup(7, {}), placementID(70), {2, 2}, pageID(9), {1, 1}, {pageID(9)});
    const auto placed = findPlacement(store->document(), placementID(70));
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->first, 1u) << "the page the drag opened comes after the existing ones";
    EXPECT_EQ(events, std::vector<std::string>{"block_created"});
}

TEST_F(BlockEdits, ResizeChecksInOrderAndAdaptsTheKind) {
    // The rows pin the order of the checks. Block 99 with an empty span reports the span, so the
    // span is checked before the block is looked up; with a valid span the same block is reported
    // as not found. At (7, 0) a width of 3 would need columns 7 to 9, but the last column is 8.
    const struct {
        const char* name;
        int block;
        GridSpan span;
        std::optional<GridPoint> origin;
        Error error;
    } refusals[] = {
        {"empty span, unknown block", 99, {0, 2}, std::nullopt, Error::invalidSpan},
        {"wider than the grid", 1, {10, 1}, std::nullopt, Error::invalidSpan},
        {"unknown block", 99, {1, 1}, std::nullopt, Error::blockNotFound},
        {"settings block not 3 × 3", 2, {3, 4}, std::nullopt, Error::invalidSpan},
        {"does not fit at the origin", 1, {3, 3}, GridPoint{7, 0}, Error::occupiedDestination},
    };
    // Resizing needs editing mode, while the validation alone works without it. Both must then
    // agree on each refusal below.
    expectRefused(message(Error::editingRequired), [&] { store->resizeBlock(blockID(1), {1, 1}); });
    EXPECT_NO_THROW(store->validateBlockResize(blockID(1), {1, 1}));
    store->setEditing(true);
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        expectRefused(message(r.error), [&] { store->resizeBlock(blockID(r.block), r.span, r.origin); });
        expectRefused(message(r.error), [&] { store->validateBlockResize(blockID(r.block), r.span, r.origin); });
    }

    // The block already is 2 × 2, so the call succeeds without leaving an undo step that would
    // restore the same state.
    store->resizeBlock(blockID(1), {2, 2});
    EXPECT_TRUE(store->undoStack().empty()) << "nothing changed";

    store->resizeBlock(blockID(1), {1, 1});
    EXPECT_EQ(findBlock(store->document(), blockID(1))->kind, BlockKinds::standardGroup);
    EXPECT_EQ(findBlock(store->document(), blockID(1))->compactPresentation,
              BlockPresentationDescriptor::compactStandardGroup());
    // Growing from one cell turns the standard group back into a manual group with the grid look.
    // The new span covers columns 0 to 2 of row 0.
    store->resizeBlock(blockID(1), {3, 1});
    EXPECT_EQ(findBlock(store->document(), blockID(1))->kind, BlockKinds::manualGroup);
    EXPECT_EQ(findBlock(store->document(), blockID(1))->compactPresentation, BlockPresentationDescriptor::compactGrid());
    // Growing over the tile at (2, 0) moved it aside.
    EXPECT_NE(findPlacement(store->document(), placementID(4))->second.origin, (GridPoint{2, 0}));
    // The span stays the same and only the origin changes, which still counts as a resize. At (6,
    // 3) the 3 × 3 block exactly fills the bottom right corner.
    store->resizeBlock(blockID(2), {3, 3}, GridPoint{6, 3});
    EXPECT_EQ(store->blockPlacement(blockID(2))->origin, (GridPoint{6, 3}));
    EXPECT_NO_THROW(store->document().validate());
}

TEST_F(BlockEdits, BlockSettingsSwitchingToAnAutomaticSourceReturnTheApplicationsToTheGrid) {
    BlockSettingsUpdate update = currentSettings(1);
    update.title = "  Work \n";
    update.sourceKind = BlockContentKind::allApplications;
    // Unlike a resize, this goes through without editing mode being switched on.
    store->updateBlockSettings(blockID(1), update);

    const BlockRecord& b = *findBlock(store->document(), blockID(1));
    EXPECT_EQ(b.title, "Work");
    EXPECT_EQ(b.content.source, BlockSourceDescriptor::allApplications());
    EXPECT_TRUE(b.content.placements.empty());
    // Reading order (0, 0), (1, 0), (0, 1); each in the first free cell of the block's page.
    EXPECT_EQ(findPlacement(store->document(), placementID(12))->second.origin, (GridPoint{3, 0}));
    EXPECT_EQ(findPlacement(store->document(), placementID(11))->second.origin, (GridPoint{4, 0}));
    EXPECT_EQ(findPlacement(store->document(), placementID(10))->second.origin, (GridPoint{8, 0}));
    // The new title, the new source and the three returned applications form a single undo step.
    EXPECT_EQ(store->undoStack().size(), 1u);
}

TEST_F(BlockEdits, BlockSettingsRefusalsAndNoOps) {
    store->updateBlockSettings(blockID(1), currentSettings(1));
    EXPECT_TRUE(store->undoStack().empty());

    // Three faults at once: a title of white space only, an empty span and an unknown block. The
    // title is reported, so it is checked first.
    BlockSettingsUpdate blank = currentSettings(1);
    blank.title = " \n\t";
    blank.span = {0, 0};
    expectRefused(message(Error::invalidBlockTitle), [&] { store->updateBlockSettings(blockID(99), blank); });
    BlockSettingsUpdate tooWide = currentSettings(1);
    tooWide.span = {10, 1};
    expectRefused(message(Error::invalidSpan), [&] { store->updateBlockSettings(blockID(1), tooWide); });
    // The settings block refuses even an update that would change nothing.
    expectRefused(message(Error::settingsBlockIsReadOnly), [&] { store->updateBlockSettings(blockID(2), currentSettings(2)); });

    // One cell keeps the standard-group look whatever the sheet asks for.
    BlockSettingsUpdate small = currentSettings(1);
    small.span = {1, 1};
    small.compactPresentation = BlockPresentationDescriptor::compactGrid();
    store->updateBlockSettings(blockID(1), small);
    EXPECT_EQ(findBlock(store->document(), blockID(1))->compactPresentation,
              BlockPresentationDescriptor::compactStandardGroup());
}

}  // namespace
}  // namespace vintrel::testing
