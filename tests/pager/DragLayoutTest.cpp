#include "PagerFixture.h"
#include "pager/DragLayout.h"

namespace vintrel {
namespace {

using testing::PagerTest;
using testing::pageID;
using testing::tile;

// A grid of two cells on one row, so that one more application pushes a tile onto a new page.
struct FakeHost final : DragLayout::Host {
    GridSize gridSize() const override { return {2, 1}; }
    const std::vector<DashboardPage>& renderedPages() const override { return rendered; }
    bool defersLayout() const override { return defers; }
    void layOut(const std::vector<DashboardPage>& pages) override { laidOut.push_back(pages); }
    bool isTargetingCells() const override { return targeting; }

    std::vector<DashboardPage> rendered{DashboardPage{pageID(1), {tile(1, 1, {0, 0}), tile(2, 2, {1, 0})}}};
    bool defers = false;
    bool targeting = true;
    std::vector<std::vector<DashboardPage>> laidOut;
};

class DragLayoutTest : public PagerTest {
protected:
    void SetUp() override {
        PagerTest::SetUp();
        makeLayout();
    }
    void makeLayout() {
        auto owned = std::make_unique<FakeHost>();
        fake = owned.get();
        layout = std::make_unique<DragLayout>(std::move(owned));
    }
    // The page count is read on every pointer move; it must always be the shown layout's.
    void expectCountOfShownLayout() const {
        EXPECT_EQ(layout->pageCount(), static_cast<std::int64_t>(layout->shownPages().size()));
    }
    const GridPlacement arriving = tile(3, 3, {0, 0});
    FakeHost* fake = nullptr;
    std::unique_ptr<DragLayout> layout;
};

TEST_F(DragLayoutTest, AddedPagesAreCountedShownAndCommittedUntilTheDragFinishes) {
    layout->begin(fake->rendered);
    expectCountOfShownLayout();

    // The arriving application takes the first cell; the displaced tiles need a new page.
    ASSERT_TRUE(layout->preview(arriving, pageID(1), {0, 0}));
    ASSERT_EQ(layout->additionalPageIDs().size(), 1u);
    EXPECT_EQ(layout->pageCount(), 2);
    expectCountOfShownLayout();
    ASSERT_EQ(fake->laidOut.size(), 1u);
    EXPECT_EQ(fake->laidOut.back(), *layout->previewPages());
    EXPECT_EQ(layout->committedPageIDs(), layout->additionalPageIDs());

    // A page turned onto past the last is shown, but an empty trailing page is never committed.
    layout->appendEmptyPage();
    EXPECT_EQ(layout->pageCount(), 3);
    expectCountOfShownLayout();
    EXPECT_EQ(fake->laidOut.back().size(), 3u);
    EXPECT_EQ(layout->committedPageIDs().size(), 1u);
    EXPECT_EQ(layout->pageIDs(2).size(), 2u);

    // Without the preview the added pages stay, empty, until the drag finishes.
    layout->dropShown();
    EXPECT_FALSE(layout->previewPages());
    EXPECT_EQ(layout->pageCount(), 3);
    expectCountOfShownLayout();
    EXPECT_TRUE(layout->committedPageIDs().empty());

    layout->restore(true);
    EXPECT_TRUE(layout->additionalPageIDs().empty());
    EXPECT_EQ(layout->pageCount(), 1);
    expectCountOfShownLayout();
    EXPECT_EQ(fake->laidOut.back(), fake->rendered);
}

TEST_F(DragLayoutTest, ALayoutAskedForDuringAPageTurnWaitsButAFinishNeverDoes) {
    layout->begin(fake->rendered);
    fake->defers = true;
    ASSERT_TRUE(layout->preview(arriving, pageID(1), {0, 0}));
    EXPECT_TRUE(fake->laidOut.empty());
    EXPECT_EQ(layout->pendingPages(), layout->previewPages());

    fake->defers = false;
    layout->applyPending();
    layout->applyPending();
    ASSERT_EQ(fake->laidOut.size(), 1u);
    EXPECT_EQ(fake->laidOut.back(), *layout->previewPages());
    EXPECT_FALSE(layout->pendingPages());

    fake->defers = true;
    layout->restore(true);
    EXPECT_FALSE(layout->pendingPages());
    ASSERT_EQ(fake->laidOut.size(), 2u);
    EXPECT_EQ(fake->laidOut.back(), fake->rendered);
}

// A merge proposed while a layout is shown names where the held item stands in it; without a
// preview showing the item there is nothing to name.
TEST_F(DragLayoutTest, APlacementStandsWhereThePreviewPutsIt) {
    layout->begin(fake->rendered);
    EXPECT_FALSE(layout->previewPosition(arriving.id).pageID);

    ASSERT_TRUE(layout->preview(arriving, pageID(1), {1, 0}));
    struct Row {
        PlacementID placement;
        std::optional<PageID> pageID;
        std::optional<GridPoint> origin;
    };
    for (const Row& row : {Row{arriving.id, pageID(1), GridPoint{1, 0}}, Row{testing::placementID(9), {}, {}}}) {
        const auto [page, origin] = layout->previewPosition(row.placement);
        EXPECT_EQ(page, row.pageID);
        EXPECT_EQ(origin, row.origin);
    }

    layout->dropShown();
    const auto [page, origin] = layout->previewPosition(arriving.id);
    EXPECT_FALSE(page);
    EXPECT_FALSE(origin);
}

// A displacement comes due only while a drag still aims at cells, and never after the layout
// is gone.
TEST_F(DragLayoutTest, AWaitingDisplacementAppliesOnlyWhileADragTargetsCells) {
    struct Row {
        bool targeting;
        bool destroyed;
        bool shows;
    };
    for (const Row row : {Row{true, false, true}, Row{false, false, false}, Row{true, true, false}}) {
        SCOPED_TRACE(::testing::Message() << "targeting " << row.targeting << " destroyed " << row.destroyed);
        makeLayout();
        layout->begin(fake->rendered);
        ASSERT_TRUE(layout->scheduleDisplacement(arriving, pageID(1), {0, 0}, {10, 10}));
        EXPECT_TRUE(fake->laidOut.empty());
        fake->targeting = row.targeting;
        if (row.destroyed) layout.reset();
        harness->step(GridDisplacementSchedule::kDelay + 0.1);
        if (layout) EXPECT_EQ(layout->previewPages().has_value(), row.shows);
        if (!row.destroyed) EXPECT_EQ(fake->laidOut.size(), row.shows ? 1u : 0u);
    }
}

}  // namespace
}  // namespace vintrel
