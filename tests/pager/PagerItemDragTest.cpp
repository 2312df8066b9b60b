// Tiles, blocks and applications picked out of blocks dragged on the pages by the pointer, the
// owner answering through a real store in a temporary folder.
#include "PagerFixture.h"
#include "blocks/CompactBlockRenderResult.h"
#include "document/DashboardPersistence.h"
#include "pager/ApplicationMerge.h"
#include "pager/ApplicationPager.h"
#include "pager/BlockDrag.h"
#include "pager/BlockOpening.h"
#include "pager/CompactBlockDropPreviews.h"
#include "pager/DashboardInitialGridAnimation.h"
#include "pager/DragLayout.h"
#include "pager/DragOverlays.h"
#include "pager/DragPreviewArtwork.h"
#include "pager/DropSettlements.h"
#include "pager/DropTargetGeometry.h"
#include "pager/GlassMotions.h"
#include "pager/ItemDrag.h"
#include "pager/Paging.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/SpringAnimation.h"
#include "platform/ui/GlassEffectView.h"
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
using testing::pageID;
using testing::placementID;

// What the pager proposed: a block move (placement) or an application move (destination).
struct Proposal {
    bool isApplication = false;
    PlacementID placement;
    PageID page;
    GridPoint origin;
    std::vector<PageID> added;
};

// Page 1: a manual group of three applications (2 × 2 at the top left), six tiles along the
// top row and one tile below the second of them; page 2: three tiles and a block of all
// applications.
DashboardDocument fixtureDocument() {
    DashboardDocument d;
    d.settings = DashboardSettings::defaults();
    d.settings.gridSize = {9, 6};
    const std::vector<int> apps = {0, 1, 2, 3, 4, 5, 6, 20, 21, 22, 100, 101, 102};
    for (int n : apps) {
        ApplicationReference r;
        r.id = appID(n);
        r.lastKnownURL = testing::fixtureApp(n).url;
        r.lastKnownName = "App " + std::to_string(n);
        d.applications.push_back(r);
    }
    BlockContent content = BlockContent::manual();
    for (int i = 0; i < 3; ++i) content.placements.push_back({placementID(200 + i), appID(100 + i), {i % 2, i / 2}});
    d.blocks.push_back(testing::block(1, BlockKinds::manualGroup, content));
    d.blocks.push_back(testing::block(2, BlockKinds::manualGroup, BlockContent{BlockSourceDescriptor::allApplications(), {}}));
    DashboardPage first{pageID(1), {testing::blockTile(1, 1, {0, 0}, {2, 2})}};
    for (int i = 0; i < 6; ++i) first.placements.push_back(testing::tile(10 + i, i, {3 + i, 0}));
    first.placements.push_back(testing::tile(16, 6, {4, 1}));
    DashboardPage second{pageID(2), {}};
    for (int i = 0; i < 3; ++i) second.placements.push_back(testing::tile(30 + i, 20 + i, {i, 0}));
    second.placements.push_back(testing::blockTile(2, 2, {4, 2}, {2, 2}));
    d.pages = {first, second};
    return d;
}

