#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "../PagerFixture.h"
#include "pager/ApplicationPager.h"
#include "pager/ApplicationSelection.h"
#include "pager/DashboardDragOverlayPanel.h"
#include "pager/DragOverlays.h"
#include "pager/ItemDrag.h"
#include "pager/Paging.h"
#include "platform/ui/Panel.h"
#include "shell/LaunchPanel.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"
#include "support/OtherXClient.h"
#include "support/PeerProcess.h"
#include "support/XvfbApplication.h"
#include "support/XvfbServer.h"
#include "support/XvfbSuite.h"

namespace vintrel {
namespace {

template <typename Done>
bool pumpUntil(Done done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        ui::Application::shared().processEvents(0.02);
    }
    return true;
}

void settle(double seconds = 0.5) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (std::chrono::steady_clock::now() < until) ui::Application::shared().processEvents(0.02);
}

// Takes the keyboard and hands key-downs to the pager the way the panel does.
class KeyRouter : public ui::View {
public:
    std::shared_ptr<ApplicationPagerHost> host;
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const ui::Event& event) override {
        if (host->pagerView() && host->pagerView()->applicationSelection().handleKeyDown(event)) return;
        View::keyDown(event);
    }
    void layout() override { host->setFrame(bounds()); }

protected:
    using ui::View::View;
    friend class ui::View;
};

class PagerXvfb : public test_support::XvfbSuite {};

TEST_F(PagerXvfb, ClicksWheelAndKeysOfAHostedPager) {
    ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
    auto panel = ui::Panel::create({0, 0, 1280, 800}, false);
    auto router = ui::View::make<KeyRouter>(graphics::Rect{0, 0, 1280, 800});
    router->host = ApplicationPagerHost::create({0, 0, 1280, 800});
    router->addSubview(router->host);
    panel->setContentView(router);

    std::vector<std::string> launches;
    std::int64_t page = 0, count = 0;
    ApplicationPager value;
    value.snapshot = testing::threePages();
    value.currentPage = {[&] { return page; }, [&](std::int64_t p) { page = p; }};
    value.pageCount = {[&] { return count; }, [&](std::int64_t c) { count = c; }};
    value.onLaunch = [&](const foundation::FileUrl& url) { launches.push_back(url.path()); };
    router->host->setPager(value);
    panel->orderFront();
    panel->makeKeyAndOrderFront();
    panel->makeFirstResponder(router);
    ASSERT_TRUE(pumpUntil([&] { return count == 3; }));
    auto& pager = *router->host->pagerView();

    // A click on a tile launches it once the bounce has played. Window points are bottom-up;
    // the screen is 800 pixels high and the panel sits at its top-left.
    const graphics::Point tile = pager.pageHitRects()[0][2].rect.center();
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(int(tile.x)), std::to_string(int(800 - tile.y)), "click", "1"}));
    ASSERT_TRUE(pumpUntil([&] { return !launches.empty(); }));
    EXPECT_EQ(launches.front(), "/Applications/App0.app");

    // Twelve clicks of the right-hand horizontal wheel button turn to the next page, twelve of
    // the left-hand one turn back.
    ASSERT_TRUE(xdotool({"mousemove", "640", "700", "click", "--repeat", "12", "--delay", "10", "7"}));
    ASSERT_TRUE(pumpUntil([&] { return page == 1 && !pager.paging().isAnimatingPage() && !pager.isTrackingGesture(); }))
        << pager.currentPage();
    ASSERT_TRUE(xdotool({"click", "--repeat", "12", "--delay", "10", "6"}));
    ASSERT_TRUE(pumpUntil([&] { return page == 0 && !pager.paging().isAnimatingPage() && !pager.isTrackingGesture(); }))
        << pager.currentPage();

    // Right, Right, Return launches the second application of the page.
    launches.clear();
    ASSERT_TRUE(xdotool({"key", "Right", "Right", "Return"}));
    ASSERT_TRUE(pumpUntil([&] { return !launches.empty(); }));
    EXPECT_EQ(launches.front(), "/Applications/App1.app");
    panel->orderOut();
    settle(0.2);
}

