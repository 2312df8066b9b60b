/*
 * Checks how a saved document is brought into line with the applications found on the machine.
 * Three of the tests hand a document and a list of applications to the static reconcile function
 * and read the new document and the resolved applications from its result. Matching decides the
 * rest: an application that no reference matches counts as new, gets a reference and may get a
 * tile. The last test follows the discovery dates through a real store, from its first launch to a
 * later refresh.
 */
#include "StoreTestSupport.h"

#include "document/AllApplicationsBlockSettings.h"

namespace vintrel::testing {
namespace {

using Reconciliation = StoreTest;

// Reconciling needs no store: it takes the document by const reference and returns a changed copy,
// so a test can use the same input twice.
DashboardStore::ReconciliationResult reconcile(const DashboardDocument& d, const std::vector<AppItem>& apps,
                                               std::optional<foundation::Date> date,
                                               const DashboardStore::Environment& environment) {
    return DashboardStore::reconcile(d, apps, date, environment);
}

TEST_F(Reconciliation, MatchesByLocationThenByBundleIdentifier) {
    ApplicationReference moved = reference(1, "Mail", "com.example.mail");
    moved.customName = "Post";
    // References 2, 3 and 4 are alike, but two copies are installed. An installed application
    // satisfies one reference at most, so one of the three must stay unmatched.
    DashboardDocument d = document({moved, reference(2, "Copy", "com.example.twin"), reference(3, "Copy", "com.example.twin"),
                                    reference(4, "Copy", "com.example.twin")},
                                   {});
    const std::vector<AppItem> apps{installed("Mail", "com.example.mail", "/home/u/Applications"),
                                    installed("Copy", "com.example.twin", "/Applications"),
                                    installed("Copy", "com.example.twin", "/Volumes/x")};
    const auto result = reconcile(d, apps, foundation::Date(5), environment());

    const ApplicationReference& mail = result.document.applications[0];
    EXPECT_EQ(mail.lastKnownURL, appURL("Mail", "/home/u/Applications")) << "the reference follows the application";
    EXPECT_EQ(mail.lastKnownName, "Mail");
    EXPECT_EQ(mail.customName, "Post");
    EXPECT_EQ(result.resolvedApplications.at(appID(1)).name, "Post");

    // Reference 2 matches the copy at its URL; reference 3 the other copy by identifier; 4 none.
    EXPECT_EQ(result.resolvedApplications.at(appID(2)).url, appURL("Copy"));
    EXPECT_EQ(result.resolvedApplications.at(appID(3)).url, appURL("Copy", "/Volumes/x"));
    // A reference without an installed application stays in the document and merely has no
    // resolved entry.
    EXPECT_FALSE(result.resolvedApplications.count(appID(4)));
    EXPECT_EQ(result.document.applications.size(), 4u) << "nothing new, nothing removed";
}

TEST_F(Reconciliation, DatesDiscoveriesAndPlacesNewApplicationsWhenAsked) {
    bundleDates[appURL("Old").path()] = foundation::Date(50);
    DashboardDocument d = document({reference(1, "Old")}, {tile(1, 1, {0, 0}), tile(2, 1, {1, 0})});
    // Takes tile 2 off again, which leaves (1, 0) as the one free cell of the 2 × 1 grid.
    d.pages[0].placements.pop_back();
    d.settings.gridSize = {2, 1};
    d.settings.automaticallyAddsNewApplications = true;

    // "Old" has a reference without a date, so it gets the date of its bundle, 50, marked as an
    // estimate. The two others are discovered in this run and get the date passed in, 99. One
    // fills the free cell, the other needs a second page.
    const auto result = reconcile(d, {installed("Old"), installed("New"), installed("Newer")}, foundation::Date(99),
                                  environment());
    const auto& refs = result.document.applications;
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[0].firstDiscoveredAt, foundation::Date(50));
    EXPECT_EQ(refs[0].firstDiscoveredAtIsEstimated, true);
    EXPECT_EQ(refs[1].firstDiscoveredAt, foundation::Date(99));
    EXPECT_FALSE(refs[1].firstDiscoveredAtIsEstimated);
    EXPECT_EQ(refs[1].isAutomaticallyPlaced, true);

    // The first free cell of the first page, then a new page when every page is full.
    ASSERT_EQ(result.document.pages.size(), 2u);
    EXPECT_EQ(result.document.pages[0].placements.back().origin, (GridPoint{1, 0}));
    EXPECT_EQ(result.document.pages[0].placements.back().item.applicationID(), refs[1].id);
    EXPECT_EQ(result.document.pages[1].placements.at(0).origin, (GridPoint{0, 0}));