void expectNear(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

void expectNear(const Rect& a, const Rect& b) {
    expectNear(a.origin, b.origin);
    EXPECT_NEAR(a.width(), b.width(), 1e-9);
    EXPECT_NEAR(a.height(), b.height(), 1e-9);
}

class PagerItemDragTest : public testing::PagerTest {
protected:
    void SetUp() override {
        PagerTest::SetUp();
        ASSERT_TRUE(folder.created());
        ui::Application::shared().setReduceMotionForTesting(false);
        foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
        open(false);
    }
    void TearDown() override {
        window->setContentView(ui::View::create());
        store.reset();
        ui::Application::shared().setReduceMotionForTesting(std::nullopt);
        foundation::UserDefaults::setStandard(nullptr);
        PagerTest::TearDown();
    }

    // A fresh store from the fixture document, shown in the given mode on page 0.
    void open(bool editing) {
        isEditing = editing;
        proposals.clear();
        destinations.clear();
        hiddenBlock.reset();
        refuses = false;
        page = 0;
        // Each store gets a folder of its own: the previous one may still be writing its last
        // save in the background, and must never land in the next store's document.
        store.reset();
        const auto storeFolder = folder / ("store-" + std::to_string(++opened));
        std::filesystem::create_directories(storeFolder);
        const DashboardPersistence persistence{foundation::FileUrl::fromPath(storeFolder + "/Dashboard.json")};
        persistence.save(fixtureDocument());
        std::vector<AppItem> installed;
        for (const auto& r : fixtureDocument().applications)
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
    }
    // The owner's value over the store, handed down with one layout pass.
    void hand() {
        ApplicationPager value = this->value(store->renderSnapshot(), isEditing);
        value.onMovePlacement = [this](const PlacementID& p, const PageID& page, const GridPoint& o,
                                       const std::vector<PageID>& added) {
            proposals.push_back({false, p, page, o, added});
            if (refuses) return false;
            try {
                store->movePlacement(p, page, o, added);
                return true;
            } catch (const std::exception&) {
                return false;
            }
        };
        value.onMoveApplication = [this](const ApplicationDragPayload& payload, const ApplicationDropDestination& d) {
            destinations.push_back(d);
            const auto* destination = d.pageValue();
            if (!destination) {
                if (refuses) return false;
                try {
                    store->moveApplication(payload, d);
                    return true;
                } catch (const std::exception&) {
                    return false;
                }
            }
            proposals.push_back({true, payload.source->placementID().value_or(PlacementID()), destination->pageID, destination->origin,
                                 destination->additionalPageIDs});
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
        host->setPager(value);
        window->displayIfNeeded();
        foundation::MainQueue::drain();
    }

    Rect cell(GridPoint origin, GridSpan span = {1, 1}) { return *pager().gridGeometry()->frame(origin, span); }
    Point centre(GridPoint origin, GridSpan span = {1, 1}) { return cell(origin, span).center(); }
    // A point between two cells' centres, `t` of the way.
    Point between(GridPoint a, GridPoint b, double t) {
        const Point p = centre(a), q = centre(b);
        return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
    }
    // As `between`, slid across the line between the two cells (keeping how far along it the
    // point is) and downward, until it is over neither icon: an icon would make a merge.
    Point besideIcons(GridPoint a, GridPoint b, double t) {
        const Point p = between(a, b, t);
        const Point q = centre(b), o = centre(a);
        double nx = -(q.y - o.y), ny = q.x - o.x;
        if (ny > 0) nx = -nx, ny = -ny;
        const double n = std::hypot(nx, ny);
        const auto& settings = store->document().settings;
        for (double s = 0; s < cell(b).height(); s += 1) {
            const Point r{p.x + nx / n * s, p.y + ny / n * s};
            if (!DropTargetGeometry::applicationIconFrame(cell(a), settings).contains(r) &&
                !DropTargetGeometry::applicationIconFrame(cell(b), settings).contains(r))
                return r;
        }
        ADD_FAILURE() << "no point beside the icons";
        return p;
    }
    // A point of the cell below its tile's icon.
    Point belowIcon(GridPoint origin) {
        const Rect c = cell(origin);
        return {c.midX(), c.minY() + 0.05 * c.height()};
    }
    const ApplicationPagerView::HitRect* hitOf(const PlacementID& id) {
        for (const auto& hits : pager().pageHitRects())
            for (const auto& hit : hits)
                if (hit.placement.id == id) return &hit;
        return nullptr;
    }
    // Where the document has the placement: page index and origin.
    std::optional<std::pair<std::size_t, GridPoint>> stored(const PlacementID& id) {
        const auto& pages = store->document().pages;
        for (std::size_t i = 0; i < pages.size(); ++i)
            for (const auto& p : pages[i].placements)
                if (p.id == id) return std::pair{i, p.origin};
        return std::nullopt;
    }
    // Presses at `from`, moves through `path` in small steps as a mouse does, and releases at
    // the last point.
    void press(Point from) {
        at = from;
        harness->mouseDown(from);
    }
    void moveTo(Point to, int steps = 6) {
        const Point from = at;
        for (int i = 1; i <= steps; ++i) {
            at = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
            harness->mouseDragged(at);
        }
    }
    void settle(double seconds = 0.5) {
        for (double t = 0; t < seconds; t += 0.02) harness->step(0.02);
    }

    test_support::TemporaryFolder folder{"vintrel-pager-drag"};
    std::shared_ptr<DashboardStore> store;
    bool isEditing = false;
    int opened = 0;
    bool refuses = false;
    std::vector<Proposal> proposals;
    std::vector<ApplicationDropDestination> destinations;
    std::optional<BlockID> hiddenBlock;
    Point at;
};

// One table of pointer paths, in browsing and in edit mode: what is proposed, what the
// document holds after, where the preview lands and what the rebuilt page shows.
TEST_F(PagerItemDragTest, PointerPathsProposeAtMostOneMoveAndLandWhereTheStoreAgrees) {
    enum class Expect { nothing, application, block };
    struct Row {
        const char* name;
        int placement;                       // what is pressed (a block's application: 200 +)
        std::function<Point()> from;         // the press
        std::function<std::vector<Point>()> path;
        bool refuses;
        Expect expect;
        GridPoint origin;                    // where the document has it after
        bool fliesBack;
        std::optional<GridPoint> proposed = std::nullopt;  // when it differs from `origin`
    };
    const GridPoint tile10{3, 0};
    const auto rows = std::vector<Row>{
        {"tile to an empty cell", 10, [&] { return centre(tile10); }, [&] { return std::vector{centre({4, 3})}; }, false,
         Expect::application, {4, 3}, false},
        {"tile short of the neighbour's centre stays", 10, [&] { return centre(tile10); },
         [&] { return std::vector{besideIcons(tile10, {4, 0}, 0.9)}; }, false, Expect::nothing, tile10, false},
        {"tile past the neighbour's centre takes its cell", 10, [&] { return centre(tile10); },
         [&] { return std::vector{besideIcons(tile10, {4, 0}, 1.1)}; }, false, Expect::application, {4, 0}, false},
        {"diagonal neighbour, short of its centre", 10, [&] { return centre(tile10); },
         [&] { return std::vector{besideIcons(tile10, {4, 1}, 0.9)}; }, false, Expect::nothing, tile10, false},
        {"diagonal neighbour, past its centre", 10, [&] { return centre(tile10); },
         [&] { return std::vector{besideIcons(tile10, {4, 1}, 1.1)}; }, false, Expect::application, {4, 1}, false},
        {"block onto items", 1, [&] { return centre({0, 0}); },
         [&] { return std::vector{centre({5, 2})}; }, false, Expect::block, {5, 2}, false},
        {"tile back on its own cell", 10, [&] { return centre(tile10); },
         [&] { return std::vector{centre({6, 3}), centre(tile10)}; }, false, Expect::nothing, tile10, false},
        {"block back on its own cell", 1, [&] { return centre({0, 0}); },
         [&] { return std::vector{centre({4, 3}), centre({0, 0})}; }, false, Expect::nothing, {0, 0}, false},
        {"tile released outside the pager", 10, [&] { return centre(tile10); },
         [&] { return std::vector{Point{700, -40}}; }, false, Expect::nothing, tile10, true},
        {"the store refuses", 10, [&] { return centre(tile10); }, [&] { return std::vector{centre({4, 3})}; }, true,
         Expect::application, tile10, true, GridPoint{4, 3}},
        {"an application out of the manual block onto a cell", 200,
         [&] { return hitOf(placementID(1))->blockApplicationTargets[0].rect.center(); },
         [&] { return std::vector{centre({4, 4})}; }, false, Expect::application, {4, 4}, false},
        {"an application out of the manual block onto the free cell beside it", 200,
         [&] { return hitOf(placementID(1))->blockApplicationTargets[0].rect.center(); },
         [&] { return std::vector{centre({6, 4}), centre({2, 1})}; }, false, Expect::application, {2, 1}, false},
    };
    for (bool editing : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (editing ? " (edit mode)" : " (browsing)"));
            open(editing);
            refuses = row.refuses;
            const PlacementID id = placementID(row.placement);
            press(row.from());
            for (const Point& p : row.path()) moveTo(p);
            ASSERT_NE(pager().itemDrag().state(), nullptr);
            const auto state = *pager().itemDrag().state();
            harness->mouseUp(at);

            // Proposals.
            if (row.expect == Expect::nothing) {
                EXPECT_TRUE(proposals.empty());
            } else {
                ASSERT_EQ(proposals.size(), 1u);
                EXPECT_EQ(proposals[0].isApplication, row.expect == Expect::application);
                EXPECT_EQ(proposals[0].placement, id);
                EXPECT_EQ(proposals[0].page, pageID(1));
                EXPECT_EQ(proposals[0].origin, row.proposed.value_or(row.origin));
                EXPECT_TRUE(proposals[0].added.empty());
            }
            // The landing: home at full opacity, or onto the cell.
            ASSERT_TRUE(state.previewLayer);
            EXPECT_EQ(state.previewLayer->opacity(), 1);
            // A tile's preview takes its landing frame at once; a block's glass glides there
            // among the pages.
            const GridSpan span = row.placement == 1 ? GridSpan{2, 2} : GridSpan{1, 1};
            const Rect home = row.fliesBack ? state.originalFrame : cell(row.origin, span);
            if (!state.previewView) expectNear(state.previewLayer->frame().origin, home.origin);
            EXPECT_TRUE(pager().hasActiveItemDrag());
            settle();
            EXPECT_FALSE(pager().hasActiveItemDrag());
            if (state.previewView) expectNear(state.previewView->frame().origin, home.origin);

            // The document and the page drawn from it.
            hand();
            if (row.placement >= 200) {
                if (row.expect == Expect::application && !row.refuses) {
                    const auto where = stored(id);
                    ASSERT_TRUE(where);
                    EXPECT_EQ(where->second, row.origin);
                    ASSERT_TRUE(hitOf(id));
                    EXPECT_EQ(hitOf(id)->rect, cell(row.origin));
                }
                continue;
            }
            const auto where = stored(id);
            ASSERT_TRUE(where);
            EXPECT_EQ(where->first, 0u);
            EXPECT_EQ(where->second, row.origin);
            ASSERT_TRUE(hitOf(id));
            EXPECT_EQ(hitOf(id)->rect, cell(row.origin, span));
            EXPECT_TRUE(pager().dropSettlements().pendingPreviews().empty());
            EXPECT_EQ(pager().dragLayout().previewPages(), std::nullopt);
        }
    }
}

TEST_F(PagerItemDragTest, OthersMoveAsideOnlyAfterTheHeldTileRestsHalfASecond) {
    struct Row {
        const char* name;
        double jitter;
        bool displaces;
    };
    for (const Row row : {Row{"1.9-point jitter counts as rest", 1.9, true}, Row{"2-point moves never rest", 2.0, false}}) {
        SCOPED_TRACE(row.name);
        open(false);
        press(centre({3, 0}));
        moveTo(belowIcon({5, 0}));  // over tile 12, clear of its icon
        const Point held = at;
        ASSERT_TRUE(pager().dragLayout().displacement().pending());
        for (int i = 0; i < 12; ++i) {
            harness->step(0.05);
            at = {held.x + (i % 2 ? row.jitter : 0), held.y};
            harness->mouseDragged(at);
            if (i == 8) {
                // 0.45 s after the request: nothing has moved yet.
                EXPECT_FALSE(pager().dragLayout().previewPages());
            }
        }
        EXPECT_EQ(pager().dragLayout().previewPages().has_value(), row.displaces);
        harness->mouseUp(at);
        settle();
        hand();
    }
}

