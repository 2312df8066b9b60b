// Applications leaving the launcher: a pager in the launcher panel over a screen whose bottom
// 70 points are the desktop's panel. The launcher is laid above that strip here, so a drag
// that reaches it is over another program and becomes a system drag, which the harness's
// handler stands in for.
#include "PagerFixture.h"
#include "pager/ApplicationDockApproach.h"
#include "pager/ApplicationPager.h"
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationSystemDrag.h"
#include "pager/BlockDrag.h"
#include "pager/DashboardDragOverlayPanel.h"
#include "pager/DragLayout.h"
#include "pager/DragOverlays.h"
#include "pager/DragPreviewArtwork.h"
#include "pager/ItemDrag.h"
#include "pager/OutgoingApplicationDrag.h"
#include "pager/Paging.h"
#include "platform/ui/Event.h"
#include "platform/ui/Screen.h"
#include "shell/LaunchPanel.h"
#include "store/ApplicationDragPayload.h"

namespace vintrel {
namespace {

using graphics::Point;
using graphics::Rect;
using testing::appID;
using testing::placementID;
namespace Op = ui::DragOperations;

ui::Screen screenWithPanel() {
    ui::Screen s;
    s.name = "S1";
    s.number = 1;
    s.frame = {0, 0, 1512, 982};
    s.visibleFrame = {0, 70, 1512, 912};
    return s;
}

// Page 0: a manual block of three applications, an automatic one of two, six tiles. The first
// tile (placement 10) can be given a name of its own.
DashboardRenderSnapshot fixture(const std::string& firstTileName = {}) {
    testing::SnapshotBuilder b;
    b.page(0).block(1, 1, BlockKinds::manualGroup, {0, 0}, {2, 2}, 3);
    b.block(2, 4, BlockKinds::manualGroup, {0, 2}, {2, 2}, 2);
    const BlockContent automatic{BlockSourceDescriptor::allApplications(), {}};
    b.snapshot.signature.document.blocks.back().content = automatic;
    for (int i = 0; i < 6; ++i) b.app(10 + i, i, {3 + i, 0});
    if (!firstTileName.empty())
        for (auto& item : b.snapshot.pages[0].items)
            if (item.placement.id == placementID(10)) {
                AppItem app = testing::fixtureApp(0);
                app = AppItem::make(app.url, firstTileName, std::nullopt, app.tileImage);
                item.content = DashboardGridItemContent::application({appID(0), app});
            }
    for (auto& resolved : b.snapshot.signature.resolvedApplications)
        if (!firstTileName.empty() && resolved.id == appID(0)) resolved.name = firstTileName;
    return b.snapshot;
}

class PagerSystemDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared();
        ui::Application::shared().setReduceMotionForTesting(false);
        clock = ui::WindowTestHarness::installManualClock();
        foundation::MainQueue::drain();
        panel = LaunchPanel::create();
        panel->setFrame({0, 70, 1512, 912}, false);
        host = ApplicationPagerHost::create({0, 0, 1512, 912});
        panel->setContentView(host);
        harness = std::make_unique<ui::WindowTestHarness>(panel);
        ui::Screen::setProvider([] { return std::vector<ui::Screen>{screenWithPanel()}; });
        panel->onApplicationDragDockVisibilityChanged = [this](bool visible) { dockChanges.push_back(visible); };
        show(false);
    }
    void TearDown() override {
        ui::WindowTestHarness::setSystemDragHandler(nullptr);
        harness.reset();
        panel->orderOut();
        ui::Screen::setProvider(nullptr);
        ui::Application::shared().setReduceMotionForTesting(std::nullopt);
        foundation::MainQueue::drain();
    }
    void show(bool search, const std::string& firstTileName = {}) {
        ApplicationPager value;
        value.snapshot = fixture(firstTileName);
        value.currentPage = {[] { return std::int64_t(0); }, [](std::int64_t) {}};
        value.pageCount = {[] { return std::int64_t(1); }, [](std::int64_t) {}};
        if (search) {
            value.onSearchDragBegan = [this] { ++searchBegan; };
            value.onSearchDragEnded = [this] { ++searchEnded; };
        }
        host->setPager(value);
        panel->displayIfNeeded();
        foundation::MainQueue::drain();
    }
    ApplicationPagerView& pager() { return *host->pagerView(); }
    const ApplicationPagerView::HitRect& hit(int placement) {
        for (const auto& h : pager().pageHitRects()[0])
            if (h.placement.id == placementID(placement)) return h;
        throw std::logic_error("no such placement");
    }
    // Window points of a placement's centre, or of one application drawn in a block.
    Point windowPoint(const Rect& pagerRect) {
        const Rect r = pager().convertRectTo(pagerRect, nullptr);
        return {r.midX(), r.midY()};
    }
    Point tile(int placement) { return windowPoint(hit(placement).rect); }
    Point inBlock(int placement, std::size_t index) { return windowPoint(hit(placement).blockApplicationTargets.at(index).rect); }
    // Screen points: the panel starts 70 points up.
    static Point window(Point screen) { return {screen.x, screen.y - 70}; }

