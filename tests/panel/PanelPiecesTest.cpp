// The panel's pure pieces: the backdrop's order, the picker's requests and points, the texts
// of the block and import confirmations.
#include <gtest/gtest.h>

#include "document/BlockKinds.h"
#include "panel/DashboardModalStack.h"
#include "panel/PanelDialogTexts.h"
#include "panel/PanelBlockCreation.h"
#include "panel/PanelBlockDeletion.h"
#include "support/DocumentBuilders.h"
#include "support/InterfaceLanguage.h"

namespace vintrel {
namespace {

using Target = DashboardBackdropTapTarget;

// Each row switches off one more flag from the front, so the expected target moves one dialog
// further down the order. The sixth and seventh flags belong together: the block sheet counts as
// presented when both are set, and the rows with the seventh off show what a tap finds then. The
// flags are positional and all bools, so reordering the members of DashboardPresentedModals would
// still compile and change the meaning of the rows.
TEST(PanelModalStack, TheBackdropClosesTheFirstPresentedDialogInItsOrder) {
    struct Case {
        DashboardPresentedModals modals;
        Target expected;
    };
    const auto all = DashboardPresentedModals{true, true, true, true, true, true, true, true};
    const Case cases[] = {
        {{}, Target::none},
        {all, Target::importResult},
        {{false, true, true, true, true, true, true, true}, Target::settingsConfirmation},
        {{false, false, true, true, true, true, true, true}, Target::blockDeletion},
        // The uninstall sheet on top swallows the tap even with dialogs below it.
        {{false, false, false, true, true, true, true, true}, Target::applicationDeletion},
        {{false, false, false, false, true, true, true, true}, Target::rename},
        {{false, false, false, false, false, true, true, true}, Target::blockSettings},
        // A sheet flag without its block falls through to the settings overlay.
        {{false, false, false, false, false, true, false, true}, Target::dashboardSettings},
        {{false, false, false, false, false, true, false, false}, Target::none},
        {{false, false, false, false, false, false, false, true}, Target::dashboardSettings},
    };
    // The rows have no names, so a failure is told by its index counted from 0: case 4 is the
    // uninstall sheet and case 7 the sheet flag without its block.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(backdropTapTarget(cases[i].modals), cases[i].expected) << "case " << i;
}

// A 9 × 6 snapshot of empty pages. The page at index i has pageID(i + 1), so the visible index 1
// stands for pageID(2) in the expectations below.
DashboardRenderSnapshot pages(int count) {
    DashboardRenderSnapshot snapshot;
    snapshot.gridSize = {9, 6};
    for (int i = 0; i < count; ++i) snapshot.pages.push_back({testing::pageID(i + 1), {}});
    return snapshot;
}

// Without a dropped origin the block is centred by halving the free cells and rounding down. For 2
// × 2 that is (9 - 2) / 2 = 3 and (6 - 2) / 2 = 2; for 8 × 6 the single free column halves to 0,
// and 1 × 1 leaves 8 and 5 free cells, which gives (4, 2).
TEST(PanelBlockCreation, AClickAsksForTheBlockCentredOnTheVisiblePage) {
    struct Case {
        GridSpan span;
        GridPoint origin;
    };
    // A 2 × 2 block on the 9 × 6 grid sits at (3, 2); as wide as the grid, or one narrower, at 0.
    const Case cases[] = {{{2, 2}, {3, 2}}, {{9, 1}, {0, 2}}, {{8, 6}, {0, 0}}, {{1, 1}, {4, 2}}};
    for (const auto& c : cases) {
        // The empty optional stands for a click, which brings no origin of its own, and 1 is the
        // zero-based index of the visible page among three.
        const auto request = PanelBlockCreation::request({BlockCreationKind::custom, c.span},
                                                         BlockCreationContentChoice::manual, std::nullopt, pages(3), 1, {9, 6});
        EXPECT_EQ(request.preferredOrigin, c.origin) << c.span.columns << "x" << c.span.rows;
        EXPECT_EQ(request.preferredPageID, testing::pageID(2));
        EXPECT_EQ(request.span, c.span);
    }
}

// An automatic source does not change the content kind: the block stays manual and its source
// alone says where the applications come from. The titles are compared as English text, so the
// language object comes before the first request.
TEST(PanelBlockCreation, TheRequestKeepsAManualKindWithTheChosenSourceAndNamesTheTemplate) {
    test_support::InterfaceLanguage english;
    // The given origin (1, 1) must win over the centred (3, 2). Index 5 with a single page also
    // checks that a stale page index yields no preferred page instead of reading past the end of
    // the list.
    const auto recent = PanelBlockCreation::request({BlockCreationKind::custom, {2, 2}},
                                                    BlockCreationContentChoice::recentlyUsed, GridPoint{1, 1}, pages(1), 5, {9, 6});
    EXPECT_EQ(recent.contentKind, BlockContentKind::manual);
    EXPECT_EQ(recent.source, source(BlockCreationContentChoice::recentlyUsed));
    EXPECT_EQ(recent.source->kind, BlockKinds::allApplicationsSource);
    EXPECT_EQ(recent.preferredOrigin, (GridPoint{1, 1}));
    EXPECT_FALSE(recent.preferredPageID) << "the visible page is past the last page";
    EXPECT_EQ(recent.title, "New Block");
    EXPECT_FALSE(recent.compactPresentation);

    // Index -1 is the other end of the range: it must give no preferred page, just as an index
    // past the last one does.
    const auto group = PanelBlockCreation::request({BlockCreationKind::standardGroup, {1, 1}},
                                                   BlockCreationContentChoice::manual, std::nullopt, pages(1), -1, {9, 6});
    EXPECT_EQ(group.title, "New Group");
    EXPECT_EQ(group.kind, BlockCreationKind::standardGroup);
    EXPECT_FALSE(group.preferredPageID);
}

// A preview is built like a real block, with kind, source and both presentations, but without
// placements. An automatic source therefore shows up in the content's source while the cells stay
// empty.
TEST(PanelBlockCreation, EveryDraggedPreviewIsANewBlockOfItsTemplatesKind) {
    const auto custom = PanelBlockCreation::previewBlock({BlockCreationKind::custom, {2, 2}},
                                                         BlockCreationContentChoice::recentlyInstalled);
    const auto again = PanelBlockCreation::previewBlock({BlockCreationKind::custom, {2, 2}},
                                                        BlockCreationContentChoice::recentlyInstalled);
    // Both calls had equal arguments, so the ids can differ only because each call makes a new
    // one.
    EXPECT_NE(custom.id, again.id);
    EXPECT_EQ(custom.kind, BlockKinds::manualGroup);
    EXPECT_EQ(custom.content.source, source(BlockCreationContentChoice::recentlyInstalled));
    EXPECT_TRUE(custom.content.placements.empty());
    EXPECT_EQ(custom.compactPresentation, BlockPresentationDescriptor::compactGrid());
    EXPECT_EQ(custom.expandedPresentation, BlockPresentationDescriptor::expandedGrid());

    const auto group = PanelBlockCreation::previewBlock({BlockCreationKind::standardGroup, {1, 1}},
                                                        BlockCreationContentChoice::manual);
    EXPECT_EQ(group.kind, BlockKinds::standardGroup);
    EXPECT_EQ(group.compactPresentation, BlockPresentationDescriptor::compactStandardGroup());
}

// The x is taken from the viewport's left edge and the y from its bottom edge: (150, 100) becomes
// 150 - 100 = 50 and 680 - 100 = 580. The bottom left corner lands on (0, 0), which would fail if
// the flip used the height without the viewport's own offset.
TEST(PanelBlockCreation, CanvasPointsBecomeBottomUpPointsOfTheViewport) {
    const graphics::Rect viewport{{100, 80}, {1000, 600}};  // top-down: from y 80 down to 680
    const graphics::Point inside = PanelBlockCreation::pagerPoint({150, 100}, viewport);
    EXPECT_DOUBLE_EQ(inside.x, 50);
    EXPECT_DOUBLE_EQ(inside.y, 580);
    const graphics::Point bottomLeft = PanelBlockCreation::pagerPoint({100, 680}, viewport);
    EXPECT_DOUBLE_EQ(bottomLeft.x, 0);
    EXPECT_DOUBLE_EQ(bottomLeft.y, 0);
}

// Fills the first row, one cell for each placement, and leaves the snapshot's list of applications
// empty. A count taken from that list would come out as 0, so the test below can tell which of the
// two was counted.
DashboardBlockSnapshot manualBlock(int placements) {
    DashboardBlockSnapshot snapshot;
    snapshot.record = testing::block(1, BlockKinds::manualGroup);
    snapshot.record.title = "Tools";
    for (int i = 0; i < placements; ++i)
        snapshot.record.content.placements.push_back({testing::placementID(i), testing::appID(i), {i, 0}});
    return snapshot;
}

TEST(PanelBlockDeletion, AManualBlockCountsItsCellsAndAnAutomaticOneItsListedApplications) {
    test_support::InterfaceLanguage english;
    const auto tools = manualBlock(3);
    EXPECT_EQ(PanelBlockDeletion::applicationCount(tools), 3u);
    EXPECT_EQ(PanelBlockDeletion::confirmationTitle(tools), "Delete block “Tools”?");
    EXPECT_EQ(PanelBlockDeletion::confirmationMessage(tools),
              "The 3 applications will remain in the dashboard and fill free cells on pages. New pages will be added if "
              "needed.");
    EXPECT_EQ(PanelBlockDeletion::applicationCount(manualBlock(0)), 0u);

    // The kind is the same as that of the manual block above; the content source is what makes
    // this one automatic. It has no cells, so its count follows the listed applications, from 0 up
    // to 2 after the resize.
    DashboardBlockSnapshot recents;
    recents.record = testing::block(2, BlockKinds::manualGroup);
    recents.record.content.source = source(BlockCreationContentChoice::recentlyUsed);
    recents.record.title = "Recents";
    EXPECT_EQ(PanelBlockDeletion::applicationCount(recents), 0u);
    // Default entries are enough, as the count and the message depend on how many are listed and
    // not on what they hold.
    recents.applications.resize(2);
    EXPECT_EQ(PanelBlockDeletion::applicationCount(recents), 2u);
    EXPECT_EQ(PanelBlockDeletion::confirmationMessage(recents),
              "Usage history and copies of applications elsewhere will be preserved.");
}

// One page takes the singular and two blocks the plural, while 12345 must appear without a
// thousands separator. Default records will do, because the message reads the sizes of the three
// lists.
TEST(DashboardSettingsConfirmation, TheImportMessageCountsWithBareNumbersInTheirForms) {
    test_support::InterfaceLanguage english;
    DashboardDocument document;
    document.pages.resize(1);
    document.blocks.resize(2);
    document.applications.resize(12345);
    EXPECT_EQ(settingsConfirmationMessage(DashboardSettingsConfirmation::importDocument(document)),
              "This file contains 1 page, 2 blocks, and 12345 applications. Layout, appearance, and history will be "
              "replaced.");
}

}  // namespace
}  // namespace vintrel
