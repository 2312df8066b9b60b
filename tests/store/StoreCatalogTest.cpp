/*
 * Tests how the store joins its document with the list of installed applications: search results,
 * recent uses, refreshes, and artwork that arrives later. The fixture holds four references, one
 * of them not installed and one with a custom name, so each lookup has to resolve both sides.
 * Refreshes feed in new lists, and separate revision counters show which kind of change the store
 * saw. Counters are therefore read before an action and compared afterwards. Changes that come
 * from the system rather than the user must not become undo steps.
 */
#include "StoreTestSupport.h"

namespace vintrel::testing {
namespace {

class Catalog : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ApplicationReference renamed = reference(2, "Beta", "com.example.beta");
        renamed.customName = "Custom";
        // "Absent" has a reference but no tile and no installed counterpart. The installed "Beta"
        // keeps its plain name, while its reference carries the custom one.
        makeStore(document({reference(1, "Alpha"), renamed, reference(3, "Gamma"), reference(4, "Absent")},
                           {tile(1, 1, {0, 0}), tile(2, 2, {1, 0}), tile(3, 3, {2, 0})}),
                  {installed("Alpha"), installed("Beta", "com.example.beta"), installed("Gamma")});
        advance(1);
    }
};

TEST_F(Catalog, SearchCandidatesAndSnapshotUseTheResolvedApplications) {
    auto candidates = store->searchCandidates();
    ASSERT_EQ(candidates.size(), 3u);
    const auto custom = std::find_if(candidates.begin(), candidates.end(),
                                     [](const auto& c) { return c.id == appID(2); });
    EXPECT_EQ(custom->name, "Custom");
    EXPECT_EQ(custom->path, "/Applications/Beta.app");

    // Results follow the order of the identifiers passed in, not that of the catalog. The skipped
    // application leaves no gap: Alpha, third in the request, takes the second cell at (1, 0).
    const auto snapshot = store->searchSnapshot({appID(3), appID(4), appID(1)});
    ASSERT_EQ(snapshot.pages.size(), 1u);
    ASSERT_EQ(snapshot.pages[0].items.size(), 2u) << "the uninstalled application is skipped";
    EXPECT_EQ(snapshot.pages[0].items[0].content.applicationValue()->id, appID(3));
    EXPECT_EQ(snapshot.pages[0].items[1].placement.origin, (GridPoint{1, 0}));
    // No results still give one page, an empty one, so a caller may read the first page without
    // checking.
    EXPECT_TRUE(store->searchSnapshot({}).pages.at(0).items.empty());

    // A tile metric change changes the next signature; the same results give the same one.
    const auto again = store->searchSnapshot({appID(3), appID(1)});
    EXPECT_EQ(again.signature, snapshot.signature);
    DashboardSettings s = store->document().settings;
    s.tileContentInset += 1;
    DashboardStoreTestAccess::commitSettings(*store, s);
    EXPECT_NE(store->searchSnapshot({appID(3), appID(1)}).signature, snapshot.signature);
}

TEST_F(Catalog, RecentUsesMatchByLocationThenIdentifierAndNeverEnterHistory) {
    // The path contains a parent step and has to be normalised before it matches Alpha's location.
    store->recordApplicationUse(foundation::FileUrl::fromPath("/Applications/x/../Alpha.app", true), std::nullopt);
    store->recordApplicationUse(appURL("Gamma"), std::nullopt);
    // No application is known at this location, so the identifier decides and Beta is found.
    store->recordApplicationUse(appURL("Beta", "/Moved"), std::string("com.example.beta"));
    // The newest use comes first, so the list is the reverse of the three calls above.
    EXPECT_EQ(store->document().recentApplicationIDs, (std::vector<ApplicationID>{appID(2), appID(3), appID(1)}));

    // An application already in the list moves instead of being added again: 2, 3, 1 becomes 1, 2,
    // 3.
    store->recordApplicationUse(appURL("Alpha"), std::nullopt);  // third moves to the front
    EXPECT_EQ(store->document().recentApplicationIDs, (std::vector<ApplicationID>{appID(1), appID(2), appID(3)}));
    EXPECT_FALSE(store->canUndo());

    // The unchanged search revision stands for all three calls below having no effect. Without an
    // identifier, Beta's unknown location matches nothing.
    const auto revision = store->searchRevision();
    store->recordApplicationUse(appURL("Alpha"), std::nullopt);                  // already first
    store->recordApplicationUse(appURL("Beta", "/Moved"), std::nullopt);         // moved, no identifier
    store->recordApplicationUse(appURL("Absent"), std::nullopt);                 // known but not installed
    EXPECT_EQ(store->searchRevision(), revision) << "nothing assigned, nothing saved";
    advance(0.25);
    EXPECT_EQ(fileDocument().recentApplicationIDs, store->document().recentApplicationIDs);
}

