// Applications arriving on the pages: which system drags the pages take, how an arriving
// application is targeted, and its drop, from an expanded block's cell (a fake one) and from a
// search result, the owner answering through a real store.
#include <filesystem>

#include "FakeExpandedCell.h"
#include "PagerFixture.h"
#include "document/DashboardPersistence.h"
#include "pager/ApplicationMerge.h"
#include "pager/ApplicationPager.h"
#include "pager/ApplicationSystemDrag.h"
#include "pager/BlockDrag.h"
#include "pager/BlockOpening.h"
#include "pager/CompactBlockDropPreviews.h"
#include "pager/DragLayout.h"
#include "pager/DragOverlays.h"
#include "pager/DropSettlements.h"
#include "pager/DropTargetGeometry.h"
#include "pager/ExpandedApplicationDragScene.h"
#include "pager/IncomingDrops.h"
#include "pager/IncomingLandings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/LaunchPanel.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"
#include "store/DashboardStore.h"
#include "support/TemporaryFolder.h"

namespace vintrel {
namespace {

using graphics::Point;
using graphics::Rect;
using testing::appID;
using testing::blockID;
using testing::pageID;
using testing::placementID;
namespace Op = ui::DragOperations;

// One page: a manual block of three applications (2 × 2 at the top left), an automatic block
// of every application below it, six tiles along the top row; a second page of three tiles.
DashboardDocument incomingFixtureDocument() {
    DashboardDocument d;
    d.settings = DashboardSettings::defaults();
    d.settings.gridSize = {9, 6};
    for (int n : {0, 1, 2, 3, 4, 5, 20, 21, 22, 100, 101, 102, 7}) {
        ApplicationReference r;
        r.id = appID(n);
        r.lastKnownURL = testing::fixtureApp(n).url;
        r.lastKnownName = "App " + std::to_string(n);
        d.applications.push_back(r);
    }
    BlockContent manual = BlockContent::manual();
    for (int i = 0; i < 3; ++i) manual.placements.push_back({placementID(200 + i), appID(100 + i), {i % 2, i / 2}});
    d.blocks.push_back(testing::block(1, BlockKinds::manualGroup, manual));
    d.blocks.push_back(testing::block(2, BlockKinds::manualGroup, BlockContent{BlockSourceDescriptor::allApplications(), {}}));
    DashboardPage first{pageID(1), {testing::blockTile(1, 1, {0, 0}, {2, 2}), testing::blockTile(2, 2, {0, 2}, {2, 2})}};
    for (int i = 0; i < 6; ++i) first.placements.push_back(testing::tile(10 + i, i, {3 + i, 0}));
    DashboardPage second{pageID(2), {}};
    for (int i = 0; i < 3; ++i) second.placements.push_back(testing::tile(30 + i, 20 + i, {i, 0}));
    d.pages = {first, second};
    return d;
}

class PagerIncomingDragTest : public testing::PagerTest {
protected:
    void SetUp() override {
        PagerTest::SetUp();
        ASSERT_TRUE(folder.created());
        ui::Application::shared().setReduceMotionForTesting(false);
        foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
        open();
    }
    // A fresh store from the fixture document, shown on page 0, and a fresh cell dragging the
    // manual block's second application.
    void open() {
        // Each store gets a folder of its own: the previous one may still be writing its last
        // save in the background.
        store.reset();
        const auto storeFolder = folder / ("store-" + std::to_string(++opened));
        std::filesystem::create_directories(storeFolder);
        const DashboardPersistence persistence{foundation::FileUrl::fromPath(storeFolder + "/Dashboard.json")};
        persistence.save(incomingFixtureDocument());
        std::vector<AppItem> installed;
        for (const auto& r : incomingFixtureDocument().applications)
            installed.push_back(testing::fixtureApp(std::stoi(r.lastKnownName.substr(4))));
        DashboardLoginItemService login;
        login.isEnabled = [] { return false; };
        login.setEnabled = [](bool) {};
        DashboardStore::Environment environment;
        environment.bundleModificationDate = [](const foundation::FileUrl&) { return std::optional<foundation::Date>(); };
        environment.lastUsedDate = [](const std::string&) { return std::optional<foundation::Date>(); };
        environment.preferredLanguages = [] { return std::vector<std::string>{"en"}; };
        store = DashboardStore::create(std::move(installed), persistence, login, environment);
        hand();
        cell = std::make_shared<testing::FakeExpandedCell>();
        cell->dragged = blockApplication(1);
        cell->shown = cell->dragged;
        cell->block = blockID(1);
        cell->context->setExtracting(true);
    }
    void TearDown() override {
        ui::WindowTestHarness::setSystemDragHandler(nullptr);
        window->setContentView(ui::View::create());
        store.reset();
        ui::Application::shared().setReduceMotionForTesting(std::nullopt);
        foundation::UserDefaults::setStandard(nullptr);
        PagerTest::TearDown();
    }
    // The search results: a second pager in front of the main one, hidden as the panel does
    // once a result is dragged, drawn; with where a press takes the result of placement 13
    // (an empty point when it shows none).
    struct SearchResults {
        std::shared_ptr<ApplicationPagerHost> host;
        std::shared_ptr<ApplicationPagerView> pager;
        Point press;
    };
    SearchResults showSearchResults(std::function<void()> onDragBegan, std::function<void()> onDragEnded = {}) {
        SearchResults results;
        results.host = ApplicationPagerHost::create({0, 0, 1512, 982});
        window->contentView()->addSubview(results.host);
        ApplicationPager value = this->value(store->renderSnapshot());
        value.onSearchDragBegan = [host = results.host, onDragBegan] {
            if (onDragBegan) onDragBegan();
            host->setHidden(true);
        };
        value.onSearchDragEnded = std::move(onDragEnded);
        results.host->setPager(value);
        window->displayIfNeeded();
        harness->step(0.5);  // the results render a few tiles per frame
        results.pager = results.host->pagerView();
        for (const auto& h : results.pager->pageHitRects()[0])
            if (h.placement.id == placementID(13)) results.press = results.pager->convertPointTo(h.rect.center(), nullptr);
        return results;
    }
    // The owner's value over the store, handed down with one layout pass.
    void hand(bool search = false) {
        ApplicationPager value = this->value(store->renderSnapshot());
        value.onMoveApplication = [this](const ApplicationDragPayload& payload, const ApplicationDropDestination& d) {
            proposals.push_back({payload, d});
            if (refuses) return false;
            try {
                store->moveApplication(payload, d);
                return true;
            } catch (const std::exception&) {
                return false;
            }
        };
        value.currentSnapshot = [this] { return store->renderSnapshot(); };
        value.hiddenBlockID = hiddenBlock;
        if (search) {
            value.onSearchDragBegan = [this] { ++searchBegan; };
            value.onSearchDragEnded = [this] { ++searchEnded; };
        }
        host->setPager(value);
        window->displayIfNeeded();
        foundation::MainQueue::drain();
    }
    // The `index`th application of the manual block as its cell resolves it.
    ResolvedBlockApplication blockApplication(int index) {
        return {BlockApplicationPlacement{placementID(200 + index), appID(100 + index), {index % 2, index / 2}},
                ResolvedDashboardApplication{appID(100 + index), testing::fixtureApp(100 + index)}};
    }
    Rect cellFrame(GridPoint origin) { return *pager().gridGeometry()->frame(origin, {1, 1}); }
    // Screen points of a pager point (the window sits at the screen's origin).
    Point screen(Point p) { return window->convertPointToScreen(pager().convertPointTo(p, nullptr)); }
    const ApplicationPagerView::HitRect& hit(const PlacementID& id) {
        for (const auto& hits : pager().pageHitRects())
            for (const auto& h : hits)
                if (h.placement.id == id) return h;
        throw std::logic_error("no such placement");
    }
    // A drag at a pager point as the destination sees it.
    struct Offer {
        std::shared_ptr<ui::DraggingSource> source;
        std::optional<std::string> bytes;
        ui::DragOperation mask = Op::move | Op::copy;
        bool inWindow = true;
        int sequence = 7;
    };
    std::unique_ptr<ui::DraggingInfo> drag(Point p, const Offer& offer) {
        auto item = ui::PasteboardItem::create();
        if (offer.bytes) item->setData(ApplicationDragPayload::pasteboardType, *offer.bytes);
        ui::DraggingInfo::State state;
        state.pasteboard = ui::Pasteboard::withItems({item});
        state.source = offer.source;
        state.sourceMask = offer.mask;
        state.location = pager().convertPointTo(p, nullptr);
        if (offer.inWindow) state.window = window;
        state.sequenceNumber = offer.sequence;
        return std::make_unique<ui::DraggingInfo>(std::move(state));
    }
    static std::string bytes(const ApplicationDragPayload& payload) { return payload.pasteboardData(); }
    std::optional<std::pair<std::size_t, GridPoint>> stored(const ApplicationID& id) {
        const auto& pages = store->document().pages;
        for (std::size_t i = 0; i < pages.size(); ++i)
            for (const auto& p : pages[i].placements)
                if (p.item == DashboardItemReference::application(id)) return std::pair{i, p.origin};
        return std::nullopt;
    }