TEST_F(PagerItemDragTest, ABlockPushesAsideAtOnce) {
    press(centre({0, 0}));
    moveTo(centre({4, 1}));
    ASSERT_TRUE(pager().dragLayout().previewPages());
    EXPECT_FALSE(pager().dragLayout().displacement().pending());
    // Nothing reaches the document before the release.
    EXPECT_EQ(stored(placementID(1))->second, (GridPoint{0, 0}));
    harness->mouseUp(at);
    settle();
}

TEST_F(PagerItemDragTest, ATileHeldAtTheLastPagesEdgeLandsOnANewPage) {
    open(false);
    page = 1;
    hand();
    ASSERT_EQ(pager().currentPage(), 1);
    press(centre({1, 0}));
    moveTo({1480, 500});
    settle(0.6 + 0.5);  // the dwell, then the turn
    ASSERT_EQ(pager().currentPage(), 2);
    moveTo(centre({2, 2}));
    harness->mouseUp(at);
    ASSERT_EQ(proposals.size(), 1u);
    ASSERT_EQ(proposals[0].added.size(), 1u);
    EXPECT_EQ(proposals[0].page, proposals[0].added[0]);
    EXPECT_EQ(proposals[0].origin, (GridPoint{2, 2}));
    settle();
    ASSERT_EQ(store->document().pages.size(), 3u);
    EXPECT_EQ(store->document().pages[2].id, proposals[0].added[0]);
    EXPECT_EQ(stored(placementID(31))->first, 2u);
}

// The pages turn by a held item from rest, whatever speed the pointer's own paging left.
TEST_F(PagerItemDragTest, AHeldItemTurnsThePageFromRest) {
    // The pointer turns to the second page with a quick swipe across empty space.
    press(centre({4, 4}));
    for (int i = 1; i <= 8; ++i) {
        harness->step(0.01);
        moveTo({at.x - 60, at.y}, 1);
    }
    harness->mouseUp(at);
    settle(0.8);
    ASSERT_EQ(pager().currentPage(), 1);

    // A tile held at the left edge turns back to the first page.
    press(centre({1, 0}));
    moveTo({30, 500});
    while (!pager().paging().isAnimatingPage()) harness->step(0.02);
    const auto turn = std::dynamic_pointer_cast<const layers::SpringAnimation>(
        pager().pagesView()->layer()->animation("pageTransition"));
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->initialVelocity(), 0);
    harness->mouseUp(at);
    settle();
}

// The edge zones that turn the pages under a held item are 7 % of the pager's width, at least
// 72 points and at most 110.
TEST_F(PagerItemDragTest, TheEdgeZonesKeepBetween72And110Points) {
    for (const auto [width, zone] : {std::pair{1000.0, 72.0}, std::pair{2000.0, 110.0}}) {
        SCOPED_TRACE(width);
        auto wideWindow = ui::Window::create({0, 0, width, 982});
        auto wideHost = ApplicationPagerHost::create({0, 0, width, 982});
        wideWindow->setContentView(wideHost);
        ui::WindowTestHarness wide(wideWindow);
        wideHost->setPager(value(store->renderSnapshot()));
        wideWindow->displayIfNeeded();
        auto& edges = *wideHost->pagerView();
        const Rect tile = *edges.gridGeometry()->frame({4, 1}, {1, 1});
        wide.mouseDown(tile.center());
        wide.mouseDragged({tile.midX() + 20, tile.midY()});
        ASSERT_TRUE(edges.itemDrag().state());
        using Edge = Paging::DragEdge;
        for (const auto& [x, edge] : {std::pair{zone, std::optional<Edge>(Edge::left)}, std::pair{zone + 1, std::optional<Edge>()},
                                      std::pair{width - zone, std::optional<Edge>(Edge::right)},
                                      std::pair{width - zone - 1, std::optional<Edge>()}}) {
            wide.mouseDragged({x, 500});
            EXPECT_EQ(edges.paging().activeDragEdge(), edge) << x;
        }
        wide.mouseUp({width / 2, 500});
        for (int i = 0; i < 25; ++i) wide.step(0.02);
    }
}

TEST_F(PagerItemDragTest, LandingsKeepTheDragActiveAndTheRebuildWaitsForTheLast) {
    const Point from = centre({3, 0});
    press(from);
    EXPECT_FALSE(pager().hasActiveItemDrag());  // only pressed
    moveTo(centre({4, 3}));
    EXPECT_TRUE(pager().hasActiveItemDrag());
    const auto tile = pager().itemDrag().state()->previewLayer;
    EXPECT_EQ(tile->superlayer(), pager().dragOverlays().layer());
    harness->mouseUp(at);

    // The accepted move: the snapshot arrives while the tile still lands.
    ASSERT_EQ(proposals.size(), 1u);
    hand();
    EXPECT_TRUE(pager().needsPageRebuild());
    EXPECT_EQ(pager().dropSettlements().pendingPreviews().size(), 1u);
    // A press meanwhile is ignored.
    harness->mouseDown(centre({5, 0}));
    harness->mouseUp(centre({5, 0}));
    EXPECT_EQ(pager().itemDrag().candidate(), nullptr);
    EXPECT_TRUE(launches.empty());
    settle();
    // The last landing rebuilt the pages; the kept tile gave way to the rebuilt one.
    EXPECT_FALSE(pager().needsPageRebuild());
    EXPECT_TRUE(pager().dropSettlements().pendingPreviews().empty());
    EXPECT_EQ(tile->superlayer(), nullptr);
    EXPECT_EQ(hitOf(placementID(10))->rect, cell({4, 3}));
}

TEST_F(PagerItemDragTest, AnUncommittedTileGoesBackToItsPage) {
    refuses = true;
    const auto* hit = hitOf(placementID(10));
    const auto tile = hit->layer;
    const auto page = tile->superlayer();
    const Rect frame = tile->frame();
    press(centre({3, 0}));
    moveTo(centre({4, 3}));
    harness->mouseUp(at);
    EXPECT_EQ(tile->superlayer(), pager().dragOverlays().layer());
    settle();
    EXPECT_EQ(tile->superlayer(), page);
    expectNear(tile->frame().origin, frame.origin);
    EXPECT_EQ(tile->opacity(), 1);
    EXPECT_EQ(tile->shadowOpacity(), 0);
}

TEST_F(PagerItemDragTest, AFadingLandingHoldsItsOpacityForMostOfTheFlight) {
    press(centre({3, 0}));
    moveTo(centre({4, 3}));
    const BlockDragState state = *pager().itemDrag().state();
    pager().itemDrag().settle(state, {.target = cell({6, 3}), .opacity = 0});
    harness->step(0.3 * 0.6);
    EXPECT_NEAR(state.previewLayer->presentationProperties().opacity, 1, 1e-6);
    harness->step(0.3 * 0.2);
    EXPECT_LT(state.previewLayer->presentationProperties().opacity, 0.9);
    settle();
    harness->mouseUp(at);
    settle();
}