    // Presses at `from` and drags past the threshold, then to each screen point.
    void drag(Point from, std::initializer_list<Point> screenPoints) {
        harness->mouseDown(from);
        harness->mouseDragged({from.x, from.y - 10});
        for (const Point p : screenPoints) {
            harness->mouseDragged(window(p));
            harness->drain();
        }
    }
    // Takes the drag down onto the panel, where the handler ends it.
    void dropOnPanel(Point from) {
        drag(from, {{700, 200}, {700, 60}, {700, 40}});
        EXPECT_FALSE(harness->isDragging());
    }

    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<LaunchPanel> panel;
    std::shared_ptr<ApplicationPagerHost> host;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::vector<bool> dockChanges;
    int searchBegan = 0, searchEnded = 0;
};

TEST_F(PagerSystemDragTest, TheApproachShrinksThePreviewAndRevealsThePanelWithHysteresis) {
    drag(tile(10), {{700, 500}});
    const BlockDragState* state = pager().itemDrag().state();
    ASSERT_NE(state, nullptr);
    const auto preview = state->previewLayer;
    const auto caption = DragPreviewArtwork::dragCaption(*preview);
    ASSERT_NE(caption, nullptr);
    const double target = pager().outgoing().dockTargetScale();
    EXPECT_GT(target, 0.35);
    EXPECT_LT(target, 1);
    const ApplicationDockApproach::Lines lines{Rect(0, 0, 1512, 982), 70, 230, 260};
    struct Step {
        Point screen;
        bool revealed;
        bool aboveTheLauncher;
    };
    const Step steps[] = {
        {{700, 400}, false, false}, {{700, 231}, false, false}, {{700, 230}, true, true}, {{700, 150}, true, true},
        {{700, 80}, true, true},    {{700, 255}, true, true},   {{700, 261}, false, false}, {{-5, 100}, false, false},
        {{700, 100}, true, true},
    };
    for (const auto& step : steps) {
        harness->mouseDragged(window(step.screen));
        // The shrink follows the height alone, beside the screen too.
        const double s = ApplicationDockApproach::shrinkProgress(lines, step.screen.y);
        EXPECT_EQ(panel->isApplicationDragDockVisible(), step.revealed) << step.screen.y;
        EXPECT_EQ(pager().usesWindowLevelDragOverlay(), step.aboveTheLauncher) << step.screen.y;
        EXPECT_NEAR(preview->transform().xScale(), 1 + (target - 1) * s, 1e-9) << step.screen.y;
        EXPECT_NEAR(caption->opacity(), 1 - s, 1e-9) << step.screen.y;
    }
    EXPECT_FALSE(harness->isDragging());
    harness->mouseUp(window({700, 100}));
    EXPECT_FALSE(panel->isApplicationDragDockVisible());
    EXPECT_EQ(dockChanges, (std::vector<bool>{true, false, true, false}));
    harness->step(0.4);
    EXPECT_FALSE(pager().usesWindowLevelDragOverlay());
}