// Without a compositing manager: a tile held in edit mode at the right edge of the last page
// turns onto a new page and lands there, drawn over the launcher the whole way.
TEST_F(PagerXvfb, AnEditModeTileCarriedPastTheLastPageLandsOnANewOne) {
    ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
    auto panel = LaunchPanel::create();
    panel->setFrame({0, 0, 1280, 800}, false);
    auto content = ui::View::create(graphics::Rect{0, 0, 1280, 800});
    content->layer()->setBackgroundColor(graphics::Color::sRGB(0.2, 0.4, 0.7));
    auto host = ApplicationPagerHost::create({0, 0, 1280, 800});
    content->addSubview(host);
    panel->setContentView(content);

    std::int64_t page = 2, count = 0;
    std::vector<std::pair<ApplicationDragPayload, ApplicationDropDestination>> moves;
    ApplicationPager value;
    value.snapshot = testing::threePages();
    value.isEditing = true;
    value.currentPage = {[&] { return page; }, [&](std::int64_t p) { page = p; }};
    value.pageCount = {[&] { return count; }, [&](std::int64_t c) { count = c; }};
    value.onMoveApplication = [&](const ApplicationDragPayload& payload, const ApplicationDropDestination& destination) {
        moves.emplace_back(payload, destination);
        return true;
    };
    host->setPager(value);
    panel->orderFront();
    ASSERT_TRUE(pumpUntil([&] { return count == 3 && host->pagerView()->currentPage() == 2; }));
    auto& pager = *host->pagerView();

    const auto& hits = pager.pageHitRects()[2];
    const auto tile = std::find_if(hits.begin(), hits.end(), [](const ApplicationPagerView::HitRect& hit) {
        return hit.action.kind() == ApplicationPagerView::Action::Case::application;
    });
    ASSERT_NE(tile, hits.end());
    const graphics::Point from = tile->rect.center();
    const auto screen = [](graphics::Point p) { return std::vector<std::string>{std::to_string(int(p.x)), std::to_string(int(800 - p.y))}; };
    auto move = [&](graphics::Point p) {
        std::vector<std::string> arguments{"mousemove"};
        for (const auto& a : screen(p)) arguments.push_back(a);
        return xdotool(arguments);
    };
    ASSERT_TRUE(move(from));
    settle(0.1);
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(move({from.x + (1265 - from.x) * i / 10, from.y + (400 - from.y) * i / 10}));
        settle(0.03);
    }
    ASSERT_TRUE(pumpUntil([&] { return pager.itemDrag().state() != nullptr; }));
    // Rest a second at the edge: one turn, onto a new page.
    settle(1);
    ASSERT_TRUE(pumpUntil([&] { return pager.currentPage() == 3 && !pager.paging().isAnimatingPage(); }));
    // Beside the held tile the launcher shows, not the black of a clear window.
    test_support::OtherXClient x(server->display());
    const auto beside = x.pixel(1100, 400);
    EXPECT_GT(beside[2], 100) << beside[0] << "," << beside[1] << "," << beside[2];

    const graphics::Rect cell = *pager.gridGeometry()->frame({2, 2}, {1, 1});
    ASSERT_TRUE(move(cell.center()));
    settle(0.1);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(pumpUntil([&] { return !moves.empty(); }));
    ASSERT_EQ(moves.size(), 1u);
    const auto* destination = moves[0].second.pageValue();
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->origin, (GridPoint{2, 2}));
    ASSERT_EQ(destination->additionalPageIDs.size(), 1u);
    EXPECT_EQ(destination->pageID, destination->additionalPageIDs[0]);
    ASSERT_TRUE(pumpUntil([&] { return !pager.hasActiveItemDrag(); }));
    panel->orderOut();
    settle(0.2);
}