TEST_F(PagerItemDragTest, OnlyACommittedLandingMorphsItsPictureAndKeepsItsSize) {
    DragPreviewArtwork::SettleMorph morph;
    morph.source.iconFrame = Rect(10, 40, 60, 60);
    morph.destination.iconFrame = Rect(20, 30, 40, 40);
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed);
        press(centre({3, 0}));
        moveTo(centre({4, 3}));
        const BlockDragState state = *pager().itemDrag().state();
        const Rect started = state.previewLayer->bounds();
        pager().itemDrag().settle(state, {.target = Rect(cell({6, 3}).origin, {30, 30}), .committed = committed, .morph = morph});
        const auto& sublayers = state.previewLayer->sublayers();
        const bool morphed = sublayers.size() == 1 && sublayers[0]->name() == "dropApplicationIcon";
        EXPECT_EQ(morphed, committed);
        if (committed) {
            EXPECT_EQ(state.previewLayer->bounds().size, started.size);
            ASSERT_TRUE(sublayers[0]->animation("dropArtworkMorph"));
            EXPECT_EQ(sublayers[0]->animation("dropArtworkMorph")->duration(), 0.3);
        }
        settle();
        harness->mouseUp(at);
        settle();
    }
}

TEST_F(PagerItemDragTest, LandingsAfterTheDragWasAbandonedDoNothing) {
    struct Row {
        const char* name;
        std::function<void()> abandon;
    };
    const Row rows[] = {
        {"cancelled", [&] { pager().itemDrag().cancel(); }},
        {"presentation ended", [&] { pager().endPresentation(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        open(false);
        press(centre({3, 0}));
        moveTo(centre({4, 3}));
        const auto tile = pager().itemDrag().state()->previewLayer;
        row.abandon();
        if (std::string(row.name) == "presentation ended") {
            // Nothing of the drag is left, and the tile is back on its page.
            EXPECT_FALSE(pager().hasActiveItemDrag());
            EXPECT_EQ(pager().dropSettlements().active(), 0);
            EXPECT_NE(tile->superlayer(), pager().dragOverlays().layer());
        }
        harness->mouseUp(at);
        settle();
        EXPECT_TRUE(proposals.empty());
        EXPECT_EQ(pager().dropSettlements().active(), 0);
        EXPECT_FALSE(pager().hasActiveItemDrag());
        EXPECT_EQ(stored(placementID(10))->second, (GridPoint{3, 0}));
    }
}

TEST_F(PagerItemDragTest, AHorizontalTileDragNeverTurnsThePagesOrClicks) {
    press(centre({3, 0}));
    moveTo({centre({3, 0}).x + 600, centre({3, 0}).y});
    EXPECT_FALSE(pager().paging().isMousePaging());
    EXPECT_FALSE(pager().isTrackingGesture());
    harness->mouseUp(at);
    settle();
    EXPECT_EQ(pager().currentPage(), 0);
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(dismissals, 0);
}

TEST_F(PagerItemDragTest, APressMovingFourPointsStaysAClick) {
    press(centre({3, 0}));
    moveTo({at.x + 4, at.y});
    EXPECT_EQ(pager().itemDrag().state(), nullptr);
    harness->mouseUp(at);
    settle();
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_TRUE(proposals.empty());
}

// A release that never reached the pager: the next press sends the held tile home first.
TEST_F(PagerItemDragTest, APressAfterALostReleaseFliesTheHeldTileHome) {
    const auto tile = hitOf(placementID(10))->layer;
    const auto page = tile->superlayer();
    press(centre({3, 0}));
    moveTo(centre({4, 3}));
    harness->loseRelease();
    harness->mouseDown(centre({6, 4}));
    EXPECT_EQ(pager().itemDrag().state(), nullptr);
    EXPECT_TRUE(proposals.empty());
    settle();
    EXPECT_EQ(tile->superlayer(), page);
    EXPECT_FALSE(pager().hasActiveItemDrag());
    EXPECT_EQ(stored(placementID(10))->second, (GridPoint{3, 0}));
}

// An application of an automatic block is copied out: the block keeps it, and a preview made
// for the drag lands or is removed.
TEST_F(PagerItemDragTest, ACopyOutOfAnAutomaticBlockLeavesItsSourceInPlace) {
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "accepted");
        open(false);
        page = 1;
        hand();
        refuses = refused;
        const auto* block = hitOf(testing::placementID(2));
        ASSERT_TRUE(block);
        ASSERT_FALSE(block->blockApplicationTargets.empty());
        const auto source = block->blockApplicationTargets[0].layer;
        const auto sourceParent = source->superlayer();
        const CompactBlockApplicationTarget picked = block->blockApplicationTargets[0];
        press(picked.rect.center());
        // The press takes the application's picture in its own rectangle's space.
        ASSERT_TRUE(pager().itemDrag().candidate() && pager().itemDrag().candidate()->artwork);
        EXPECT_EQ(pager().itemDrag().candidate()->artwork->iconFrame,
                  picked.transitionRect.offsetBy(-picked.rect.minX(), -picked.rect.minY()));
        moveTo(centre({0, 4}));
        const auto preview = pager().itemDrag().state()->previewLayer;
        EXPECT_NE(preview, source);
        EXPECT_FALSE(pager().itemDrag().state()->usesSourceLayer);
        EXPECT_EQ(source->superlayer(), sourceParent);
        harness->mouseUp(at);
        ASSERT_EQ(proposals.size(), 1u);
        EXPECT_EQ(proposals[0].page, pageID(2));
        EXPECT_EQ(proposals[0].origin, (GridPoint{0, 4}));
        settle();
        EXPECT_EQ(source->opacity(), 1);
        if (refused) {
            EXPECT_EQ(preview->superlayer(), nullptr);
            EXPECT_EQ(source->superlayer(), sourceParent);
        } else {
            // Copied: a new tile on the page, and the block still has all applications.
            hand();
            EXPECT_EQ(preview->superlayer(), nullptr);
            EXPECT_EQ(store->document().pages[1].placements.size(), 5u);
        }
    }
}

// In the launcher panel: a drag ends the Dock kept up after an earlier drop, and the Dock goes
// down at the drag's first step away from it, the panel's listener told once.
TEST_F(PagerItemDragTest, ADragEndsTheDockHoldAndItsReleaseHidesTheDockOnce) {
    auto panel = LaunchPanel::create();
    panel->setFrame({0, 0, 1512, 982}, false);
    auto launcherHost = ApplicationPagerHost::create({0, 0, 1512, 982});
    panel->setContentView(launcherHost);
    ui::WindowTestHarness launcher(panel);
    launcherHost->setPager(value(store->renderSnapshot()));
    panel->displayIfNeeded();
    foundation::MainQueue::drain();
    std::vector<bool> told;
    panel->onApplicationDragDockVisibilityChanged = [&](bool visible) { told.push_back(visible); };

    panel->holdApplicationDragDockAfterDrop(5);
    ASSERT_TRUE(panel->hasDockDropHold());
    const Point from = centre({3, 0});
    launcher.mouseDown(from);
    EXPECT_TRUE(panel->hasDockDropHold());  // a press alone is no drag
    launcher.mouseDragged({from.x + 30, from.y - 40});
    ASSERT_NE(launcherHost->pagerView()->itemDrag().state(), nullptr);
    EXPECT_FALSE(panel->hasDockDropHold());
    EXPECT_FALSE(panel->isApplicationDragDockVisible());
    launcher.mouseUp({from.x + 30, from.y - 40});
    EXPECT_FALSE(panel->isApplicationDragDockVisible());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    for (int i = 0; i < 25; ++i) launcher.step(0.02);
    panel->orderOut();
}

}  // namespace
}  // namespace vintrel