// Held at the side of the pages while it approaches the panel, a tile shows the light of the
// edge it would turn the pages at: the strip the preview is drawn in then does not reach up
// to the light, which stays on the pages' own host, and goes back into the overlay after.
TEST_F(PagerSystemDragTest, TheEdgeLightShowsWhileATileApproachesThePanel) {
    drag(tile(15), {{1500, 500}, {1500, 150}});
    ASSERT_NE(pager().itemDrag().state(), nullptr);
    ASSERT_TRUE(pager().dragOverlays().usesCompactDockStrip());
    const auto light = pager().paging().edgeIndicatorLayer();
    EXPECT_EQ(pager().paging().activeDragEdge(), Paging::DragEdge::right);
    EXPECT_EQ(light->opacity(), 1);
    EXPECT_EQ(light->superlayer(), pager().dragOverlays().localView()->layer());
    harness->mouseDragged(window({1500, 500}));
    EXPECT_FALSE(pager().dragOverlays().usesCompactDockStrip());
    EXPECT_EQ(light->superlayer(), pager().dragOverlays().layer());
    harness->mouseUp(window({700, 500}));
    harness->step(0.5);
}

TEST_F(PagerSystemDragTest, ABlockNeverApproachesThePanelNorLeaves) {
    // Pressed on its glass below its applications.
    const Rect block = hit(1).rect;
    drag(windowPoint(Rect(block.minX() + 6, block.minY() + 6, 0, 0)), {{700, 200}, {700, 40}});
    ASSERT_NE(pager().itemDrag().state(), nullptr);
    EXPECT_FALSE(harness->isDragging());
    EXPECT_FALSE(panel->isApplicationDragDockVisible());
    EXPECT_EQ(pager().dragOverlays().handoffGhost(), nullptr);
    EXPECT_FALSE(pager().outgoing().externalPayload());
    harness->mouseUp(window({700, 40}));
}

// The panel shows when the window system maps it: until its first frame is on screen the ghost
// stands in whole where the preview is, and goes with it. Back over the pages the preview is
// drawn in the launcher itself, and a ghost there would be a second tile left behind.
TEST_F(PagerSystemDragTest, TheHandoffGhostStandsInUntilThePanelShowsAndNoneIsLeftOnTheWayBack) {
    drag(tile(10), {{700, 500}, {700, 200}});
    ASSERT_TRUE(pager().usesWindowLevelDragOverlay());
    const auto overlayPanel = pager().dragOverlays().panel();
    ASSERT_TRUE(overlayPanel && overlayPanel->isVisible());
    const auto ghost = pager().dragOverlays().handoffGhost();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->superlayer(), pager().dragOverlays().localView()->layer());
    EXPECT_EQ(ghost->presentationProperties().opacity, 1);
    overlayPanel->backendDidPutFrameOnScreen();
    EXPECT_EQ(pager().dragOverlays().handoffGhost(), nullptr);
    EXPECT_EQ(ghost->superlayer(), nullptr);

    harness->mouseDragged(window({700, 400}));
    ASSERT_FALSE(pager().usesWindowLevelDragOverlay());
    EXPECT_EQ(pager().dragOverlays().handoffGhost(), nullptr);
    harness->mouseUp(window({700, 400}));
}

