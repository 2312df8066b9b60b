#include "PanelFixture.h"
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationSelection.h"
#include "panel/DashboardToolbar.h"

namespace vintrel::testing {
namespace {

class PanelSearchTest : public PanelTest {
protected:
    void type(const std::string& query) {
        model->searchQuery.set(query);
        settle();
    }
    std::vector<std::string> resultNames() const { return searchResultNames(*view->session()->content()); }
};

TEST_F(PanelSearchTest, QuickKeystrokesRankOnceForTheLastQuery) {
    showPanel();
    type("m");
    step(0.1);
    type("ma");
    step(0.1);
    type("map");
    step(0.29);
    EXPECT_TRUE(heldRankings.empty());
    EXPECT_TRUE(content().hasPendingSearch());
    step(0.02);
    ASSERT_EQ(heldRankings.size(), 1u);
    releaseRankings();
    EXPECT_EQ(resultNames(), (std::vector<std::string>{"Maps"}));
    EXPECT_EQ(content().searchSnapshotQuery(), "map");
    EXPECT_FALSE(content().isStale());
    ASSERT_TRUE(content().resultsGrid());
    EXPECT_EQ(content().mainLayer()->alphaValue(), 0);
    EXPECT_TRUE(content().resultsLayer()->allowsHitTesting());
}

TEST_F(PanelSearchTest, LateResultsAreDroppedAndTheOlderOnesStayNotClickable) {
    showPanel();
    type("ma");
    step(0.31);
    releaseRankings();
    ASSERT_EQ(resultNames().size(), 3u);  // Mail, Maps, Terminal

    // One more keystroke while the next ranking is under way: its results are for "mai" only.
    type("map");
    step(0.31);
    ASSERT_EQ(heldRankings.size(), 1u);
    auto forMap = std::move(heldRankings);
    heldRankings.clear();
    type("mai");
    EXPECT_TRUE(content().isStale());
    EXPECT_EQ(content().searchSnapshotQuery(), "ma");
    for (auto& work : forMap) work();
    settle();
    EXPECT_EQ(content().searchSnapshotQuery(), "ma") << "results of \"map\" arrived for \"mai\"";
    EXPECT_FALSE(content().resultsLayer()->allowsHitTesting());

    // A document change while ranking: the revision moved, so the results are dropped and
    // the same query ranks again.
    step(0.31);
    ASSERT_EQ(heldRankings.size(), 1u);
    auto forMai = std::move(heldRankings);
    heldRankings.clear();
    store->renameApplication(appID(1), "Mailbox");
    settle();
    for (auto& work : forMai) work();
    settle();
    EXPECT_EQ(content().searchSnapshotQuery(), "ma");
    step(0.31);
    releaseRankings();
    EXPECT_EQ(resultNames(), (std::vector<std::string>{"Mailbox"}));
}

TEST_F(PanelSearchTest, ClearingEmptiesAtOnceAndANewQueryWithoutMatchesShowsOneEmptyPage) {
    showPanel();
    type("ma");
    step(0.31);
    releaseRankings();
    type("");
    EXPECT_FALSE(content().searchSnapshot());
    EXPECT_EQ(content().searchPageCount(), 1);
    EXPECT_FALSE(content().hasPendingSearch());
    EXPECT_FALSE(content().resultsGrid());

    type("zz");
    step(0.31);
    releaseRankings();
    ASSERT_TRUE(content().searchSnapshot());
    EXPECT_EQ(content().searchSnapshot()->pages.size(), 1u);
    ASSERT_TRUE(content().noResultsLabel());
    EXPECT_EQ(content().noResultsLabel()->stringValue(), "No applications found");
}

TEST_F(PanelSearchTest, NewResultsResetPageAndSelectionWhileARetainedDragKeepsThem) {
    // Four results to a page, so the results have pages to keep.
    showPanel(twelveApplications({2, 2}));
    type("a");
    step(0.31);
    releaseRankings();
    const auto firstRevision = content().searchSelectionRevision();
    content().setSearchVisiblePage(1);
    type("at");
    step(0.31);
    releaseRankings();
    EXPECT_EQ(content().searchVisiblePage(), 0);
    EXPECT_NE(content().searchSelectionRevision(), firstRevision);

    // A drag out of the results clears the query; the results stay while it lasts, typing
    // is refused, and results that arrive keep the page.
    content().setSearchVisiblePage(1);
    content().searchDragBegan(*content().searchSnapshot());
    settle();
    EXPECT_EQ(model->searchQuery.value(), "");
    EXPECT_TRUE(content().resultsGrid());
    EXPECT_FALSE(content().toolbar()->searchField()->coordinator()->acceptsTyping);
    type("e");
    step(0.31);
    releaseRankings();
    EXPECT_EQ(content().searchVisiblePage(), 1);
    content().searchDragEnded();
    settle();
    EXPECT_TRUE(content().toolbar()->searchField()->coordinator()->acceptsTyping);

    // Showing the panel again drops a retained drag and returns to the first page.
    content().searchDragBegan(*content().searchSnapshot());
    model->incrementPresentationID();
    settle();
    EXPECT_FALSE(content().retainedSearchDragSnapshot());
    EXPECT_EQ(content().searchVisiblePage(), 0);
}

TEST_F(PanelSearchTest, KeysAreSwallowedWhileStaleAndGoToTheShownPagerOtherwise) {
    showPanel();
    const auto ret = ui::Event::key(ui::EventType::keyDown, 36, "\r", "\r", 0, 0, window);
    // Empty query: the main grid's pager answers (no selection: not consumed).
    EXPECT_EQ(content().handleApplicationKeyDown(ret), session().mainPager()->applicationSelection().handleKeyDown(ret));
    type("ma");
    EXPECT_TRUE(content().handleApplicationKeyDown(ret)) << "waiting for results";
    step(0.31);
    releaseRankings();
    for (int i = 0; i < 30; ++i) step(1.0 / 60);
    launches.clear();
    EXPECT_TRUE(content().handleApplicationKeyDown(ret));
    EXPECT_EQ(launches, (std::vector<std::string>{"/Applications/Mail.app"}));
    store->setEditing(true);
    settle();
    EXPECT_FALSE(content().handleApplicationKeyDown(ret));
}

}  // namespace
}  // namespace vintrel::testing