namespace vintrel {
namespace {

// An application dropped on another's icon, into a manual block, or out of one.
class PagerApplicationDropTest : public PagerItemDragTest {
protected:
    Point iconOf(GridPoint origin) {
        return DropTargetGeometry::applicationIconFrame(cell(origin), store->document().settings).center();
    }
    const BlockRecord* blockRecord(const BlockID& id) {
        for (const auto& b : store->document().blocks)
            if (b.id == id) return &b;
        return nullptr;
    }
    // Moves five more applications into the first block, a manual one, past what it shows, and
    // shows the pages again.
    void fillManualBlockPastWhatItShows() {
        for (int n = 1; n <= 5; ++n)
            store->moveApplication({appID(n), ApplicationDragSource::placement(placementID(10 + n))},
                                   ApplicationDropDestination::blockInsertion(testing::blockID(1)));
        hand();
    }
    // Merges the tiles at {3, 0} and {4, 0} into a one-cell group at {4, 0}, shown; its record.
    const ApplicationPagerView::HitRect* makeOneCellGroup() {
        store->moveApplication({appID(0), ApplicationDragSource::placement(placementID(10))},
                               ApplicationDropDestination::newBlock(placementID(11)));
        hand();
        for (const auto& hit : pager().pageHitRects()[0])
            if (hit.action.kind() == ApplicationPagerView::Action::Case::openBlock && hit.placement.origin == GridPoint{4, 0})
                return &hit;
        ADD_FAILURE() << "no one-cell group";
        return nullptr;
    }
    // What a block view draws above its glass, other than `excluded`, at the time shown,
    // in points of the view's bounds (bottom-up).
    struct DrawnAbove {
        graphics::Image image;
        double height = 0;
        // Pixels with some coverage whose centres lie inside `area`.
        int within(const Rect& area) const {
            int count = 0;
            const double s = image.scale();
            for (int y = 0; y < image.pixelHeight(); ++y)
                for (int x = 0; x < image.pixelWidth(); ++x)
                    count += image.pixel(x, y).a > 8 && area.contains({(x + 0.5) / s, height - (y + 0.5) / s});
            return count;
        }
    };
    static DrawnAbove tileDrawing(const ui::View& blockView, const std::shared_ptr<layers::Layer>& excluded) {
        const Rect b = blockView.bounds();
        graphics::BitmapContext context(int(b.width() * 2), int(b.height() * 2), 2);
        for (const auto& sub : blockView.subviews())
            if (sub->layer()->name() == "dashboardBlockExternalContent")
                for (const auto& layer : sub->layer()->sublayers())
                    if (layer != excluded) layers::Compositor::renderTree(*layer->presentation(), context.painter());
        return {context.makeImage(), b.height()};
    }
    // Where a block's drawing inside its glass stands in the block's own coordinates.
    static Point drawingOrigin(const ui::GlassEffectView& glass) {
        const Rect content = glass.contentView()->frame();
        const Rect drawing = glass.contentView()->layer()->sublayers().front()->frame();
        return {glass.frame().minX() + content.minX() + drawing.minX(), glass.frame().minY() + content.minY() + drawing.minY()};
    }
    std::vector<ApplicationID> blockApplications(const BlockID& id) {
        std::vector<ApplicationID> ids;
        if (const auto* b = blockRecord(id)) {
            auto cells = b->content.placements;
            std::stable_sort(cells.begin(), cells.end(), [](const auto& x, const auto& y) {
                return x.origin.row != y.origin.row ? x.origin.row < y.origin.row : x.origin.column < y.origin.column;
            });
            for (const auto& c : cells) ids.push_back(c.applicationID);
        }
        return ids;
    }
};

TEST_F(PagerApplicationDropTest, AnApplicationOnAnothersIconMakesANewBlockOfTheTwo) {
    struct Row {
        const char* name;
        bool restsOnACellFirst;  // a displacement preview is shown when it reaches the icon
        std::optional<GridPoint> draggedOrigin;
        bool endsBeforeTheRebuild = false;  // the launcher is put away while the landing runs
    };
    for (const Row& row : {Row{"straight onto the icon", false, std::nullopt},
                           Row{"after resting on a free cell", true, GridPoint{4, 3}},
                           Row{"put away while landing", false, std::nullopt, true}}) {
        SCOPED_TRACE(row.name);
        open(false);
        press(centre({3, 0}));
        if (row.restsOnACellFirst) {
            moveTo(centre({4, 3}));
            settle(0.6);
            ASSERT_TRUE(pager().dragLayout().previewPages());
        }
        moveTo(iconOf({4, 0}));
        const auto* target = hitOf(placementID(11));
        ASSERT_TRUE(target);
        ASSERT_TRUE(pager().applicationMerge().glass().preview());
        EXPECT_EQ(pager().applicationMerge().glass().preview()->placementID, placementID(11));
        EXPECT_EQ(target->layer->opacity(), 0);
        EXPECT_EQ(pager().itemDrag().state()->targetMergePlacementID, placementID(11));
        const auto glassView = pager().applicationMerge().glass().preview()->view;
        settle(0.3);
        EXPECT_EQ(glassOf(glassView)->frame(), pager().applicationMerge().glass().preview()->expandedGlassFrame);

        const auto preview = pager().itemDrag().state()->previewLayer;
        const auto targetTile = target->layer;
        harness->mouseUp(at);
        ASSERT_EQ(destinations.size(), 1u);
        const auto* merge = destinations[0].newBlockValue();
        ASSERT_TRUE(merge);
        EXPECT_EQ(merge->targetPlacementID, placementID(11));
        EXPECT_EQ(merge->draggedOrigin, row.draggedOrigin);
        EXPECT_EQ(merge->draggedPageID.has_value(), row.draggedOrigin.has_value());
        // The landing takes the glass over and draws the new block in it, revealed late; the
        // target's icon flies into its cell and the dropped picture turns into its cell's.
        ASSERT_TRUE(pager().applicationMerge().glass().landing());
        const auto landing = *pager().applicationMerge().glass().landing();
        EXPECT_EQ(landing.view, glassView);
        EXPECT_FALSE(pager().applicationMerge().glass().preview());
        EXPECT_EQ(pager().applicationMerge().glass().settlingGlass(), glassOf(glassView));
        EXPECT_EQ(landing.rendering.applicationTargets.size(), 2u);
        EXPECT_TRUE(landing.rendering.layer->animation("mergeBlockReveal"));
        const auto& flights = pager().glassPagesView()->layer()->sublayers();
        const auto flight = std::find_if(flights.begin(), flights.end(), [](const auto& l) { return l->name() == "mergeTargetFlight"; });
        ASSERT_NE(flight, flights.end());
        const auto flyingIcon = *flight;
        EXPECT_EQ(targetTile->opacity(), 0);
        EXPECT_EQ(preview->opacity(), 0);
        ASSERT_FALSE(preview->sublayers().empty());
        EXPECT_EQ(preview->sublayers().front()->name(), "dropApplicationIcon");
        // The dropped caption is gone at once: no second caption over the target's as it fades,
        // nor under the new block where its title is revealed; only a caption of the cell it
        // lands in may come in.
        for (std::size_t i = 1; i < preview->sublayers().size(); ++i)
            EXPECT_EQ(preview->sublayers()[i]->presentationProperties().opacity, 0) << preview->sublayers()[i]->name();
        // The target's icon is only the flying one: the picture the preview showed of its tile
        // keeps no icon where the flight leaves, only its caption fading.
        {
            const auto inTile = tileDrawing(*glassView, landing.rendering.externalLayer);
            const Rect icon = DropTargetGeometry::applicationIconFrame({0, 0, target->rect.width(), target->rect.height()},
                                                                       store->document().settings);
            EXPECT_EQ(inTile.within(icon), 0);
            EXPECT_GT(inTile.within({0, 0, target->rect.width(), icon.minY()}), 0);
        }
        harness->step(0.17);
        EXPECT_LT(landing.rendering.layer->presentationProperties().opacity, 0.01);
        if (row.endsBeforeTheRebuild) {
            pager().endPresentation();
            EXPECT_FALSE(pager().applicationMerge().glass().landing());
            EXPECT_FALSE(pager().applicationMerge().glass().settlingGlass());
            EXPECT_FALSE(glassView->superview());
            settle();
            continue;
        }
        settle();
        EXPECT_FALSE(pager().hasActiveItemDrag());
        EXPECT_FALSE(flyingIcon->superlayer());

        // The store made a one-cell block of both where the target stood.
        const auto& placements = store->document().pages[0].placements;
        const auto block = std::find_if(placements.begin(), placements.end(),
                                        [](const GridPlacement& p) { return p.item.isBlock() && p.origin == GridPoint{4, 0}; });
        ASSERT_NE(block, placements.end());
        EXPECT_EQ(block->span, (GridSpan{1, 1}));
        const auto apps = blockApplications(*block->item.blockID());
        EXPECT_EQ(apps.size(), 2u);
        EXPECT_FALSE(stored(placementID(10)));
        EXPECT_FALSE(stored(placementID(11)));
        // The rebuild adopts the same glass view for the new block.
        hand();
        EXPECT_FALSE(pager().applicationMerge().glass().landing());
        EXPECT_FALSE(pager().applicationMerge().glass().settlingGlass());
        const auto* built = hitOf(block->id);
        ASSERT_TRUE(built);
        EXPECT_EQ(built->glassView, glassView);
        EXPECT_TRUE(glassView->superview());
        EXPECT_EQ(built->layer, landing.rendering.layer);
        // Above the glass only the block's own drawing is left, not the target's old picture.
        for (const auto& sub : glassView->subviews())
            if (sub->layer()->name() == "dashboardBlockExternalContent")
                for (const auto& layer : sub->layer()->sublayers()) EXPECT_EQ(layer, landing.rendering.externalLayer);
    }
}

// The owner took the merge but its snapshot shows no new block where the target stood: the
// store's change stands, the glass shrinks away and the preview returns to where it started.
TEST_F(PagerApplicationDropTest, AMergeWhoseLandingCannotBeStagedStillCounts) {
    const auto stale = store->renderSnapshot();
    ApplicationPager owner = value(stale);
    owner.currentSnapshot = [stale] { return stale; };
    pager().setOwnerValues(owner);
    press(centre({3, 0}));
    moveTo(iconOf({4, 0}));
    ASSERT_TRUE(pager().applicationMerge().glass().preview());
    const auto glassView = pager().applicationMerge().glass().preview()->view;
    const BlockDragState state = *pager().itemDrag().state();
    harness->mouseUp(at);
    ASSERT_EQ(destinations.size(), 1u);
    EXPECT_FALSE(stored(placementID(10)));
    EXPECT_FALSE(pager().applicationMerge().glass().landing());
    EXPECT_FALSE(pager().applicationMerge().glass().preview());
    EXPECT_EQ(pager().dropSettlements().pendingPreviews().size(), 1u);
    EXPECT_EQ(state.previewLayer->position(), state.originalFrame.center());
    EXPECT_EQ(state.previewLayer->opacity(), 1);
    settle();
    EXPECT_FALSE(glassView->superview());
}

TEST_F(PagerApplicationDropTest, TheMergeGlassShrinksAwayAndGrowsAgainAsTheSameView) {
    press(centre({3, 0}));
    moveTo(iconOf({4, 0}));
    ASSERT_TRUE(pager().applicationMerge().glass().preview());
    const auto glassView = pager().applicationMerge().glass().preview()->view;
    // Off the icon, onto its caption: no merge any more, the glass shrinks.
    moveTo(belowIcon({4, 0}), 2);
    EXPECT_FALSE(pager().applicationMerge().glass().preview());
    ASSERT_TRUE(pager().applicationMerge().glass().exiting());
    harness->step(0.1);
    // Back before it has gone: the same glass grows again, the tile still hidden.
    moveTo(iconOf({4, 0}), 2);
    ASSERT_TRUE(pager().applicationMerge().glass().preview());
    EXPECT_EQ(pager().applicationMerge().glass().preview()->view, glassView);
    EXPECT_FALSE(pager().applicationMerge().glass().exiting());
    settle(0.3);
    EXPECT_TRUE(glassView->superview());
    EXPECT_EQ(hitOf(placementID(11))->layer->opacity(), 0);
    // Away for good: gone after its shrink, the tile shown again.
    moveTo(centre({4, 3}), 2);
    settle(0.3);
    EXPECT_FALSE(glassView->superview());
    EXPECT_FALSE(pager().applicationMerge().glass().exiting());
    EXPECT_EQ(hitOf(placementID(11))->layer->opacity(), 1);
    // A refusal changes nothing.
    refuses = true;
    moveTo(iconOf({4, 0}), 2);
    harness->mouseUp(at);
    EXPECT_EQ(destinations.size(), 1u);
    EXPECT_FALSE(pager().applicationMerge().glass().preview());
    settle();
    EXPECT_TRUE(stored(placementID(10)));
    EXPECT_EQ(hitOf(placementID(11))->layer->opacity(), 1);
}

TEST_F(PagerApplicationDropTest, AnApplicationOverAManualBlockIsInsertedWhereTheGapOpens) {
    const BlockID manual = testing::blockID(1);
    struct Row {
        const char* name;
        int cellIndex;  // of the block's cells, which the pointer goes to
        bool rightHalf;
        std::int64_t index;
    };
    for (const Row& row : {Row{"before the first", 0, false, 0}, Row{"after the first", 0, true, 1},
                           Row{"after the last", 2, true, 3}}) {
        SCOPED_TRACE(row.name);
        open(false);
        const auto* block = hitOf(placementID(1));
        ASSERT_TRUE(block);
        ASSERT_GT(block->blockApplicationTargets.size(), static_cast<std::size_t>(row.cellIndex));
        const Rect r = block->blockApplicationTargets[static_cast<std::size_t>(row.cellIndex)].rect;
        press(centre({3, 0}));
        moveTo({r.minX() + r.width() * (row.rightHalf ? 0.8 : 0.2), r.midY()});
        const auto& state = *pager().itemDrag().state();
        EXPECT_EQ(state.targetBlockID, manual);
        EXPECT_EQ(state.targetBlockInsertionIndex, row.index);
        EXPECT_TRUE(state.isValid);
        ASSERT_TRUE(pager().dropPreviews().insertion());
        EXPECT_EQ(pager().dropPreviews().insertion()->insertionIndex, row.index);
        // The glass swells toward its target shape.
        EXPECT_TRUE(pager().glassMotions().motions().count(static_cast<const ui::View*>(glassOf(block->glassView).get())));
        EXPECT_EQ(pager().dragOverlays().dropIndicator()->opacity(), 0);

        const auto preview = pager().itemDrag().state()->previewLayer;
        harness->mouseUp(at);
        ASSERT_EQ(destinations.size(), 1u);
        ASSERT_TRUE(destinations[0].blockInsertionValue());
        EXPECT_EQ(destinations[0].blockInsertionValue()->index, row.index);
        EXPECT_TRUE(pager().dropSettlements().blockLandings().count(manual));
        // The tile's picture turns into the block cell it lands in.
        ASSERT_FALSE(preview->sublayers().empty());
        EXPECT_EQ(preview->sublayers().front()->name(), "dropApplicationIcon");
        settle();
        auto expected = std::vector<ApplicationID>{appID(100), appID(101), appID(102)};
        expected.insert(expected.begin() + row.index, appID(0));
        EXPECT_EQ(blockApplications(manual), expected);
        hand();
        // The rebuild shows the landed application where the preview put it, without the
        // reveal of a newly installed one.
        const auto* rebuilt = hitOf(placementID(1));
        ASSERT_TRUE(rebuilt);
        const auto landed = std::find_if(rebuilt->blockApplicationTargets.begin(), rebuilt->blockApplicationTargets.end(),
                                         [](const auto& t) { return t.application.resolved.id == appID(0); });
        ASSERT_NE(landed, rebuilt->blockApplicationTargets.end());
        EXPECT_FALSE(landed->layer->animation(DashboardInitialGridAnimation::kInstalledRevealKey));
        EXPECT_TRUE(pager().dropSettlements().blockLandings().empty());
        EXPECT_FALSE(pager().dropPreviews().insertion());
    }
}

// An application arriving in a block from elsewhere pops in like a new one, unless a drop is
// landing it there: then the landed preview shows its arrival.
TEST_F(PagerApplicationDropTest, TheRebuildLeavesADroppedApplicationToItsLanding) {
    const BlockID manual = testing::blockID(1);
    for (const bool landing : {false, true}) {
        SCOPED_TRACE(landing ? "landing" : "no landing");
        open(false);
        const auto destination = ApplicationDropDestination::blockInsertion(manual, 0);
        store->moveApplication({appID(1), ApplicationDragSource::placement(placementID(11))}, destination);
        if (landing) pager().dropSettlements().recordBlockLanding(appID(1), destination);
        hand();
        const auto* block = hitOf(placementID(1));
        ASSERT_TRUE(block);
        ASSERT_FALSE(block->blockApplicationTargets.empty());
        const auto& arrived = block->blockApplicationTargets.front();
        ASSERT_EQ(arrived.application.resolved.id, appID(1));
        EXPECT_EQ(static_cast<bool>(arrived.layer->animation(DashboardInitialGridAnimation::kInstalledRevealKey)), !landing);
        EXPECT_TRUE(pager().dropSettlements().blockLandings().empty());
    }
}

// An empty block's text gives way to the application hovering it, and comes back when it
// leaves.
TEST_F(PagerApplicationDropTest, AnEmptyBlocksTextFadesWhileAnApplicationHoversIt) {
    store->placeNewBlock(testing::block(9, BlockKinds::manualGroup), placementID(90), {2, 2}, pageID(1), {4, 2}, {});
    hand();
    const auto* block = hitOf(placementID(90));
    ASSERT_TRUE(block);
    ASSERT_TRUE(block->blockEmptyLabelTarget);
    const auto label = CompactBlockDropPreviews::compactEmptyLabel(block->layer);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->opacity(), 1);
    press(centre({3, 0}));
    moveTo(block->rect.center());
    ASSERT_EQ(pager().itemDrag().state()->targetBlockID, testing::blockID(9));
    EXPECT_EQ(label->opacity(), 0);
    EXPECT_TRUE(label->animation("compactEmptyLabelFade"));
    moveTo(centre({7, 4}));
    EXPECT_FALSE(pager().dropPreviews().insertion());
    EXPECT_EQ(label->opacity(), 1);
    harness->mouseUp(at);
    settle();
}

TEST_F(PagerApplicationDropTest, AnAutomaticBlockTakesNoApplication) {
    page = 1;
    hand();
    const auto* block = hitOf(placementID(2));
    ASSERT_TRUE(block);
    press(centre({0, 0}));
    moveTo(block->rect.center());
    const auto& state = *pager().itemDrag().state();
    EXPECT_FALSE(state.targetBlockID);
    EXPECT_FALSE(state.isValid);
    EXPECT_FALSE(pager().dropPreviews().insertion());
    EXPECT_EQ(pager().dragOverlays().dropIndicator()->opacity(), 1);
    harness->mouseUp(at);
    EXPECT_TRUE(destinations.empty());
    settle();
    EXPECT_EQ(stored(placementID(30))->second, (GridPoint{0, 0}));
}

TEST_F(PagerApplicationDropTest, BackIntoItsOwnBlockUnchangedIsNoMove) {
    // The store numbers a block's cells in its own order first; from then on a drop where it
    // came from changes nothing.
    store->moveApplication({appID(100), ApplicationDragSource::placement(placementID(200))},
                           ApplicationDropDestination::blockInsertion(testing::blockID(1), 0));
    hand();
    const auto* block = hitOf(placementID(1));
    ASSERT_TRUE(block);
    const Rect first = block->blockApplicationTargets[0].rect;
    const auto before = store->document();
    press(first.center());
    moveTo(centre({6, 4}));
    moveTo(first.center());
    ASSERT_EQ(pager().itemDrag().state()->targetBlockID, testing::blockID(1));
    // Reordering inside the block: the cell itself, never one past it.
    EXPECT_EQ(pager().itemDrag().state()->targetBlockInsertionIndex, 0);
    harness->mouseUp(at);
    ASSERT_EQ(destinations.size(), 1u);
    EXPECT_TRUE(destinations[0].blockInsertionValue());
    EXPECT_TRUE(store->document() == before);
    ASSERT_EQ(pager().dropSettlements().settlingStates().size(), 1u);
    // Not committed: the source layer goes back to its block.
    EXPECT_TRUE(pager().dropSettlements().pendingPreviews().empty());
    settle();
    EXPECT_FALSE(pager().hasActiveItemDrag());
}

// A one-cell group swells around its drawing while an application hovers it: the drawing stays
// where the page put it, and the caption it carries below the cell (which the glass normally
// cuts off; the page shows its own copy) stays hidden until the glass has shrunk back.
TEST_F(PagerApplicationDropTest, AOneCellGroupSwellsAroundItsDrawingWithoutShowingItsCaptionTwice) {
    const auto* group = makeOneCellGroup();
    ASSERT_TRUE(group);
    const auto glass = glassOf(group->glassView);
    const auto caption = CompactBlockDropPreviews::glassContentCaption(*glass);
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->opacity(), 1);
    const Rect base = glass->frame();
    const Point drawn = drawingOrigin(*glass);