// A caption wider than its tile stands out at both sides: the ghost shows it whole, where a
// picture of the tile's bounds alone cut it ("pi Viewe").
TEST_F(PagerSystemDragTest, TheHandoffGhostShowsACaptionWiderThanItsTileWhole) {
    show(false, "A Very Long Application Name For A Tile");
    drag(tile(10), {{700, 500}});
    const auto* state = pager().itemDrag().state();
    ASSERT_NE(state, nullptr);
    const auto preview = state->previewLayer;
    const auto caption = preview ? DragPreviewArtwork::dragCaption(*preview) : nullptr;
    ASSERT_NE(caption, nullptr);
    ASSERT_LT(caption->frame().minX(), preview->bounds().minX());  // it stands out of the tile
    harness->mouseDragged(window({700, 200}));
    harness->drain();
    const auto ghost = pager().dragOverlays().handoffGhost();
    ASSERT_NE(ghost, nullptr);
    const Rect drawn = DragPreviewArtwork::drawnExtent(*ghost);
    EXPECT_TRUE(drawn.contains(caption->frame())) << "caption " << caption->frame().minX() << "–" << caption->frame().maxX()
                                                  << ", ghost " << drawn.minX() << "–" << drawn.maxX();
    // Ink left of the tile's bounds, in any row: the caption where it stands out of the tile.
    const double scale = 2;
    const auto picture = DragPreviewArtwork::renderLayerImage(*ghost, scale, drawn);
    ASSERT_TRUE(picture.has_value());
    int ink = 0;
    const int outsideColumns = int((preview->bounds().minX() - drawn.minX()) * scale);
    for (int y = 0; y < picture->pixelHeight(); ++y)
        for (int x = 0; x < outsideColumns; ++x)
            if (picture->pixel(x, y).a > 128) ++ink;
    EXPECT_GT(ink, 0);
    harness->mouseUp(window({700, 400}));
}

TEST_F(PagerSystemDragTest, ThePayloadNamesWhereTheApplicationCameFromAndCopiesStayShown) {
    struct Case {
        const char* name;
        Point from;
        ApplicationDragSource source;
        std::shared_ptr<layers::Layer> sourceLayer;
        bool sourceShown;
    };
    const Case cases[] = {
        {"tile", tile(10), ApplicationDragSource::placement(placementID(10)), hit(10).layer, false},
        {"manual block", inBlock(1, 1), ApplicationDragSource::placement(placementID(101)),
         hit(1).blockApplicationTargets[1].layer, false},
        {"automatic block", inBlock(2, 0), ApplicationDragSource::automaticBlock(testing::blockID(4)),
         hit(2).blockApplicationTargets[0].layer, true},
    };
    for (const auto& c : cases) {
        std::vector<ui::WindowTestHarness::SystemDrag> exported;
        std::optional<ApplicationDragPayload> payload;
        bool shown = false;
        ui::WindowTestHarness::setSystemDragHandler([&](const ui::WindowTestHarness::SystemDrag& drag) {
            exported.push_back(drag);
            payload = pager().outgoing().externalPayload();
            shown = c.sourceLayer->superlayer() && c.sourceLayer->opacity() == 1 &&
                    c.sourceLayer->superlayer() != pager().dragOverlays().layer();
            return Op::copy;
        });
        dropOnPanel(c.from);
        ASSERT_EQ(exported.size(), 1u) << c.name;
        ASSERT_TRUE(payload) << c.name;
        EXPECT_EQ(payload->source, c.source) << c.name;
        EXPECT_EQ(shown, c.sourceShown) << c.name;
        // Another program may copy or link the application, never move it.
        EXPECT_EQ(exported[0].actions, Op::copy | Op::link) << c.name;
        EXPECT_EQ(exported[0].proposed, Op::copy) << c.name;
        ASSERT_EQ(exported[0].formats.size(), 2u) << c.name;
        EXPECT_EQ(exported[0].formats[0].first, ApplicationDragPayload::pasteboardType) << c.name;
        EXPECT_EQ(exported[0].formats[1].first, "text/uri-list") << c.name;
        EXPECT_EQ(exported[0].formats[1].second.rfind("file://", 0), 0u) << c.name;
        harness->mouseUp(window({700, 40}));
        ui::Event::noteState({700, 600}, 0);
        harness->step(4);
        EXPECT_FALSE(pager().hasActiveItemDrag()) << c.name;
    }
}