TEST_F(Catalog, RefreshCountsRevisionsAndReconcilesOnlyWhenSomethingChanged) {
    // Both are copies, which lets the test compare the old document and hand the store its own
    // list back.
    const auto document = store->document();
    const auto apps = store->installedApplications();

    // An identical list leaves the catalog revision at 0, yet it is still recorded as observed.
    store->refreshInstalledApplications(apps, false);
    EXPECT_EQ(store->catalogRevision(), 0u);
    EXPECT_TRUE(store->lastObservedApplications().has_value());

    // With the artwork flag set, even an identical list counts as a new catalog revision, but the
    // structure revision and the document stay as they were.
    store->refreshInstalledApplications(apps, true);
    EXPECT_EQ(store->catalogRevision(), 1u);
    EXPECT_EQ(store->catalogStructureRevision(), 0u);
    EXPECT_EQ(store->document(), document);

    auto renamed = apps;
    renamed[0].name = "Alpha Pro";
    // A changed name moves both counters, and the document takes over the new name. As it comes
    // from outside, there is nothing to undo and no event.
    store->refreshInstalledApplications(renamed, false);
    EXPECT_EQ(store->catalogRevision(), 2u);
    EXPECT_EQ(store->catalogStructureRevision(), 1u);
    EXPECT_EQ(store->document().applications[0].lastKnownName, "Alpha Pro");
    EXPECT_FALSE(store->canUndo());
    EXPECT_TRUE(events.empty());
}

TEST_F(Catalog, ANewApplicationPlacedAutomaticallySendsOneEvent) {
    DashboardSettings s = store->document().settings;
    s.automaticallyAddsNewApplications = true;
    DashboardStoreTestAccess::commitSettings(*store, s);
    // Read only after the settings commit, so that an undo step from the commit isn't mistaken for
    // one from the refresh.
    const auto undoDepth = store->undoStack().size();

    auto apps = store->installedApplications();
    apps.push_back(installed("Delta"));
    store->refreshInstalledApplications(apps, false);
    EXPECT_EQ(events, std::vector<std::string>{"application_added_to_grid"});
    EXPECT_EQ(store->undoStack().size(), undoDepth);
    advance(0.25);
    // Delta joins the four existing references. The file is read only after the clock has moved,
    // since saving is delayed.
    EXPECT_EQ(fileDocument().applications.size(), 5u);
}

TEST_F(Catalog, AnApplicationBeingUninstalledStaysUntilTheDeletionEnds) {
    // Marked before the refresh, because the list that follows already lacks Gamma. The
    // application must still resolve and its tile still be drawn, while the observed list shows
    // what was really found: two applications.
    DashboardStoreTestAccess::markPendingDeletion(*store, appID(3));
    store->refreshInstalledApplications({installed("Alpha"), installed("Beta", "com.example.beta")}, false);
    EXPECT_TRUE(store->application(appID(3)).has_value());
    EXPECT_EQ(store->renderSnapshot().pages[0].items.size(), 3u);
    EXPECT_EQ(store->lastObservedApplications()->size(), 2u);
}