    press(centre({5, 0}));
    moveTo(group->rect.center());
    ASSERT_EQ(pager().itemDrag().state()->targetBlockID, group->action.blockID());
    EXPECT_EQ(caption->opacity(), 0);
    for (int frame = 0; frame < 15; ++frame) {
        harness->step(0.02);
        expectNear(drawingOrigin(*glass), drawn);
    }
    EXPECT_GT(glass->frame().width(), base.width());
    // Off it again: hidden while the glass shrinks, shown once it has.
    moveTo(centre({7, 4}));
    harness->step(0.1);
    EXPECT_GT(glass->frame().width(), base.width());
    EXPECT_EQ(caption->opacity(), 0);
    expectNear(drawingOrigin(*glass), drawn);
    settle(0.3);
    expectNear(glass->frame(), base);
    EXPECT_EQ(caption->opacity(), 1);
    expectNear(drawingOrigin(*glass), drawn);
    harness->mouseUp(at);
    settle();
}

// Escape during a drag hides the launcher, which ends the drag: a block swollen as its target
// is back to its size (and a group's caption back), as a cancelled drag leaves it, and so it
// shows again.
TEST_F(PagerApplicationDropTest, HidingTheLauncherMidDragLeavesNoBlockSwollen) {
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "a one-cell group" : "a manual block");
        open(false);
        const auto* block = group ? makeOneCellGroup() : hitOf(placementID(1));
        ASSERT_TRUE(block);
        const auto glass = glassOf(block->glassView);
        const auto caption = CompactBlockDropPreviews::glassContentCaption(*glass);
        const Rect base = glass->frame();
        press(centre({6, 0}));
        moveTo(block->rect.center());
        ASSERT_EQ(pager().itemDrag().state()->targetBlockID, block->action.blockID());
        settle(0.3);
        ASSERT_GT(glass->frame().width(), base.width());

        pager().endPresentation();
        expectNear(glass->frame(), base);
        if (caption) EXPECT_EQ(caption->opacity(), 1);
        harness->mouseUp(at);
        hand();
        const auto* shown = hitOf(block->placement.id);
        ASSERT_TRUE(shown);
        expectNear(glassOf(shown->glassView)->frame(), base);
    }
}