TEST_F(PagerSystemDragTest, EveryEndOfAGridDragPutsTheTileBackItsOwnWay) {
    struct Case {
        const char* name;
        ui::DragOperation taken;
        Point end;
        bool endsWithoutPoint;
        bool holdsPanel;
        const char* animation;  // on the tile's layer just after the end
    };
    const Case cases[] = {
        {"onto the panel", Op::copy, {700, 40}, false, true, "dockDropDisappear"},
        {"copied beside the screen", Op::copy, {1600, 40}, false, false, "externalDropReveal"},
        {"a move nobody committed", Op::move, {700, 40}, false, false, nullptr},
        {"refused", Op::none, {700, 40}, false, false, "dropSettlement"},
        {"ended without a point", Op::none, {700, 40}, true, false, nullptr},
    };
    for (const auto& c : cases) {
        const auto layer = hit(11).layer;
        const auto page = layer->superlayer();
        int ends = 0;
        ui::WindowTestHarness::setSystemDragHandler([&](const ui::WindowTestHarness::SystemDrag&) {
            EXPECT_TRUE(pager().externalApplicationUsesLiveArtwork()) << c.name;
            // One picture: the pager's own; the drag image shows nothing.
            EXPECT_FALSE(harness->dragImageVisible()) << c.name;
            EXPECT_EQ(pager().externalApplicationDragTarget(), ApplicationPagerInterface::DragTarget::application);
            if (c.endsWithoutPoint) {
                pager().outgoing().finishExternalDrag(c.taken, std::nullopt);
                ++ends;
            }
            return c.taken;
        });
        // Straight to the end: past the hand-off line the drag leaves where it is.
        drag(tile(11), {{700, 200}, c.end});
        EXPECT_FALSE(harness->isDragging()) << c.name;
        EXPECT_FALSE(pager().outgoing().externalPayload()) << c.name;
        EXPECT_EQ(panel->hasDockDropHold(), c.holdsPanel) << c.name;
        EXPECT_EQ(panel->isApplicationDragDockVisible(), c.holdsPanel) << c.name;
        if (c.animation) EXPECT_NE(layer->animation(c.animation), nullptr) << c.name;
        else EXPECT_EQ(layer->superlayer(), page) << c.name;
        // A second report of the end changes nothing.
        pager().outgoing().finishExternalDrag(Op::copy, Point{700, 40});
        EXPECT_EQ(panel->hasDockDropHold(), c.holdsPanel) << c.name;
        harness->mouseUp(window(c.end));
        harness->step(0.5);
        EXPECT_EQ(layer->superlayer(), page) << c.name;
        EXPECT_EQ(layer->opacity(), 1) << c.name;
        EXPECT_EQ(layer->transform().xScale(), 1) << c.name;
        EXPECT_FALSE(pager().hasActiveItemDrag()) << c.name;
        EXPECT_FALSE(pager().usesWindowLevelDragOverlay()) << c.name;
        ui::Event::noteState({700, 600}, 0);
        harness->step(3.2);
        EXPECT_FALSE(panel->isApplicationDragDockVisible()) << c.name;
    }
}