    test_support::TemporaryFolder folder;
    std::shared_ptr<DashboardStore> store;
    std::vector<std::pair<ApplicationDragPayload, ApplicationDropDestination>> proposals;
    bool refuses = false;
    int searchBegan = 0, searchEnded = 0;
    int opened = 0;
    std::optional<BlockID> hiddenBlock;  // the block open in the overlay
    std::shared_ptr<testing::FakeExpandedCell> cell;
};

TEST_F(PagerIncomingDragTest, OnlyTheLaunchersOwnDragsAreTaken) {
    const ApplicationDragPayload fromBlock{appID(101), ApplicationDragSource::placement(placementID(201))};
    const ApplicationDragPayload automatic{appID(3), ApplicationDragSource::automaticBlock(blockID(2))};
    const Point at = cellFrame({4, 3}).center();
    struct Case {
        const char* name;
        Offer offer;
        bool allowsExtraction;
        bool pressed;  // an in-grid press is pending
        bool taken;
    };
    const Case cases[] = {
        {"a cell's application", {cell, bytes(fromBlock)}, true, false, true},
        {"while a press is pending", {cell, bytes(fromBlock)}, true, true, false},
        {"no destination window", {cell, bytes(fromBlock), Op::move, false}, true, false, false},
        {"no payload", {cell, std::nullopt}, true, false, false},
        {"an oversized payload", {cell, std::string(5000, ' ')}, true, false, false},
        {"a move offered only as a copy", {cell, bytes(fromBlock), Op::copy}, true, false, false},
        {"a cell refusing extraction", {cell, bytes(fromBlock)}, false, false, false},
        {"another block's placement", {cell, bytes({appID(101), ApplicationDragSource::placement(placementID(10))})}, true, false, false},
        {"an automatic block's application", {cell, bytes(automatic)}, true, false, true},
        {"an automatic block's copy offered as a move", {cell, bytes(automatic), Op::move}, true, false, false},
        {"an application the block does not show", {cell, bytes({appID(77), ApplicationDragSource::automaticBlock(blockID(2))})}, true, false, false},
        {"the search results without a search drag", {host->pagerView(), bytes({appID(3), ApplicationDragSource::search()})}, true, false, false},
    };
    for (const auto& c : cases) {
        cell->allowsPageExtraction = c.allowsExtraction;
        if (c.pressed) harness->mouseDown(pager().convertPointTo(hit(placementID(12)).rect.center(), nullptr));
        EXPECT_EQ(pager().incomingDrops().payload(*drag(at, c.offer)).has_value(), c.taken) << c.name;
        if (c.pressed) harness->mouseUp(pager().convertPointTo(hit(placementID(12)).rect.center(), nullptr));
    }

    // Another program's drag is refused before its bytes are transferred.
    int reads = 0;
    ui::DraggingInfo::State state;
    state.pasteboard = ui::Pasteboard::offered({std::string(ApplicationDragPayload::pasteboardType)},
                                               [&](const std::string&) -> std::optional<std::string> {
                                                   ++reads;
                                                   return bytes(fromBlock);
                                               });
    state.sourceMask = Op::move | Op::copy;
    state.location = pager().convertPointTo(at, nullptr);
    state.window = window;
    ui::DraggingInfo foreign(std::move(state));
    EXPECT_EQ(pager().draggingEntered(foreign), Op::none);
    EXPECT_EQ(pager().draggingUpdated(foreign), Op::none);
    EXPECT_FALSE(pager().performDragOperation(foreign));
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(pager().hasActiveItemDrag());
}

TEST_F(PagerIncomingDragTest, AnArrivingApplicationIsTargetedLikeATile) {
    pager().incomingDrops().setExpandedSource(cell);
    const auto& manual = hit(PlacementID(testing::placementID(1)));
    const auto& automatic = hit(PlacementID(testing::placementID(2)));
    const ApplicationDragPayload payload{appID(101), ApplicationDragSource::placement(placementID(201))};
    auto move = [&](Point p) { pager().incomingDrops().updateExpandedCellDrag(cell, screen(p)); };
    const Point start = cellFrame({5, 3}).center();
    move(start);
    const IncomingApplicationDrag* incoming = pager().incomingDrops().drag();
    ASSERT_NE(incoming, nullptr);
    EXPECT_EQ(incoming->payload, payload);
    EXPECT_EQ(incoming->previewPlacementID, placementID(201));
    // The block the application came from closes its gap at once.
    ASSERT_TRUE(pager().dropPreviews().extraction());
    EXPECT_EQ(pager().dropPreviews().extraction()->placementID, placementID(201));
    EXPECT_EQ(cell->context->connectedPager.lock().get(), &pager());

    // Without a dragged picture the pointer's cell is the target; resting there shows the
    // application in it.
    ASSERT_TRUE(pager().incomingDrops().drag()->destination);
    EXPECT_EQ(*pager().incomingDrops().drag()->destination,
              ApplicationDropDestination::page(pageID(1), {5, 3}));
    harness->step(0.5);
    ASSERT_TRUE(pager().dragLayout().previewPages());

    // Over another application's icon: a new block with it. The displacement shown before
    // puts the arriving application in its cell.
    const Point icon =
        DropTargetGeometry::applicationIconFrame(hit(placementID(13)).rect, store->document().settings).center();
    move(icon);
    ASSERT_TRUE(pager().incomingDrops().drag()->destination);
    const auto* merge = pager().incomingDrops().drag()->destination->newBlockValue();
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ(merge->targetPlacementID, placementID(13));
    EXPECT_EQ(merge->draggedOrigin, std::optional<GridPoint>(GridPoint{5, 3}));

    // A manual block takes it as an insertion; an automatic block shows an invalid outline.
    move(manual.rect.center());
    ASSERT_TRUE(pager().incomingDrops().drag()->destination);
    EXPECT_EQ(pager().incomingDrops().drag()->destination->kind(), ApplicationDropDestination::Case::blockInsertion);
    ASSERT_TRUE(pager().dropPreviews().insertion());
    move(automatic.rect.center());
    EXPECT_FALSE(pager().incomingDrops().drag()->destination);
    EXPECT_FALSE(pager().dropPreviews().insertion());
    EXPECT_GT(pager().dragOverlays().dropIndicator()->opacity(), 0);

    // Leaving the pages ends it with nothing left shown.
    move({-50, 200});
    EXPECT_EQ(pager().incomingDrops().drag(), nullptr);
    EXPECT_FALSE(pager().applicationMerge().glass().preview());
    EXPECT_FALSE(pager().dragLayout().previewPages());

    // An automatic block's application gets a new identity each time it comes back.
    cell->automatic = true;
    cell->block = blockID(2);
    move(start);
    ASSERT_NE(pager().incomingDrops().drag(), nullptr);
    const PlacementID first = pager().incomingDrops().drag()->previewPlacementID;
    move({-50, 200});
    move(start);
    ASSERT_NE(pager().incomingDrops().drag(), nullptr);
    EXPECT_NE(pager().incomingDrops().drag()->previewPlacementID, first);
    EXPECT_EQ(pager().incomingDrops().drag()->payload.source, ApplicationDragSource::automaticBlock(blockID(2)));
    pager().incomingDrops().finishExpandedCellDrag(false);
    EXPECT_FALSE(pager().hasActiveItemDrag());

    // Once the presentation has ended, a late move of the block's drag starts nothing.
    pager().incomingDrops().setExpandedSource(cell);
    pager().endPresentation();
    EXPECT_EQ(cell->context->ended, 1);
    move(start);
    EXPECT_EQ(pager().incomingDrops().drag(), nullptr);
    EXPECT_FALSE(pager().hasActiveItemDrag());
}

// An application held out of its block, off the pages, while the pages are built again (an
// earlier drop's landing ends after the look changed): the block drawn afresh still goes
// without it, and gets it back only when the drag ends without a drop.
TEST_F(PagerIncomingDragTest, AnApplicationHeldOutOfItsBlockStaysOutThroughARebuild) {
    auto heldOne = [&]() -> std::shared_ptr<layers::Layer> {
        for (const auto& target : hit(placementID(1)).blockApplicationTargets)
            if (target.application.placement.id == placementID(201)) return target.layer;
        return nullptr;
    };
    pager().dropSettlements().beginLanding();
    pager().incomingDrops().setExpandedSource(cell);
    pager().incomingDrops().updateExpandedCellDrag(cell, screen(cellFrame({5, 3}).center()));
    ASSERT_TRUE(heldOne());
    EXPECT_EQ(heldOne()->opacity(), 0);
    pager().incomingDrops().updateExpandedCellDrag(cell, screen({-50, 200}));
    ASSERT_EQ(pager().incomingDrops().drag(), nullptr);

    DashboardSettings settings = store->document().settings;
    settings.hidesApplicationTitles = !settings.hidesApplicationTitles;
    store->updateSettings(settings);
    const auto before = heldOne();
    hand();
    EXPECT_TRUE(pager().needsPageRebuild());
    pager().finishDropSettlement();
    ASSERT_FALSE(pager().needsPageRebuild());
    ASSERT_TRUE(heldOne());
    ASSERT_NE(heldOne(), before);  // drawn afresh
    EXPECT_EQ(heldOne()->opacity(), 0);
    // Gone at once, as before the build: no fade shows it leaving a second time.
    EXPECT_FALSE(heldOne()->animation("compactOverflowFade"));

    pager().incomingDrops().finishExpandedCellDrag(false);
    EXPECT_EQ(heldOne()->opacity(), 1);
}

TEST_F(PagerIncomingDragTest, TheSettingsBlockAndTheGapsBetweenCellsTakeNothing) {
    page = 2;
    host->setPager(value(testing::threePages()));
    window->displayIfNeeded();
    foundation::MainQueue::drain();
    ASSERT_EQ(pager().currentPage(), 2);
    pager().incomingDrops().setExpandedSource(cell);
    // The settings block: an outline marked invalid, nothing proposed.
    pager().incomingDrops().updateExpandedCellDrag(cell, screen(hit(placementID(3)).rect.center()));
    ASSERT_NE(pager().incomingDrops().drag(), nullptr);
    EXPECT_FALSE(pager().incomingDrops().drag()->destination);
    EXPECT_GT(pager().dragOverlays().dropIndicator()->opacity(), 0);
    // Without a dragged picture the pointer picks the cell: between two cells there is none.
    const Rect a = cellFrame({6, 4}), b = cellFrame({7, 4});
    ASSERT_GT(b.minX() - a.maxX(), 1);
    pager().incomingDrops().updateExpandedCellDrag(cell, screen({(a.maxX() + b.minX()) / 2, a.midY()}));
    ASSERT_NE(pager().incomingDrops().drag(), nullptr);
    EXPECT_FALSE(pager().incomingDrops().drag()->destination);
    EXPECT_EQ(pager().dragOverlays().dropIndicator()->opacity(), 0);
    pager().incomingDrops().finishExpandedCellDrag(false);
}

TEST_F(PagerIncomingDragTest, ADropFromAnExpandedBlockMovesTheApplicationAndSettlesOnce) {
    pager().incomingDrops().setExpandedSource(cell);
    const Point target = cellFrame({6, 3}).center();
    pager().incomingDrops().updateExpandedCellDrag(cell, screen(target));
    harness->step(0.5);

    // Refused by the store: nothing changes, the settlement ends at once.
    refuses = true;
    EXPECT_FALSE(pager().incomingDrops().performExpandedCellDrop(cell, screen(target)));
    EXPECT_EQ(pager().dropSettlements().active(), 0);
    EXPECT_FALSE(cell->context->dashboardDropCommitted());

    // Taken, with the cell's scene to land in: the cell lands it, the pages wait for it.
    refuses = false;
    cell->scene = ExpandedApplicationDragScene::create(window, true);
    ASSERT_TRUE(pager().incomingDrops().performExpandedCellDrop(cell, screen(target)));
    EXPECT_EQ(stored(appID(101)), (std::pair<std::size_t, GridPoint>{0, {6, 3}}));
    EXPECT_TRUE(cell->context->dashboardDropCommitted());
    ASSERT_EQ(cell->landings.size(), 1u);
    const Rect frame = window->convertRectToScreen(pager().convertRectTo(cellFrame({6, 3}), nullptr));
    EXPECT_EQ(cell->landings[0].screenFrame, frame);
    EXPECT_EQ(cell->landings[0].operation, Op::move);
    EXPECT_TRUE(cell->landings[0].usesDestinationCaptionImmediately);
    EXPECT_EQ(pager().dropSettlements().active(), 1);
    EXPECT_EQ(pager().incomingDrops().drag(), nullptr);

    // The drag ends before its landing: the rebuild waits for the settlement.
    pager().incomingDrops().finishExpandedCellDrag(true);
    EXPECT_TRUE(pager().needsPageRebuild());
    cell->finishLanding();
    EXPECT_EQ(pager().dropSettlements().active(), 0);
    EXPECT_FALSE(pager().needsPageRebuild());
    EXPECT_FALSE(pager().hasActiveItemDrag());
}

TEST_F(PagerIncomingDragTest, ASystemDropFromACellSettlesOnceWhoeverFinishesIt) {
    const ApplicationDragPayload payload{appID(102), ApplicationDragSource::placement(placementID(202))};
    cell->dragged = blockApplication(2);
    cell->scene = ExpandedApplicationDragScene::create(window, true);
    const Point target = cellFrame({6, 4}).center();
    auto info = drag(target, {cell, bytes(payload)});
    EXPECT_EQ(pager().draggingEntered(*info), Op::move);
    harness->step(0.5);
    EXPECT_EQ(pager().draggingUpdated(*info), Op::move);
    ASSERT_TRUE(pager().prepareForDragOperation(*info));
    EXPECT_FALSE(info->animatesToDestination);  // the cell lands it itself
    ASSERT_TRUE(pager().performDragOperation(*info));
    EXPECT_EQ(stored(appID(102)), (std::pair<std::size_t, GridPoint>{0, {6, 4}}));
    EXPECT_TRUE(pager().isSettlingNativeDrop(7));
    EXPECT_EQ(pager().dropSettlements().active(), 1);
    // Concluding waits for the cell's landing, which then settles; a second finish does nothing.
    pager().concludeDragOperation(*info);
    EXPECT_EQ(pager().dropSettlements().active(), 1);
    cell->finishLanding();
    EXPECT_EQ(pager().dropSettlements().active(), 0);
    EXPECT_FALSE(pager().isSettlingNativeDrop(7));
    cell->finishLanding();
    pager().concludeDragOperation(*info);
    EXPECT_EQ(pager().dropSettlements().active(), 0);
    pager().draggingEnded(*info);
    EXPECT_FALSE(pager().hasActiveItemDrag());
}

// The last application of a block open in the overlay, dropped on the page, by the cell's own
// drag or as a system drag: the emptied block's removal waits for the overlay to close, which
// takes the cell (and the landing it was given) away while the picture still flies. The
// picture flies on, the drop settles when the landing is over, and the page then shows the
// application where it was dropped, taking clicks again.
TEST_F(PagerIncomingDragTest, TheLastApplicationOfAnOpenedBlockSettlesThoughItsCellGoesMidLanding) {
    for (const bool systemDrop : {false, true}) {
        SCOPED_TRACE(systemDrop ? "a system drop" : "the cell's own drop");
        hiddenBlock.reset();
        open();
        for (int n : {200, 202})
            store->moveApplication({appID(n - 100), ApplicationDragSource::placement(placementID(n))},
                                   ApplicationDropDestination::firstAvailablePage());
        hiddenBlock = blockID(1);
        hand();
        cell->scene = ExpandedApplicationDragScene::create(window, true);
        const std::weak_ptr<ExpandedApplicationDragScene> scene = cell->scene;
        const Point target = cellFrame({6, 3}).center();
        std::unique_ptr<ui::DraggingInfo> info;
        if (systemDrop) {
            info = drag(target, {cell, bytes({appID(101), ApplicationDragSource::placement(placementID(201))})});
            EXPECT_EQ(pager().draggingEntered(*info), Op::move);
            harness->step(0.5);
            EXPECT_EQ(pager().draggingUpdated(*info), Op::move);
            ASSERT_TRUE(pager().prepareForDragOperation(*info));
            ASSERT_TRUE(pager().performDragOperation(*info));
            pager().concludeDragOperation(*info);
        } else {
            pager().incomingDrops().setExpandedSource(cell);
            pager().incomingDrops().updateExpandedCellDrag(cell, screen(target));
            harness->step(0.5);
            ASSERT_TRUE(pager().incomingDrops().performExpandedCellDrop(cell, screen(target)));
        }
        EXPECT_EQ(stored(appID(101)), (std::pair<std::size_t, GridPoint>{0, {6, 3}}));
        ASSERT_EQ(cell->landings.size(), 1u);
        EXPECT_TRUE(pager().blockOpening().hasPendingEmptyBlockRemoval());
        EXPECT_EQ(pager().dropSettlements().active(), 1);

        // The overlay has closed: the block's removal plays, and the cell goes with the overlay.
        pager().completeBlockCollapse(blockID(1));
        if (info) pager().draggingEnded(*info);
        info.reset();
        cell.reset();
        foundation::MainQueue::drain();
        EXPECT_FALSE(scene.expired()) << "the flying picture went with its cell";
        EXPECT_EQ(pager().dropSettlements().active(), 1);
        harness->step(ExpandedApplicationDragScene::kLandingDuration);
        EXPECT_TRUE(scene.expired());
        EXPECT_EQ(pager().dropSettlements().active(), 0);
        EXPECT_FALSE(pager().hasActiveItemDrag());
        EXPECT_FALSE(pager().needsPageRebuild());
        EXPECT_FALSE(pager().blockOpening().hasPendingEmptyBlockRemoval());

        // Drawn where it was dropped, and a click launches it.
        const auto& placements = store->document().pages[0].placements;
        const auto placed = std::find_if(placements.begin(), placements.end(), [](const GridPlacement& p) {
            return p.item == DashboardItemReference::application(appID(101));
        });
        ASSERT_NE(placed, placements.end());
        EXPECT_EQ(hit(placed->id).rect, cellFrame({6, 3}));
        launches.clear();
        harness->click(target);
        harness->step(0.3);
        EXPECT_EQ(launches, (std::vector<std::string>{"/Applications/App101.app"}));
    }
}

TEST_F(PagerIncomingDragTest, ASearchResultLandsOverItsOwnPagerAndItsEndWaitsForTheLanding) {
    struct Row {
        const char* name;
        bool ontoApplication;  // onto another application's icon (else a free cell)
    };
    for (const Row& row : {Row{"on a free cell", false}, Row{"onto another application", true}}) {
        SCOPED_TRACE(row.name);
        searchBegan = searchEnded = 0;
        const auto [searchHost, search, press] = showSearchResults([this] { ++searchBegan; }, [this] { ++searchEnded; });
        ASSERT_TRUE(search->isSearchResultsPager());
        EXPECT_EQ(ApplicationPagerView::dashboardPager(window->contentView()).get(), &pager());
        ASSERT_NE(press, Point()) << "no search result of placement 13";
        const Point target = pager().convertPointTo(
            row.ontoApplication
                ? DropTargetGeometry::applicationIconFrame(hit(placementID(12)).rect, store->document().settings).center()
                : cellFrame({7, 3}).center(),
            nullptr);
        const std::size_t blocksBefore = store->document().blocks.size();
        harness->mouseDown(press);
        harness->mouseDragged({press.x + 6, press.y - 6});
        ASSERT_EQ(searchBegan, 1);
        harness->mouseDragged(target);
        harness->step(0.5);
        harness->mouseDragged(target);
        ASSERT_NE(pager().incomingDrops().drag(), nullptr);
        EXPECT_EQ(pager().incomingDrops().drag()->payload.source, ApplicationDragSource::search());
        // The search results never take a drop themselves.
        EXPECT_TRUE(search->registeredDraggedTypes().empty());
        ASSERT_TRUE(harness->dragImageVisible());
        const Rect held = harness->dragImageFrame();
        harness->mouseUp(target);
        // The drag's image stays over the landing until our windows have drawn it, as the
        // landing starts: with its caption only where the landing starts with one.
        ASSERT_TRUE(harness->dragImageVisible());
        const Rect left = harness->dragImageFrame();
        EXPECT_EQ(left.maxY(), held.maxY());
        if (row.ontoApplication) EXPECT_LT(left.height(), held.height() - 10);
        else EXPECT_EQ(left, held);

        if (row.ontoApplication) {
            // A new block of the two; the result's caption leaves with the drop instead of
            // standing over the target's as that fades: only a caption of the cell it lands in
            // may come in.
            EXPECT_EQ(store->document().blocks.size(), blocksBefore + 1);
            const auto& scene = search->incomingLandings().nativeLandingScene();
            ASSERT_TRUE(scene && scene->artwork());
            const auto& drawn = scene->artwork()->sublayers();
            ASSERT_FALSE(drawn.empty());
            for (std::size_t i = 1; i < drawn.size(); ++i)
                EXPECT_EQ(drawn[i]->presentationProperties().opacity, 0) << drawn[i]->name();
        } else {
            // A copy at the cell; the result it came from was never hidden.
            bool placed = false;
            for (const auto& p : store->document().pages[0].placements)
                placed = placed || (p.item == DashboardItemReference::application(appID(3)) && p.origin == GridPoint{7, 3});
            EXPECT_TRUE(placed);
        }
        // The drag has ended meanwhile, but its end waits for the landing over the results.
        EXPECT_TRUE(search->hasNativeApplicationLandingScene());
        EXPECT_EQ(searchEnded, 0);
        EXPECT_EQ(pager().dropSettlements().active(), 1);
        harness->step(1);
        EXPECT_FALSE(search->hasNativeApplicationLandingScene());
        EXPECT_EQ(searchEnded, 1);
        EXPECT_EQ(pager().dropSettlements().active(), 0);
        EXPECT_FALSE(pager().hasActiveItemDrag());
        search->incomingLandings().finishNativeLanding();
        EXPECT_EQ(searchEnded, 1);
        searchHost->removeFromSuperview();
        window->displayIfNeeded();
        harness->step(0.5);
    }
}

// In the launcher's own window, a search result dropped onto an application lands there too:
// a window of its own for the landing, mapped at the drop, showed nothing until X had exposed
// it (about 50 ms), while the page went on with the landing beneath the drag's still image, so
// the target's icon was seen hidden under the dragged one.
class PagerIncomingDragInLauncherTest : public PagerIncomingDragTest {
protected:
    std::shared_ptr<ui::Window> makeWindow() override {
        auto launcher = LaunchPanel::create();
        launcher->setFrame({0, 0, 1512, 982}, false);
        return launcher;
    }
};

TEST_F(PagerIncomingDragInLauncherTest, ASearchResultLandsInTheLaunchersOwnWindow) {
    const auto [searchHost, search, press] = showSearchResults(nullptr);
    ASSERT_NE(press, Point()) << "no search result of placement 13";
    const Point target = pager().convertPointTo(
        DropTargetGeometry::applicationIconFrame(hit(placementID(12)).rect, store->document().settings).center(), nullptr);
    const std::size_t windowsBefore = ui::WindowRegistry::shared().orderedWindows().size();
    harness->mouseDown(press);
    harness->mouseDragged({press.x + 6, press.y - 6});
    harness->mouseDragged(target);
    harness->step(0.5);
    harness->mouseDragged(target);
    harness->mouseUp(target);
    const auto& scene = search->incomingLandings().nativeLandingScene();
    ASSERT_TRUE(scene && scene->artwork());
    EXPECT_TRUE(scene->panel() == window) << "the landing flies in a window of its own";
    EXPECT_EQ(ui::WindowRegistry::shared().orderedWindows().size(), windowsBefore) << "the landing opened a window";
    harness->step(1);
    EXPECT_FALSE(search->hasNativeApplicationLandingScene());
    searchHost->removeFromSuperview();
    window->displayIfNeeded();
    harness->step(0.5);
}

}  // namespace
}  // namespace vintrel