// Without a compositing manager: a tile dragged down past the hand-off line leaves as a file
// drag for the desktop's bottom panel (a dock-typed peer along the screen's bottom), which gets
// it as a copy even when it asks for a move; the panel stays revealed a while and the tile fades back in. A refusing panel
// sends the tile flying back.
TEST_F(PagerXvfb, ATileLeavesForTheBottomPanelAndARefusedOneFliesBack) {
    ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
    auto panel = LaunchPanel::create();
    panel->setFrame({0, 0, 1280, 800}, false);
    auto content = ui::View::create(graphics::Rect{0, 0, 1280, 800});
    content->layer()->setBackgroundColor(graphics::Color::sRGB(0.2, 0.4, 0.7));
    auto host = ApplicationPagerHost::create({0, 0, 1280, 800});
    content->addSubview(host);
    panel->setContentView(content);
    // As the controller does: with the panel revealed the launcher lies below dock windows.
    panel->onApplicationDragDockVisibilityChanged = [&](bool visible) {
        panel->setLevel(visible ? ui::WindowLevel::floating : LaunchPanel::launcherLevel);
    };
    std::int64_t page = 0, count = 0;
    ApplicationPager value;
    value.snapshot = testing::threePages();
    value.currentPage = {[&] { return page; }, [&](std::int64_t p) { page = p; }};
    value.pageCount = {[&] { return count; }, [&](std::int64_t c) { count = c; }};
    host->setPager(value);
    panel->orderFront();
    ASSERT_TRUE(pumpUntil([&] { return count == 3; }));
    auto& pager = *host->pagerView();
    const auto& hits = pager.pageHitRects()[0];
    const auto tile = std::find_if(hits.begin(), hits.end(), [](const ApplicationPagerView::HitRect& hit) {
        return hit.action.kind() == ApplicationPagerView::Action::Case::application;
    });
    ASSERT_NE(tile, hits.end());
    const auto layer = tile->layer;
    const auto page0 = layer->superlayer();
    const graphics::Point from = tile->rect.center();
    const std::string x = std::to_string(int(from.x)), y = std::to_string(int(800 - from.y));

    for (const bool refuses : {false, true}) {
        SCOPED_TRACE(refuses);
        std::vector<std::string> args{VINTREL_DRAG_PEER, "--rect", "0,730,1280,70", "--dock"};
        if (refuses) args.push_back("--refuse");
        else args.insert(args.end(), {"--take", "move"});
        test_support::PeerProcess peer(server->display(), args);
        ASSERT_TRUE(pumpUntil([&] { return !peer.lineStartingWith("ready").empty(); }));
        // Down the screen, a rest above the panel, then onto it.
        test_support::Gesture gesture(server->display(),
                                      {"mousemove", x, y, "mousedown", "1", "mousemove", x, std::to_string(int(800 - from.y) + 20),
                                       "sleep", "0.2", "mousemove", "600", "400", "sleep", "0.2", "mousemove", "640", "620",
                                       "sleep", "1.2", "mousemove", "640", "700", "sleep", "0.3", "mousemove", "640", "760",
                                       "sleep", "0.4", "mousemove", "642", "762", "sleep", "0.6", "mouseup", "1"});
        ASSERT_TRUE(pumpUntil([&] { return panel->isApplicationDragDockVisible(); }));
        settle(0.3);
        // Beside the shrinking preview the panel shows, not the black of a clear window.
        test_support::OtherXClient xclient(server->display());
        const auto beside = xclient.pixel(100, 765);
        EXPECT_GT(refuses ? beside[0] : beside[1], 120) << beside[0] << "," << beside[1] << "," << beside[2];
        ASSERT_TRUE(pumpUntil([&] { return gesture.finished() && !pager.hasActiveItemDrag(); }));
        if (!refuses) {
            ASSERT_TRUE(pumpUntil([&] { return !peer.lineStartingWith("data text/uri-list").empty(); }, 5));
            EXPECT_EQ(peer.lineStartingWith("drop action="),
                      "drop action=copy formats=" + std::string(ApplicationDragPayload::pasteboardType) + ",text/uri-list,text/plain");
            EXPECT_EQ(peer.lineStartingWith("data text/uri-list"),
                      "data text/uri-list " + test_support::hexBytes("file:///Applications/App0.app\r\n"));
            EXPECT_FALSE(peer.lineStartingWith("data " + std::string(ApplicationDragPayload::pasteboardType)).empty());
            // Dropped on the panel: it stays revealed a while after the drop.
            EXPECT_TRUE(panel->isApplicationDragDockVisible());
            EXPECT_TRUE(panel->hasDockDropHold());
        } else {
            EXPECT_TRUE(peer.lineStartingWith("drop").empty());
            EXPECT_FALSE(panel->hasDockDropHold());
        }
        EXPECT_EQ(layer->superlayer(), page0);
        EXPECT_EQ(layer->opacity(), 1);
        ASSERT_TRUE(xdotool({"mousemove", "640", "300"}));
        ASSERT_TRUE(pumpUntil([&] { return !panel->isApplicationDragDockVisible(); }, 6));
    }
    panel->orderOut();
    settle(0.2);
}

