#include "PagerFixture.h"
#include "pager/ApplicationSelection.h"
#include "pager/Paging.h"
#include "pager/SearchPageRendering.h"

namespace vintrel {
namespace {

using testing::PagerTest;
using testing::SnapshotBuilder;

// Search results: three pages of ranked 1 × 1 applications.
DashboardRenderSnapshot results() {
    SnapshotBuilder b;
    int n = 0;
    for (int p = 0; p < 3; ++p) {
        b.page(p);
        for (int i = 0; i < (p == 2 ? 5 : 54); ++i, ++n) b.app(n, n, {i % 9, i / 9});
    }
    return b.snapshot;
}

class PagerSearchTest : public PagerTest {
protected:
    void showResults(const DashboardRenderSnapshot& snapshot, bool paused = false) {
        auto v = value(snapshot);
        v.onSearchDragBegan = [] {};
        v.onSearchDragEnded = [] {};
        v.searchRenderingPaused = paused;
        host->setPager(v);
        window->displayIfNeeded();
    }
    std::vector<std::size_t> tilesPerPage() {
        std::vector<std::size_t> counts;
        for (const auto& page : pager().pageHitRects()) counts.push_back(page.size());
        return counts;
    }
    // Runs the render timer until it stops on its own.
    void finishRendering() {
        for (int i = 0; i < 600 && pager().searchRendering().isRendering(); ++i) harness->step(1.0 / 60);
    }
};

TEST_F(PagerSearchTest, OnlyPagesBroughtIntoViewAreRendered) {
    showResults(results());
    EXPECT_EQ(tilesPerPage(), (std::vector<std::size_t>{0, 0, 0}));  // the build adds no tiles
    EXPECT_TRUE(pager().searchRendering().isRendering());
    finishRendering();
    EXPECT_EQ(tilesPerPage(), (std::vector<std::size_t>{54, 0, 0}));
    // Each tile fades in, later by its index, at most 0.12 s later.
    const auto& first = pager().pageHitRects()[0][0].layer;
    const auto& late = pager().pageHitRects()[0][40].layer;
    ASSERT_TRUE(first->animation("searchResultReveal"));
    EXPECT_NEAR(late->animation("searchResultReveal")->beginTime() - first->animation("searchResultReveal")->beginTime(),
                0.12, 0.05);

    pager().paging().animateToPage(2);
    finishRendering();
    EXPECT_EQ(tilesPerPage(), (std::vector<std::size_t>{54, 0, 5}));
    // Back to a rendered page renders nothing again.
    pager().paging().animateToPage(0);
    finishRendering();
    EXPECT_EQ(tilesPerPage(), (std::vector<std::size_t>{54, 0, 5}));
}

TEST_F(PagerSearchTest, PausingKeepsThePlaceAndResumingGoesOn) {
    showResults(results());
    harness->step(1.0 / 60);  // one slice: at least one tile
    const auto partial = pager().pageHitRects()[0].size();
    EXPECT_GE(partial, 1u);
    pager().searchRendering().setPaused(true);
    EXPECT_FALSE(pager().searchRendering().isRendering());
    for (int i = 0; i < 10; ++i) harness->step(1.0 / 60);
    EXPECT_EQ(pager().pageHitRects()[0].size(), partial);
    pager().searchRendering().setPaused(false);
    finishRendering();
    ASSERT_EQ(pager().pageHitRects()[0].size(), 54u);
    // The same tiles in ranked order, none twice.
    for (std::size_t i = 0; i < 54; ++i)
        EXPECT_EQ(pager().pageHitRects()[0][i].placement.id, testing::placementID(static_cast<int>(i)));
}

TEST_F(PagerSearchTest, TheMainGridNeverRendersIncrementally) {
    show(results());
    EXPECT_FALSE(pager().searchRendering().isRendering());
    EXPECT_EQ(tilesPerPage(), (std::vector<std::size_t>{54, 54, 5}));
}

TEST_F(PagerSearchTest, NewResultsSelectTheFirstApplication) {
    auto v = value(results());
    v.onSearchDragBegan = [] {};
    v.applicationSelectionRevision = 1;
    host->setPager(v);
    window->displayIfNeeded();
    EXPECT_EQ(pager().applicationSelection().selectedPlacementID(), testing::placementID(0));
    // Return in the search results without a selection is consumed.
    pager().update(results(), false, 0, std::nullopt, 2);
    EXPECT_EQ(pager().applicationSelection().selectedPlacementID(), testing::placementID(0));
}

// A live icon is redrawn in place when its artwork changes, and only then: the Clock turns
// every second, and the Calendar beside it (whose day has not changed) must not be drawn
// again each time, nor whatever lies over it.
TEST_F(PagerTest, LiveIconsAreRedrawnInPlaceWhenTheirArtworkChanges) {
    SnapshotBuilder b;
    b.page(0).app(1, 1, {0, 0}).app(2, 2, {1, 0}).app(3, 3, {2, 0});
    const auto application = [](DashboardRenderSnapshot& snapshot, std::size_t index) -> AppItem& {
        return const_cast<AppItem&>(snapshot.pages[0].items[index].content.applicationValue()->application);
    };
    application(b.snapshot, 0).bundleIdentifier = "com.apple.clock";
    application(b.snapshot, 1).bundleIdentifier = "com.apple.iCal";
    show(b.snapshot);
    const auto tile = [&](std::size_t index) { return pager().pageHitRects()[0][index].layer; };
    const auto clockTile = tile(0), calendarTile = tile(1), otherTile = tile(2);
    const auto clockBefore = clockTile->contents();
    const auto calendarBefore = calendarTile->contents();
    const auto otherBefore = otherTile->contents();

    auto next = b.snapshot;
    application(next, 0).tileImage = testing::fixtureApp(4).tileImage;  // the Clock's next second
    ++next.dynamicArtworkRevision;
    host->setPager(value(next));
    EXPECT_FALSE(pager().needsPageRebuild());
    EXPECT_EQ(tile(0), clockTile);  // same layer, new picture
    EXPECT_FALSE(clockTile->contents().isSameImage(clockBefore));
    EXPECT_TRUE(calendarTile->contents().isSameImage(calendarBefore));
    EXPECT_TRUE(otherTile->contents().isSameImage(otherBefore));

    // Nothing new at all: nothing is drawn again.
    const auto clockNow = clockTile->contents();
    ++next.dynamicArtworkRevision;
    host->setPager(value(next));
    EXPECT_TRUE(clockTile->contents().isSameImage(clockNow));
    EXPECT_TRUE(calendarTile->contents().isSameImage(calendarBefore));
}

// A live icon on a page off screen is drawn when the page comes on, not each time it turns:
// every picture kept of the pages (the one shown included) would be made again each second.
TEST_F(PagerTest, LiveIconsOffScreenAreDrawnWhenTheirPageComesOn) {
    const auto build = [](bool withThirdPage) {
        SnapshotBuilder b;
        b.page(0).app(1, 1, {0, 0});
        b.page(1).app(2, 2, {0, 0}).block(3, 1, BlockKinds::manualGroup, {2, 0}, {2, 2}, 2);
        if (withThirdPage) b.page(2);
        return b.snapshot;
    };
    const auto clockTile = [](DashboardRenderSnapshot& snapshot) -> AppItem& {
        return const_cast<AppItem&>(snapshot.pages[1].items[0].content.applicationValue()->application);
    };
    const auto clockInBlock = [](DashboardRenderSnapshot& snapshot) -> AppItem& {
        return const_cast<AppItem&>(snapshot.pages[1].items[1].content.blockValue()->applications[0].resolved.application);
    };
    auto next = build(false);
    clockTile(next).bundleIdentifier = clockInBlock(next).bundleIdentifier = "com.apple.clock";
    show(next);
    auto& hits = pager().pageHitRects()[1];
    ASSERT_EQ(hits.size(), 2u);
    const auto tile = hits[0].layer;
    const auto blockIcon = hits[1].blockApplicationTargets.at(0).layer->firstLayer("compactGridIcon");
    ASSERT_TRUE(tile && blockIcon);
    ASSERT_TRUE(pager().paging().holdsRasters(1));  // the neighbour keeps its pictures

    int second = 4;
    const auto turn = [&] {  // the Clock's next second
        const AppItem face = testing::fixtureApp(second++);
        clockTile(next).tileImage = clockInBlock(next).tileImage = face.tileImage;
        clockInBlock(next).cachedIconImage = face.cachedIconImage;
        ++next.dynamicArtworkRevision;
        host->setPager(value(next));
    };
    const auto tileBefore = tile->contents(), iconBefore = blockIcon->contents();
    turn();
    turn();
    EXPECT_TRUE(tile->contents().isSameImage(tileBefore));
    EXPECT_TRUE(blockIcon->contents().isSameImage(iconBefore));

    // The turn's first frame already shows the present.
    pager().paging().animateToPage(1);
    EXPECT_FALSE(tile->contents().isSameImage(tileBefore));
    EXPECT_TRUE(blockIcon->contents().isSameImage(*clockInBlock(next).cachedIconImage));
    // On screen, each second is drawn as it comes.
    for (int i = 0; i < 120; ++i) harness->step(1.0 / 60);
    const auto shown = tile->contents();
    turn();
    EXPECT_FALSE(tile->contents().isSameImage(shown));
    EXPECT_TRUE(blockIcon->contents().isSameImage(*clockInBlock(next).cachedIconImage));

    // Back on page 0, then a page added: the build keeps the block, with the present.
    pager().paging().animateToPage(0);
    for (int i = 0; i < 120; ++i) harness->step(1.0 / 60);
    turn();
    EXPECT_FALSE(blockIcon->contents().isSameImage(*clockInBlock(next).cachedIconImage));
    auto grown = build(true);
    clockTile(grown) = clockTile(next);
    clockInBlock(grown) = clockInBlock(next);
    grown.dynamicArtworkRevision = next.dynamicArtworkRevision;
    show(grown);
    ASSERT_EQ(pager().pageHitRects()[1].at(1).blockApplicationTargets.at(0).layer->firstLayer("compactGridIcon"), blockIcon);
    EXPECT_TRUE(blockIcon->contents().isSameImage(*clockInBlock(next).cachedIconImage));
}

}  // namespace
}  // namespace vintrel