TEST_F(Catalog, LiveIconsReplaceArtworkButKeepNames) {
    const auto revision = store->dynamicArtworkRevision();
    // With no location listed in the second argument, the artwork revision stays put.
    store->refreshDynamicApplicationArtwork({installed("Beta")}, {});
    EXPECT_EQ(store->dynamicArtworkRevision(), revision);

    const std::uint8_t pixel[4] = {255, 0, 0, 255};
    AppItem fresh = installed("Beta", "com.example.beta");
    fresh.tileImage = graphics::Image::fromRGBA(1, 1, pixel, 4);
    store->refreshDynamicApplicationArtwork({fresh}, {appURL("Beta")});
    // Only the artwork counter moves; the catalog revision stays at 0, so new icons don't pass for
    // a changed catalog.
    EXPECT_EQ(store->dynamicArtworkRevision(), revision + 1);
    EXPECT_EQ(store->catalogRevision(), 0u);
    const auto item = store->application(appID(2));
    EXPECT_EQ(item->name, "Custom");
    ASSERT_TRUE(item->tileImage.has_value());
    EXPECT_TRUE(item->tileImage->isSameImage(*fresh.tileImage));
    // The image has to reach the installed list as well as the resolved application; Beta is at
    // index 1 there.
    EXPECT_TRUE(store->installedApplications()[1].tileImage.has_value());
}

// Applications arrive with placeholder tiles and their own tiles follow as they finish: each
// lands where it is pending, keeps a custom name, and needs no reconciliation, but the render
// signature and the search revision move, so grids and results draw the new artwork; a late
// tile for an application that is no longer pending changes nothing.
TEST_F(Catalog, RenderedTilesReplacePlaceholdersWithoutReconciling) {
    const std::uint8_t grey[4] = {90, 90, 90, 90};
    const auto placeholder = graphics::Image::fromRGBA(1, 1, grey, 4);
    std::vector<AppItem> arriving{installed("Alpha"), installed("Beta", "com.example.beta"), installed("Gamma")};
    for (auto& item : arriving) {
        item.tileImage = placeholder;
        item.isTilePending = true;
    }
    store->refreshInstalledApplications(arriving, /*refreshArtwork=*/true);
    // The baselines are taken after the refresh, as the arriving placeholders move counters
    // themselves.
    const auto catalogRevision = store->catalogRevision();
    const auto artwork = store->dynamicArtworkRevision();
    const auto search = store->searchRevision();
    const DashboardDocument before = store->document();
    const auto signature = store->renderSnapshot().signature;
    EXPECT_TRUE(store->application(appID(2))->isTilePending);

    const std::uint8_t red[4] = {255, 0, 0, 255};
    AppItem beta = installed("Beta", "com.example.beta");
    beta.tileImage = graphics::Image::fromRGBA(1, 1, red, 4);
    // Its location is Gamma's, but its identifier isn't. Matching by location alone would give
    // Gamma a foreign tile and end its wait.
    AppItem stranger = installed("Gamma", "com.example.other");  // same place, another application by now
    stranger.tileImage = beta.tileImage;
    store->receiveRenderedTiles({beta, stranger});

    const auto item = store->application(appID(2));
    EXPECT_FALSE(item->isTilePending);
    EXPECT_EQ(item->name, "Custom");
    EXPECT_TRUE(item->tileImage->isSameImage(*beta.tileImage));
    EXPECT_TRUE(store->installedApplications()[1].tileImage->isSameImage(*beta.tileImage));
    EXPECT_TRUE(store->application(appID(3))->isTilePending);
    EXPECT_TRUE(store->application(appID(1))->tileImage->isSameImage(placeholder));
    // The batch holds two tiles but only Beta's is accepted, and each counter moves by one.
    EXPECT_EQ(store->dynamicArtworkRevision(), artwork + 1);
    EXPECT_EQ(store->catalogRevision(), catalogRevision + 1);
    EXPECT_EQ(store->searchRevision(), search + 1);
    EXPECT_FALSE(store->renderSnapshot().signature == signature);
    EXPECT_EQ(store->document(), before);

    // Beta stopped being pending with the first delivery, so the same tile again must not move the
    // counters, or grids would redraw for nothing.
    store->receiveRenderedTiles({beta});  // already finished
    EXPECT_EQ(store->dynamicArtworkRevision(), artwork + 1);
    EXPECT_EQ(store->catalogRevision(), catalogRevision + 1);
}

}  // namespace
}  // namespace vintrel::testing
