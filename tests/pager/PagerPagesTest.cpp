#include <set>
#include <unordered_set>

#include "PagerFixture.h"
#include "pager/PageCaptions.h"
#include "pager/Paging.h"
#include "platform/ui/GlassEffectView.h"

namespace vintrel {
namespace {

using testing::PagerTest;
using testing::SnapshotBuilder;
using testing::threePages;

std::vector<const layers::Layer*> tileLayers(ApplicationPagerView& pager) {
    std::vector<const layers::Layer*> tiles;
    for (const auto& page : pager.pageHitRects())
        for (const auto& hit : page)
            if (!hit.glassView) tiles.push_back(hit.layer.get());
    return tiles;
}

std::vector<const ui::View*> blockViews(ApplicationPagerView& pager) {
    std::vector<const ui::View*> views;
    for (const auto& page : pager.pageHitRects())
        for (const auto& hit : page)
            if (hit.glassView) views.push_back(hit.glassView.get());
    return views;
}

TEST_F(PagerTest, BuildsEveryPageFromTheSnapshot) {
    show(threePages());
    ASSERT_EQ(pager().numberOfPages(), 3);
    EXPECT_EQ(pager().pageCanvasCapacity(), 4);
    EXPECT_EQ(pageCount, 3);
    ASSERT_EQ(pager().pageHitRects().size(), 3u);
    EXPECT_EQ(pager().pageHitRects()[0].size(), 8u);
    EXPECT_EQ(pager().pageHitRects()[1].size(), 12u);
    EXPECT_EQ(pager().pageHitRects()[2].size(), 3u);
    // Strip: four page widths; page layers side by side.
    EXPECT_EQ(pager().pagesView()->frame().width(), 4 * 1512.0);
    ASSERT_EQ(pager().pageLayers().size(), 3u);
    EXPECT_EQ(pager().pageLayers()[2]->frame().minX(), 2 * 1512.0);

    // Blocks lie on glass above the pages, their rendered content inside the glass.
    const auto& block = pager().pageHitRects()[0][0];
    ASSERT_TRUE(block.glassView);
    EXPECT_EQ(block.glassView->superview(), pager().glassPagesView());
    EXPECT_EQ(block.glassView->layer()->zPosition(), 100);
    auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(block.glassView->subviews().front());
    ASSERT_TRUE(glass);
    EXPECT_EQ(glass->style(), ui::GlassEffectView::Style::clear);
    EXPECT_EQ(glass->cornerRadius(), block.layer->cornerRadius());
    EXPECT_EQ(glass->contentView()->layer()->name(), "dashboardBlockGlassContent");
    EXPECT_EQ(block.layer->superlayer(), glass->contentView()->layer());
    EXPECT_TRUE(block.layer->firstLayer("compactBlockTitle"));
    EXPECT_EQ(block.blockApplicationTargets.size(), 3u);
    EXPECT_TRUE(block.blockIsResizable);

    // The standard group's caption stands above its glass, in its own view; Tab's stop on the
    // block lies over both.
    const auto& group = pager().pageHitRects()[0][1];
    ASSERT_EQ(group.glassView->subviews().size(), 3u);
    EXPECT_EQ(group.glassView->subviews()[1]->layer()->name(), "dashboardBlockExternalContent");
    EXPECT_EQ(group.glassView->subviews()[2]->layer()->name(), "blockKeyStop");
    ASSERT_EQ(group.supplementaryContentLayers.size(), 1u);

    // Tiles: a tile layer with its caption on the page layer.
    const auto& tile = pager().pageHitRects()[0][2];
    EXPECT_EQ(tile.layer->name(), "pageApplicationTile");
    EXPECT_EQ(tile.layer->superlayer(), pager().pageLayers()[0]);
    EXPECT_TRUE(tile.layer->firstLayer("pageApplicationCaption"));
    EXPECT_EQ(tile.action.kind(), ApplicationPagerView::Action::Case::application);

    // The settings block is not resizable.
    EXPECT_FALSE(pager().pageHitRects()[2][0].blockIsResizable);
}

// Applications whose catalog tiles show the same icon (apps 20 and 30 of the fixture: one
// colour, each tile drawn on its own) share one tile raster on the page; other icons keep
// their own.
TEST_F(PagerTest, ApplicationsWithTheSameIconShareOneTileImage) {
    show(threePages());
    const auto& page = pager().pageHitRects()[1];
    ASSERT_EQ(page.size(), 12u);
    const graphics::Image twenty = page[0].layer->contents(), thirty = page[10].layer->contents();
    const graphics::Image twentyOne = page[1].layer->contents();
    ASSERT_FALSE(twenty.isNull());
    EXPECT_NE(page[0].action.applicationID(), page[10].action.applicationID());
    EXPECT_TRUE(twenty.isSameImage(thirty));
    EXPECT_FALSE(twenty.isSameImage(twentyOne));
}

TEST_F(PagerTest, UpdatesRebuildOnlyForANewSignatureOrEditingFlag) {
    auto snapshot = threePages();
    show(snapshot);
    const auto blocks = blockViews(pager());
    const auto tiles = tileLayers(pager());

    struct Step {
        const char* name;
        std::function<void(DashboardRenderSnapshot&, bool&)> change;
        bool rebuilds;
        bool blocksKept;
    };
    const Step steps[] = {
        {"identical", [](DashboardRenderSnapshot&, bool&) {}, false, true},
        {"artwork revision only", [](DashboardRenderSnapshot& s, bool&) { ++s.dynamicArtworkRevision; }, false, true},
        {"a tile moved", [](DashboardRenderSnapshot& s, bool&) {
             s.pages[1].items[11].placement.origin = {8, 5};
             s.signature.document.pages[1].placements[11].origin = {8, 5};
         }, true, true},
        {"editing", [](DashboardRenderSnapshot&, bool& editing) { editing = true; }, true, false},
    };
    bool editing = false;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const auto blocksBefore = blockViews(pager());
        const auto tilesBefore = tileLayers(pager());
        step.change(snapshot, editing);
        host->setPager(value(snapshot, editing));
        EXPECT_EQ(pager().needsPageRebuild(), step.rebuilds);
        window->displayIfNeeded();
        EXPECT_FALSE(pager().needsPageRebuild());
        EXPECT_EQ(blockViews(pager()) == blocksBefore, step.blocksKept);
        EXPECT_EQ(tileLayers(pager()) == tilesBefore, !step.rebuilds);
    }
    (void)blocks;
    (void)tiles;
    // In edit mode every page layer starts with the hidden editing-grid anchor.
    for (const auto& layer : pager().pageLayers()) {
        ASSERT_FALSE(layer->sublayers().empty());
        EXPECT_EQ(layer->sublayers().front()->name(), "editingGrid");
        EXPECT_TRUE(layer->sublayers().front()->isHidden());
    }
}

TEST_F(PagerTest, PagesAreClampedAndReportedLater) {
    show(threePages());
    struct Row {
        std::int64_t selected;
        std::int64_t expected;
    };
    for (const Row row : {Row{5, 2}, Row{-1, 0}, Row{1, 1}}) {
        SCOPED_TRACE(row.selected);
        page = row.selected;
        host->setPager(value(threePages()));
        EXPECT_EQ(pager().currentPage(), row.expected);
        EXPECT_DOUBLE_EQ(pager().paging().shownTranslation(), -1512.0 * static_cast<double>(row.expected));
    }
    // A turned page is reported once; reports equal to the binding write nothing.
    page = 1;
    pageWrites = 0;
    pager().paging().animateToPage(2);
    harness->step(1);
    EXPECT_EQ(pager().currentPage(), 2);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(pageWrites, 1);
    show(threePages());
    EXPECT_EQ(pageWrites, 1);

    SnapshotBuilder empty;
    empty.snapshot.pages.clear();
    show(empty.snapshot);
    EXPECT_EQ(pager().numberOfPages(), 1);
    EXPECT_EQ(pager().pageCanvasCapacity(), 2);
    EXPECT_EQ(pager().currentPage(), 0);
}

// What the page shown now draws, as tiles and in its blocks' previews; a turn moves it on.
TEST_F(PagerTest, TellsWhetherThePageShownHoldsAnApplication) {
    // The first page's block holds more applications than its preview has room for.
    show(threePages(60));
    auto url = [](int app) { return testing::fixtureApp(app).url.standardized(); };
    struct Row {
        const char* name;
        std::unordered_set<foundation::FileUrl> applications;
        bool onPage0, onPage1;
    };
    const Row rows[] = {
        {"a tile of page 0", {url(3)}, true, false},
        {"inside a block of page 0", {url(101)}, true, false},
        {"in a block of page 0, past what its preview draws", {url(159)}, false, false},
        {"a tile of page 1", {url(25)}, false, true},
        {"one of each page", {url(3), url(25)}, true, true},
        {"on no page", {url(999)}, false, false},
        {"none", {}, false, false},
    };
    for (const Row& row : rows) EXPECT_EQ(pager().showsAnyOf(row.applications), row.onPage0) << row.name;
    pager().paging().animateToPage(1);
    harness->step(1);
    ASSERT_EQ(pager().currentPage(), 1);
    for (const Row& row : rows) EXPECT_EQ(pager().showsAnyOf(row.applications), row.onPage1) << row.name << " (page 1)";
}

TEST_F(PagerTest, TheHiddenBlockIsBuiltTransparent) {
    auto pagerValue = value(threePages());
    pagerValue.hiddenBlockID = testing::blockID(1);
    host->setPager(pagerValue);
    window->displayIfNeeded();
    const auto& hit = pager().pageHitRects()[0][0];
    EXPECT_EQ(hit.glassView->alphaValue(), 0);
    EXPECT_EQ(hit.layer->opacity(), 0);
    EXPECT_EQ(pager().pageHitRects()[0][1].glassView->alphaValue(), 1);
}

TEST_F(PagerTest, CaptionWidthsShareARowAndStopAtBlocks) {
    SnapshotBuilder b;
    b.page(0).app(1, 1, {0, 2}).block(2, 1, BlockKinds::manualGroup, {1, 2}, {2, 2}, 0).app(3, 2, {3, 2});
    b.snapshot.pages[0].items[0].content = DashboardGridItemContent::application(
        {testing::appID(1), AppItem::make(testing::fixtureApp(1).url, "A rather long application name that wants room",
                                          std::nullopt, testing::fixtureApp(1).tileImage)});
    show(b.snapshot);
    const auto& widths = pager().pageCaptions().widths(0);
    const auto geometry = *pager().gridGeometry();
    const auto left = *geometry.frame({0, 2}, {1, 1});
    const auto block = *geometry.frame({1, 2}, {2, 2});
    ASSERT_TRUE(widths.contains(testing::placementID(1)));
    // The long name may use the room up to the block's left edge, centred on its cell.
    EXPECT_LE(left.midX() + widths.at(testing::placementID(1)) / 2, block.minX() + 1e-9);
    EXPECT_GT(widths.at(testing::placementID(1)), 126);
    EXPECT_FALSE(widths.contains(testing::placementID(2)));  // blocks are obstacles, not captions
    // The tile's caption layer has its page width.
    const auto& tile = pager().pageHitRects()[0][0];
    EXPECT_DOUBLE_EQ(tile.layer->firstLayer("pageApplicationCaption")->frame().width(), widths.at(testing::placementID(1)));
}

TEST_F(PagerTest, APageCaptionWidthIsAskedForByCellWithOrWithoutAnApplication) {
    SnapshotBuilder b;
    b.page(0).app(1, 1, {0, 2}).block(2, 1, BlockKinds::manualGroup, {1, 2}, {2, 2}, 0).app(3, 2, {3, 2});
    const std::string longName = "A rather long application name that wants room";
    b.snapshot.pages[0].items[0].content = DashboardGridItemContent::application(
        {testing::appID(1), AppItem::make(testing::fixtureApp(1).url, longName, std::nullopt,
                                          testing::fixtureApp(1).tileImage)});
    show(b.snapshot);
    const auto geometry = *pager().gridGeometry();
    const auto left = *geometry.frame({0, 2}, {1, 1});
    const auto block = *geometry.frame({1, 2}, {2, 2});
    const double shown = pager().pageCaptions().widths(0).at(testing::placementID(1));

    // The tile that is there has the width the page gives it.
    EXPECT_EQ(pager().pageCaptions().width({left, std::nullopt, std::nullopt}), shown);
    EXPECT_EQ(pager().pageCaptions().width({left, std::nullopt, b.snapshot.pages[0].id}), shown);
    // No tile exactly there, or no such page: none.
    EXPECT_FALSE(pager().pageCaptions().width({left.offsetBy(3, 0), std::nullopt, std::nullopt}));
    EXPECT_FALSE(pager().pageCaptions().width({left, std::nullopt, PageID::random()}));
    // An application in its place replaces it rather than crowding beside it.
    EXPECT_EQ(pager().pageCaptions().width({left, longName, std::nullopt}), shown);
    const auto brief = pager().pageCaptions().width({left, std::string("A"), std::nullopt});
    ASSERT_TRUE(brief);
    EXPECT_LT(*brief, shown);
    // Alone on a page past the last, it is not held back by this page's block.
    const auto alone = pager().pageCaptions().width({left, longName, PageID::random()});
    ASSERT_TRUE(alone);
    EXPECT_GT(left.midX() + *alone / 2, block.minX());
    // Nothing is stored: the page's own table is unchanged.
    EXPECT_EQ(pager().pageCaptions().widths(0).size(), 2u);
}

}  // namespace
}  // namespace vintrel