TEST_F(PagerApplicationDropTest, AManualBlockEmptiedByTheDragPlaysItsRemovalOnce) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "after its expanded overlay closes" : "at once");
        this->open(false);
        // Leave one application in the block.
        for (int n : {201, 202})
            store->moveApplication({appID(n - 100), ApplicationDragSource::placement(placementID(n))},
                                   ApplicationDropDestination::firstAvailablePage());
        if (open) hiddenBlock = testing::blockID(1);
        hand();
        const auto* block = hitOf(placementID(1));
        ASSERT_TRUE(block);
        const auto glass = block->glassView;
        press(block->blockApplicationTargets[0].rect.center());
        moveTo(centre({4, 4}));
        const auto preview = pager().itemDrag().state()->previewLayer;
        harness->mouseUp(at);
        // Out of the block onto the grid, the block cell's picture becomes the page tile's.
        ASSERT_FALSE(preview->sublayers().empty());
        EXPECT_EQ(preview->sublayers().front()->name(), "dropApplicationIcon");
        EXPECT_FALSE(blockRecord(testing::blockID(1)));
        EXPECT_TRUE(pager().blockOpening().hasPendingEmptyBlockRemoval());
        settle();
        EXPECT_EQ(pager().blockOpening().hasPendingEmptyBlockRemoval(), open);
        if (open) {
            pager().completeBlockCollapse(testing::blockID(1));
            settle();
            EXPECT_FALSE(pager().blockOpening().hasPendingEmptyBlockRemoval());
        }
        EXPECT_FALSE(glass->superview());
    }
}

}  // namespace
}  // namespace vintrel