// Without a compositing manager: a tile that left as a file drag over the bottom panel and is
// brought back up onto the pages is taken back there as a move, and nothing of the drag stays
// on screen.
TEST_F(PagerXvfb, ATileThatLeftAndCameBackLandsAsAMove) {
    ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
    auto panel = LaunchPanel::create();
    panel->setFrame({0, 0, 1280, 800}, false);
    auto content = ui::View::create(graphics::Rect{0, 0, 1280, 800});
    content->layer()->setBackgroundColor(graphics::Color::sRGB(0.2, 0.4, 0.7));
    auto host = ApplicationPagerHost::create({0, 0, 1280, 800});
    content->addSubview(host);
    panel->setContentView(content);
    panel->onApplicationDragDockVisibilityChanged = [&](bool visible) {
        panel->setLevel(visible ? ui::WindowLevel::floating : LaunchPanel::launcherLevel);
    };
    std::int64_t page = 0, count = 0;
    std::vector<std::pair<ApplicationDragPayload, ApplicationDropDestination>> moves;
    ApplicationPager value;
    value.snapshot = testing::threePages();
    value.currentPage = {[&] { return page; }, [&](std::int64_t p) { page = p; }};
    value.pageCount = {[&] { return count; }, [&](std::int64_t c) { count = c; }};
    value.onMoveApplication = [&](const ApplicationDragPayload& payload, const ApplicationDropDestination& destination) {
        moves.emplace_back(payload, destination);
        return true;
    };
    host->setPager(value);
    panel->orderFront();
    ASSERT_TRUE(pumpUntil([&] { return count == 3; }));
    auto& pager = *host->pagerView();
    const auto& hits = pager.pageHitRects()[0];
    const auto tile = std::find_if(hits.begin(), hits.end(), [](const ApplicationPagerView::HitRect& hit) {
        return hit.action.kind() == ApplicationPagerView::Action::Case::application;
    });
    ASSERT_NE(tile, hits.end());
    const PlacementID placement = tile->placement.id;
    const graphics::Point from = tile->rect.center();
    const graphics::Point to = pager.gridGeometry()->frame({5, 3}, {1, 1})->center();
    const auto x = [](double v) { return std::to_string(int(v)); };
    const auto y = [](double v) { return std::to_string(int(800 - v)); };

    test_support::PeerProcess peer(server->display(), {VINTREL_DRAG_PEER, "--rect", "0,730,1280,70", "--dock", "--take", "move"});
    ASSERT_TRUE(pumpUntil([&] { return !peer.lineStartingWith("ready").empty(); }));
    // Down onto the panel (the drag leaves the launcher there), then back up onto a free cell,
    // resting there long enough for the cell to be taken.
    test_support::Gesture gesture(server->display(),
                                  {"mousemove", x(from.x), y(from.y), "mousedown", "1", "mousemove", x(from.x), y(from.y - 20),
                                   "sleep", "0.2", "mousemove", "600", "400", "sleep", "0.2", "mousemove", "640", "620",
                                   "sleep", "1.2", "mousemove", "640", "700", "sleep", "0.3", "mousemove", "640", "760",
                                   "sleep", "0.6", "mousemove", "640", "600", "sleep", "0.4", "mousemove", x(to.x), y(to.y),
                                   "sleep", "0.8", "mousemove", x(to.x + 2), y(to.y), "sleep", "0.4", "mouseup", "1"});
    ASSERT_TRUE(pumpUntil([&] { return gesture.finished() && !moves.empty(); }, 20));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first.source, ApplicationDragSource::placement(placement));
    const auto* destination = moves[0].second.pageValue();
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->origin, (GridPoint{5, 3}));
    EXPECT_TRUE(peer.lineStartingWith("drop").empty());
    ASSERT_TRUE(pumpUntil([&] { return !pager.hasActiveItemDrag() && !pager.hasNativeApplicationLandingScene(); }));
    settle(0.3);
    EXPECT_EQ(pager.dragOverlays().handoffGhost(), nullptr);
    EXPECT_FALSE(pager.dragOverlays().panel() && pager.dragOverlays().panel()->isVisible());
    EXPECT_FALSE(panel->isApplicationDragDockVisible());
    panel->orderOut();
    settle(0.2);
}

}  // namespace
}  // namespace vintrel