// A tile out as a system drag and brought back over the pages: at rest there, the pages make
// room where it would land, and the tile itself stays where the pointer holds it.
TEST_F(PagerSystemDragTest, ATileBroughtBackOverThePagesStaysWithThePointer) {
    const auto layer = hit(11).layer;
    bool roomMade = false;
    std::optional<Rect> held, atRest;
    ui::WindowTestHarness::setSystemDragHandler([&](const ui::WindowTestHarness::SystemDrag&) {
        const auto payload = pager().outgoing().externalPayload();
        EXPECT_TRUE(payload);
        if (!payload) return Op::none;
        auto item = ui::PasteboardItem::create();
        item->setData(ApplicationDragPayload::pasteboardType, payload->pasteboardData());
        ui::DraggingInfo::State state;
        state.pasteboard = ui::Pasteboard::withItems({item});
        state.source = host->pagerView();
        state.sourceMask = Op::move | Op::copy;
        state.location = windowPoint(*pager().gridGeometry()->frame({6, 2}, {1, 1}));
        state.window = panel;
        state.sequenceNumber = 3;
        ui::DraggingInfo info(std::move(state));
        held = layer->frame();
        EXPECT_EQ(pager().draggingEntered(info), Op::move);
        harness->step(0.6);
        EXPECT_EQ(pager().draggingUpdated(info), Op::move);
        roomMade = pager().dragLayout().previewPages().has_value();
        atRest = layer->frame();
        pager().draggingExited(info);
        pager().draggingEnded(info);
        return Op::none;
    });
    drag(tile(11), {{700, 200}, {700, 60}, {700, 40}});
    EXPECT_TRUE(roomMade);
    ASSERT_TRUE(held && atRest);
    EXPECT_EQ(*atRest, *held);
    harness->mouseUp(window({700, 40}));
    harness->step(0.5);
}

TEST_F(PagerSystemDragTest, TheEndOfThePresentationLeavesNothingForTheDragsEnd) {
    const auto layer = hit(12).layer;
    const auto page = layer->superlayer();
    ui::WindowTestHarness::setSystemDragHandler([&](const ui::WindowTestHarness::SystemDrag&) {
        pager().endPresentation();
        EXPECT_EQ(layer->superlayer(), page);
        return Op::copy;
    });
    drag(tile(12), {{700, 200}, {700, 60}, {700, 40}});
    EXPECT_FALSE(harness->isDragging());
    EXPECT_FALSE(panel->hasDockDropHold());
    EXPECT_EQ(layer->superlayer(), page);
    EXPECT_EQ(layer->opacity(), 1);
    EXPECT_EQ(layer->animation("dockDropDisappear"), nullptr);
    harness->mouseUp(window({700, 40}));
}

TEST_F(PagerSystemDragTest, ASearchResultLeavesAtOnceAndEndsOnce) {
    show(true);
    const Point from = tile(13);
    harness->mouseDown(from);
    harness->mouseDragged({from.x + 2, from.y - 3});
    EXPECT_FALSE(harness->isDragging());  // 3.6 points: not yet
    harness->mouseDragged({from.x + 4, from.y - 3});
    EXPECT_TRUE(harness->isDragging());  // 5 points: at once, nowhere near the panel
    EXPECT_EQ(searchBegan, 1);
    ASSERT_TRUE(pager().outgoing().searchPayload());
    EXPECT_EQ(pager().outgoing().searchPayload()->source, ApplicationDragSource::search());
    EXPECT_EQ(pager().outgoing().searchPayload()->applicationID, appID(3));
    // Over the launcher the result is offered as a copy.
    auto& source = static_cast<ui::DraggingSource&>(pager());
    ui::DraggingSession session(0, nullptr, {});
    EXPECT_EQ(source.draggingSessionOperationMask(session, ui::DraggingContext::withinApplication), Op::copy);
    harness->mouseDragged({from.x + 40, from.y - 30});
    harness->mouseUp({from.x + 40, from.y - 30});
    harness->drain();
    EXPECT_FALSE(harness->isDragging());
    EXPECT_EQ(searchEnded, 1);
    EXPECT_FALSE(pager().outgoing().searchPayload());
    pager().outgoing().finishSearchDrag();
    source.draggingSessionEnded(session, {0, 0}, Op::none);
    EXPECT_EQ(searchEnded, 1);
    EXPECT_EQ(source.draggingSessionOperationMask(session, ui::DraggingContext::outsideApplication), Op::none);
}

}  // namespace
}  // namespace vintrel