namespace vintrel {
namespace {

TEST_F(PagerApplicationDropTest, PulledOutOfAManualBlockTheGapClosesAndTheOverflowFadesIn) {
    fillManualBlockPastWhatItShows();
    const BlockID manual = testing::blockID(1);
    const auto* block = hitOf(placementID(1));
    ASSERT_TRUE(block);
    const auto shown = block->blockApplicationTargets;
    ASSERT_LT(shown.size(), blockApplications(manual).size());
    const Rect second = shown[1].rect;

    press(shown[0].rect.center());
    moveTo(centre({6, 4}));
    ASSERT_TRUE(pager().dropPreviews().extraction());
    // The second application takes the first cell.
    expectNear(shown[1].layer->frame().origin, shown[0].rect.offsetBy(-block->rect.minX(), -block->rect.minY()).origin);
    // The first of the overflow fades in over 0.3 s, still nearly invisible at the start.
    ASSERT_EQ(pager().dropPreviews().revealedLayers().count(manual), 1u);
    ASSERT_EQ(pager().dropPreviews().revealedLayers().at(manual).size(), 1u);
    const auto revealed = pager().dropPreviews().revealedLayers().at(manual).begin()->second;
    EXPECT_TRUE(revealed->animation("compactOverflowReveal"));
    EXPECT_EQ(revealed->superlayer(), block->layer);

    // Over the block and off it again: its look without the application comes back, the
    // revealed layer reused, not doubled.
    moveTo(shown[2].rect.center());
    EXPECT_TRUE(pager().dropPreviews().insertion());
    moveTo(centre({6, 4}));
    EXPECT_FALSE(pager().dropPreviews().insertion());
    EXPECT_EQ(pager().dropPreviews().revealedLayers().at(manual).size(), 1u);
    EXPECT_EQ(pager().dropPreviews().revealedLayers().at(manual).begin()->second, revealed);
    expectNear(shown[1].layer->frame().origin, shown[0].rect.offsetBy(-block->rect.minX(), -block->rect.minY()).origin);

    // Released outside: the block goes back as drawn, the revealed layer removed.
    moveTo({700, -40});
    harness->mouseUp(at);
    EXPECT_FALSE(pager().dropPreviews().extraction());
    EXPECT_FALSE(pager().dropPreviews().revealedLayers().count(manual));
    EXPECT_FALSE(revealed->superlayer());
    expectNear(shown[1].layer->frame().origin, second.offsetBy(-block->rect.minX(), -block->rect.minY()).origin);
    settle();
    EXPECT_TRUE(destinations.empty());
}

TEST_F(PagerApplicationDropTest, BackOverItsFullBlockTheApplicationPushesTheRevealedOneOutAgain) {
    fillManualBlockPastWhatItShows();
    const BlockID manual = testing::blockID(1);
    const auto* block = hitOf(placementID(1));
    ASSERT_TRUE(block);
    const auto shown = block->blockApplicationTargets;
    ASSERT_LT(shown.size(), blockApplications(manual).size());
    const Point origin = block->rect.origin;
    // Every application layer of the block that can be seen, by the cell it stands in.
    const auto visibleFrames = [&] {
        std::vector<Rect> frames;
        const auto dragged = pager().itemDrag().state() ? pager().itemDrag().state()->previewLayer : nullptr;
        for (const auto& target : shown)
            if (target.layer != dragged && target.layer->opacity() > 0) frames.push_back(target.layer->frame());
        if (pager().dropPreviews().revealedLayers().count(manual))
            for (const auto& [id, layer] : pager().dropPreviews().revealedLayers().at(manual))
                if (layer->opacity() > 0) frames.push_back(layer->frame());
        return frames;
    };
    const auto expectOnePerCell = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto frames = visibleFrames();
        for (std::size_t i = 0; i < frames.size(); ++i)
            for (std::size_t j = i + 1; j < frames.size(); ++j)
                EXPECT_FALSE(frames[i].intersects(frames[j])) << "two applications share a cell";
    };

    press(shown[0].rect.center());
    moveTo(centre({6, 4}));
    settle();
    ASSERT_EQ(pager().dropPreviews().revealedLayers().count(manual), 1u);
    const auto revealed = pager().dropPreviews().revealedLayers().at(manual).begin()->second;
    const Rect freedCell = revealed->frame();
    EXPECT_EQ(revealed->opacity(), 1);
    expectOnePerCell("out over the page");

    // Back over the block at the place it came from: every shown application goes back to its
    // own cell, so the one the gap let in goes back out, fading from what it shows.
    moveTo(shown[0].rect.center());
    ASSERT_TRUE(pager().dropPreviews().insertion());
    for (std::size_t i = 1; i < shown.size(); ++i)
        expectNear(shown[i].layer->frame().origin, shown[i].rect.offsetBy(-origin.x, -origin.y).origin);
    EXPECT_EQ(revealed->opacity(), 0);
    EXPECT_TRUE(revealed->animation("compactOverflowFade"));
    EXPECT_GT(revealed->presentationProperties().opacity, 0.5);
    expectOnePerCell("back over its block");
    settle();
    EXPECT_LT(revealed->presentationProperties().opacity, 0.001);

    // Out again: the same layer comes back into the freed cell, not a second one.
    moveTo(centre({6, 4}));
    EXPECT_FALSE(pager().dropPreviews().insertion());
    EXPECT_EQ(pager().dropPreviews().revealedLayers().at(manual).size(), 1u);
    EXPECT_EQ(pager().dropPreviews().revealedLayers().at(manual).begin()->second, revealed);
    EXPECT_EQ(revealed->opacity(), 1);
    expectNear(revealed->frame().origin, freedCell.origin);
    expectOnePerCell("out again");

    moveTo({700, -40});
    harness->mouseUp(at);
    EXPECT_FALSE(revealed->superlayer());
    for (const auto& target : shown) EXPECT_EQ(target.layer->opacity(), 1);
}

}  // namespace
}  // namespace vintrel