    // Without automatic adding and without a discovery date: recorded, not placed, undated.
    d.settings.automaticallyAddsNewApplications = false;
    const auto quiet = reconcile(d, {installed("Old"), installed("New")}, std::nullopt, environment());
    EXPECT_EQ(quiet.document.pages.size(), 1u);
    EXPECT_FALSE(quiet.document.applications[1].firstDiscoveredAt);
    // The mark is optional, so this checks that none was set, not just that it is not true.
    EXPECT_FALSE(quiet.document.applications[1].isAutomaticallyPlaced);
    EXPECT_TRUE(quiet.resolvedApplications.count(quiet.document.applications[1].id));
}

// The tile's span decides the form of a group: at 1 × 1, block 1 becomes a standard group, while
// block 2 still has the compact standard form at 2 × 2 and changes to the grid. The list group and
// the settings block already fit and stay equal to their input. The old source for recent
// applications becomes the all-applications source sorted by recent use.
TEST_F(Reconciliation, MigratesOlderBlocksAndFitsKindsToSpans) {
    BlockRecord smallManual = block(1, BlockKinds::manualGroup);
    BlockRecord grownStandard = block(2, BlockKinds::manualGroup);
    grownStandard.compactPresentation = BlockPresentationDescriptor::compactStandardGroup();
    BlockRecord listGroup = block(3, BlockKinds::manualGroup);
    listGroup.compactPresentation.kind = std::string(BlockKinds::compactList);
    BlockRecord settings = block(4, BlockKinds::settings);
    BlockRecord legacy = block(5, BlockKinds::manualGroup, BlockContent{BlockSourceDescriptor::recentApplications(), {}});
    ApplicationReference hidden = reference(1, "A");
    hidden.isHidden = true;
    DashboardDocument d = document({hidden},
                                   {blockTile(1, 1, {0, 0}, {1, 1}), blockTile(2, 2, {1, 0}, {2, 2}),
                                    blockTile(3, 3, {3, 0}, {2, 2}), blockTile(4, 4, {5, 0}, {3, 3}),
                                    blockTile(5, 5, {0, 3}, {2, 2})},
                                   {smallManual, grownStandard, listGroup, settings, legacy});

    // No application is installed here: migration works on the document alone and does not depend
    // on a match.
    const auto result = reconcile(d, {}, std::nullopt, environment());
    const auto& blocks = result.document.blocks;
    EXPECT_EQ(blocks[0].kind, BlockKinds::standardGroup);
    EXPECT_EQ(blocks[0].compactPresentation, BlockPresentationDescriptor::compactStandardGroup());
    EXPECT_EQ(blocks[0].expandedPresentation, smallManual.expandedPresentation);
    EXPECT_EQ(blocks[1].compactPresentation, BlockPresentationDescriptor::compactGrid());
    EXPECT_EQ(blocks[2], listGroup);
    EXPECT_EQ(blocks[3], settings);
    EXPECT_EQ(blocks[4].content.source.kind, BlockKinds::allApplicationsSource);
    EXPECT_EQ(AllApplicationsBlockSettings::resolve(blocks[4].content.source).sortOrder,
              ApplicationBlockSortOrder::recentlyUsed);
    EXPECT_FALSE(result.document.applications[0].isHidden);
}

// Of several empty pages the first stays, with its ID. A document without pages gets a new one, so
// later code can count on a page being there.
TEST_F(Reconciliation, RemovingEmptyPagesAlwaysLeavesOnePage) {
    DashboardDocument d = document({}, {});
    d.pages.push_back(DashboardPage{pageID(2), {}});
    DashboardStore::removeEmptyPages(d);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.pages[0].id, pageID(1));

    d.pages.clear();
    DashboardStore::removeEmptyPages(d);
    EXPECT_EQ(d.pages.size(), 1u);
}

// What is already installed at first launch has an unknown discovery date, so the bundle date, 10,
// stands in as an estimate. B appears in a later refresh, so the clock's time is taken as exact.
TEST_F(Reconciliation, FirstLaunchReferencesGetEstimatedDatesAndLaterInstallsTheRefreshDate) {
    bundleDates[appURL("A").path()] = foundation::Date(10);
    makeStore({installed("A")});
    const auto& first = store->document().applications.at(0);
    EXPECT_EQ(first.firstDiscoveredAt, foundation::Date(10));
    EXPECT_EQ(first.firstDiscoveredAtIsEstimated, true);

    clock->advance(3600);
    store->refreshInstalledApplications({installed("A"), installed("B")}, false);
    const auto& later = store->document().applications.at(1);
    EXPECT_EQ(later.firstDiscoveredAt, clock->now());
    EXPECT_FALSE(later.firstDiscoveredAtIsEstimated);
}

}  // namespace
}  // namespace vintrel::testing
