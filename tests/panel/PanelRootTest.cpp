#include <filesystem>

#include "PanelFixture.h"
#include "blocks/BlockCreationOverlay.h"
#include "grid/GridLayoutEngine.h"
#include "grid/GridLayoutStyle.h"
#include "pager/ApplicationPagerView.h"
#include "pager/DashboardEditingGrid.h"
#include "panel/PanelFlows.h"
#include "panel/DashboardToolbar.h"
#include "platform/layers/Compositor.h"
#include "platform/ui/UpdateCounters.h"
#include "platform/ui/WindowRasters.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel::testing {
namespace {

using Mode = DashboardInteractionMode;

TEST_F(PanelTest, AFreshPanelReportsItsFirstValuesAndServesAPendingSettingsRequest) {
    beforeShowing = [this] { model->shouldOpenSettings.set(true); };
    showPanel();
    EXPECT_EQ(session().state().pageCount, 1);
    EXPECT_EQ(session().state().visiblePage, 0);
    EXPECT_EQ(editingReports, (std::vector<bool>{false}));
    // The first values reach the shell before the request raised before the tree existed is
    // served: the settings overlay comes up and dims the chrome.
    ASSERT_FALSE(dimmingReports.empty());
    EXPECT_EQ(dimmingReports.front(), 0);
    EXPECT_FALSE(model->shouldOpenSettings.value());
    EXPECT_TRUE(session().state().isShowingSettings);
    EXPECT_TRUE(model->isEditingGestureBlocked.value());
    model->incrementPresentationID();
    settle();
    EXPECT_FALSE(session().state().isShowingSettings);
    EXPECT_FALSE(model->isEditingGestureBlocked.value());
    EXPECT_EQ(dimmingReports.back(), 0);
    // The main grid measured its viewport in the canvas space.
    EXPECT_FALSE(session().state().mainGridViewportFrame.isEmpty());
    EXPECT_GT(session().state().mainGridViewportSize.height, 0);

    store->setEditing(true);
    settle();
    EXPECT_EQ(editingReports, (std::vector<bool>{false, true}));
    EXPECT_FALSE(session().editingGridLayer()->isHidden());
    EXPECT_FALSE(session().editingGridLayer()->allowsHitTesting());
}

// The lattice is drawn by its own grid computation over the viewport the main grid reports, so
// it is checked against where the pager really put its tiles, in edit mode and after a change
// of the grid's size.
TEST_F(PanelTest, TheEditModeLatticeLiesOnTheMainGridsCellsOnlyWhileEditing) {
    showPanel(twelveApplications(), {1600, 1800});
    auto& layer = *session().editingGridLayer();
    EXPECT_TRUE(layer.isHidden());
    store->setEditing(true);
    settle();
    ASSERT_FALSE(layer.isHidden());
    const auto& grid = *session().editingGrid();
    EXPECT_EQ(grid.superview().get(), &layer);
    EXPECT_EQ(grid.frame(), session().canvas()->bounds());
    EXPECT_EQ(grid.viewportFrame(), session().state().mainGridViewportFrame);

    auto expectTilesInTheirCells = [&](GridSize size) {
        SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
        const DashboardSettings& settings = store->document().settings;
        EXPECT_EQ(grid.gridSize(), size);
        EXPECT_EQ(grid.topInset(), settings.pageGridTopInset);
        EXPECT_EQ(grid.bottomInset(), settings.pageGridBottomInset);
        const GridGeometry geometry = GridLayoutEngine{size}.geometry(
            grid.viewportFrame().size, GridLayoutStyle::pageGrid(settings.pageGridTopInset, settings.pageGridBottomInset));
        const DashboardEditingGridLayout lattice(geometry, grid.viewportFrame());
        auto pager = session().mainPager();
        ASSERT_TRUE(pager);
        ASSERT_FALSE(pager->pageHitRects().empty());
        ASSERT_FALSE(pager->pageHitRects()[0].empty());
        for (const auto& hit : pager->pageHitRects()[0]) {
            const graphics::Rect tile = pager->convertRectTo(hit.rect, &grid);
            const graphics::Rect cell{lattice.gridRect.minX() + lattice.cellWidth * double(hit.placement.origin.column),
                                      lattice.gridRect.minY() + lattice.cellHeight * double(hit.placement.origin.row),
                                      lattice.cellWidth, lattice.cellHeight};
            EXPECT_NEAR(tile.midX(), cell.midX(), 0.5) << hit.placement.origin.column;
            EXPECT_NEAR(tile.midY(), cell.midY(), 0.5) << hit.placement.origin.row;
            EXPECT_TRUE(cell.contains(tile)) << hit.placement.origin.column << "," << hit.placement.origin.row;
        }
    };
    expectTilesInTheirCells({9, 6});
    DashboardSettings settings = store->document().settings;
    settings.gridSize = {5, 4};
    DashboardStoreTestAccess::commitSettings(*store, settings);
    settle();
    expectTilesInTheirCells({5, 4});

    // It fades with the panel and leaves with edit mode.
    model->progress.set(0.25);
    EXPECT_DOUBLE_EQ(layer.alphaValue(), 0.25);
    store->setEditing(false);
    settle();
    EXPECT_TRUE(layer.isHidden());
}

TEST_F(PanelTest, TheCanvasScalesToTheWindowAndAProgressTickOnlyScalesAndFades) {
    showPanel(std::nullopt, {1600, 1800});
    EXPECT_EQ(session().canvas()->bounds().size, (graphics::Size{800, 900}));
    EXPECT_EQ(session().canvas()->frame().size, (graphics::Size{1600, 1800}));

    const auto passes = session().passCount();
    const auto layouts = ui::layoutPassCount();
    const auto pagerFrame = content().mainGrid()->frame();
    model->progress.set(0.5);
    window->displayIfNeeded();
    EXPECT_EQ(session().passCount(), passes);
    EXPECT_EQ(ui::layoutPassCount(), layouts);
    EXPECT_DOUBLE_EQ(content().alphaValue(), 0.5);
    EXPECT_NEAR(content().presentationScale(), 1.06, 1e-9);
    EXPECT_EQ(content().layer()->transform(), graphics::Transform3D::scale(1.06, 1.06));
    EXPECT_EQ(content().frame(), session().canvas()->bounds());
    EXPECT_EQ(content().mainGrid()->frame(), pagerFrame);
    // A point is hit where it shows: just left of the canvas, the scaled content covers it.
    const graphics::Point leftOfCanvas{-1, 450};
    EXPECT_NE(content().hitTest(leftOfCanvas), nullptr);
    model->progress.set(1);
    EXPECT_EQ(content().hitTest(leftOfCanvas), nullptr);
    EXPECT_EQ(content().layer()->transform(), graphics::Transform3D::identity());
}

// From just before a show or hide starts until a show settles, the content is one picture of
// it at rest, made once: a tick lays nothing out, rasterises and blurs nothing, down to
// nothing and back. At rest it is live again.
TEST_F(PanelTest, TicksOfAShowOrHideOnlyScaleAndFadeOnePictureOfTheContentMadeAtRest) {
    showPanel();
    settle();
    auto& layer = *content().layer();
    EXPECT_FALSE(layer.shouldRasterize());
    model->isPresentationMoving.set(true);
    EXPECT_TRUE(layer.shouldRasterize());
    const auto atRest = layers::Compositor::counters();
    ui::prepareRasters(*window);
    EXPECT_EQ(layers::Compositor::counters().rasterizations, atRest.rasterizations + 1) << "the picture is made once";
    for (double progress : {0.95, 0.5, 0.0, 0.05, 0.6}) {
        SCOPED_TRACE(progress);
        const auto layouts = ui::layoutPassCount();
        const auto before = layers::Compositor::counters();
        model->progress.set(progress);
        window->displayIfNeeded();
        EXPECT_TRUE(layer.shouldRasterize());
        EXPECT_EQ(ui::layoutPassCount(), layouts);
        EXPECT_EQ(layers::Compositor::counters().rasterizations, before.rasterizations);
        EXPECT_EQ(layers::Compositor::counters().backdropBlurs, before.backdropBlurs);
    }
    model->progress.set(1);
    EXPECT_TRUE(layer.shouldRasterize()) << "until the motion ends";
    model->isPresentationMoving.set(false);
    EXPECT_FALSE(layer.shouldRasterize());
    // Short of whole without a motion (a pinch), it is a picture too.
    model->progress.set(0.7);
    EXPECT_TRUE(layer.shouldRasterize());
}

// The picker comes in and goes out as one picture of it, whose glass a step of the fade
// blurs no more; once in, it is live.
TEST_F(PanelTest, ThePickerFadesInAndOutAsOnePictureAndIsLiveOnceIn) {
    showPanel();
    const auto picker = [&]() -> std::shared_ptr<BlockCreationOverlay> {
        for (const auto& view : session().pickerLayer()->subviews())
            if (auto found = std::dynamic_pointer_cast<BlockCreationOverlay>(view)) return found;
        return nullptr;
    };
    session().presentBlockPicker();
    settle();
    ASSERT_TRUE(picker());
    EXPECT_TRUE(picker()->isPresenting());
    step(0.05);
    for (int i = 0; i < 3; ++i) {
        const auto before = layers::Compositor::counters();
        step(0.02);
        EXPECT_EQ(layers::Compositor::counters().backdropBlurs, before.backdropBlurs) << i;
    }
    step(1);
    ASSERT_TRUE(picker());
    EXPECT_FALSE(picker()->isPresenting());
    EXPECT_FALSE(picker()->layer()->shouldRasterize());
    const auto leaving = picker();
    session().flows().dismissBlockCreation(nullptr);
    settle();
    EXPECT_TRUE(leaving->isPresenting());
    step(1);
    EXPECT_FALSE(picker());
}

TEST_F(PanelTest, RefusedEditsShowTheStoreMessageAndAcceptedOnesClearIt) {
    showPanel();
    // Outside edit mode the store refuses a removal with its own message.
    EXPECT_FALSE(session().removeDashboardItem(DashboardRemovalTarget::applicationPlacement(placementID(1))));
    ASSERT_TRUE(session().state().editingError);
    EXPECT_FALSE(session().state().editingError->empty());
    const DashboardDocument before = store->document();

    EXPECT_FALSE(session().movePlacement(placementID(99), pageID(1), {8, 5}, {}));
    EXPECT_EQ(store->document(), before);
    EXPECT_TRUE(session().movePlacement(placementID(0), pageID(1), {8, 5}, {}));
    EXPECT_FALSE(session().state().editingError);

    store->setEditing(true);
    EXPECT_TRUE(session().removeDashboardItem(DashboardRemovalTarget::applicationPlacement(placementID(1))));
    EXPECT_FALSE(session().state().editingError);
}

TEST_F(PanelTest, MovingTheLastApplicationOutOfTheOpenBlockCapturesIt) {
    BlockRecord record = block(1, BlockKinds::manualGroup);
    record.content.placements = {{placementID(50), appID(11), {0, 0}}};
    DashboardDocument d = twelveApplications();
    d.pages[0].placements.pop_back();  // application 11 lives in the block
    d.pages[0].placements.push_back(blockTile(60, 1, {0, 3}, {2, 2}));
    d.blocks = {record};
    showPanel(d);
    session().mutableState().expandedBlockID = blockID(1);
    session().mutableState().isExpandedBlockPresented = true;

    // Dropping it back into the same block captures nothing.
    const ApplicationDragPayload payload{appID(11), ApplicationDragSource::placement(placementID(50))};
    session().moveApplication(payload, ApplicationDropDestination::block(blockID(1)));
    EXPECT_FALSE(session().state().removedExpandedBlockSnapshot);

    EXPECT_TRUE(session().moveApplication(payload, ApplicationDropDestination::page(pageID(1), {8, 5})));
    // The store drops a manual block once it is empty: the overlay closes on the capture.
    ASSERT_FALSE(store->blockSnapshot(blockID(1)));
    ASSERT_TRUE(session().state().removedExpandedBlockSnapshot);
    EXPECT_EQ(session().state().removedExpandedBlockSnapshot->record.id, blockID(1));
    EXPECT_FALSE(session().state().isExpandedBlockPresented);
}

TEST_F(PanelTest, EditModeSwitchesClearTheSearchAndAClickOnEmptySpaceLeavesEditModeOrCloses) {
    showPanel();
    model->searchQuery.set("ma");
    session().mutableState().editingError = "old";
    session().toggleEditing();
    EXPECT_EQ(model->searchQuery.value(), "");
    EXPECT_EQ(store->interactionMode(), Mode::editing);
    EXPECT_FALSE(session().state().editingError);

    // Typing a first character leaves edit mode.
    model->searchQuery.set("n");
    settle();
    EXPECT_EQ(store->interactionMode(), Mode::browsing);

    model->searchQuery.set("");
    settle();
    store->setEditing(true);
    harness->click({1400, 120});  // empty space below the toolbar's right end
    settle();
    EXPECT_EQ(store->interactionMode(), Mode::browsing);
    EXPECT_EQ(dismissals, 0);
    harness->click({1400, 120});
    settle();
    EXPECT_EQ(dismissals, 1);
}

// A failed save is shown where errors show now, as a failed undo is.
TEST_F(PanelTest, HistoryAndSaveErrorsReachTheSurfaceOnScreen) {
    showPanel();
    // The document's place becomes a folder: the next save fails.
    std::filesystem::remove(filePath());
    std::filesystem::create_directories(filePath() + "/taken");
    store->setEditing(true);
    ASSERT_TRUE(session().movePlacement(placementID(0), pageID(1), {8, 5}, {}));
    advance(0.3);
    settle();
    ASSERT_TRUE(store->lastPersistenceError());
    ASSERT_TRUE(session().state().editingError);
    EXPECT_EQ(*session().state().editingError, *store->lastPersistenceError());

    // With the settings overlay up, a failed undo goes to its message line.
    session().mutableState().isShowingSettings = true;
    loginItem.refuses = false;
    store->setLaunchAtLogin(true);
    loginItem.refuses = true;
    EXPECT_FALSE(store->undo());
    settle();
    ASSERT_TRUE(store->lastHistoryError());
    ASSERT_TRUE(session().state().settingsError);
    EXPECT_EQ(*session().state().settingsError, *store->lastHistoryError());
}

TEST_F(PanelTest, AnotherLanguageMakesAFreshContentAndTheSearchTextSurvives) {
    showPanel();
    model->searchQuery.set("ma");
    settle();
    auto before = session().content();
    const std::string language = session().contentLanguage();
    DashboardLocalization::shared().setPreference(language == "ru" ? "en" : "ru");
    settle();
    EXPECT_NE(session().content(), before);
    EXPECT_FALSE(before->superview());
    EXPECT_EQ(model->searchQuery.value(), "ma");
    EXPECT_TRUE(content().hasPendingSearch()) << "the fresh content searches again for the standing text";
    DashboardLocalization::shared().setPreference("system");
    settle();
}

}  // namespace
}  // namespace vintrel::testing

namespace vintrel::testing {
namespace {

// The root holds the last reference to the model: its views still observing the model's update
// notice must let go of it before the model goes.
TEST_F(PanelTest, TheRootOutlivesNothingItObserves) {
    showPanel();
    model->updateNotice().present("2.0", [] {}, [] {});
    settle();
    harness.reset();
    window->orderOut();
    model.reset();
    store.reset();
    view.reset();
    window.reset();
    foundation::MainQueue::drain();
    SUCCEED();
}

}  // namespace
}  // namespace vintrel::testing
