#pragma once
// A pager in a window, headless, on a fixture of three pages: page 0 holds a manual 2 × 2
// block, a standard group and six tiles; page 1 a row of nine tiles and a second row of
// three; page 2 the settings block and two tiles. Icons are generated; the clock is manual.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/BlockKinds.h"
#include "pager/ApplicationPagerHost.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "support/DocumentBuilders.h"

namespace vintrel::testing {

inline AppItem fixtureApp(int n) {
    graphics::BitmapContext context(224, 252, 2);
    context.painter().fill(graphics::Rect(16, 42, 80, 80), graphics::Color::sRGB(0.1 * (n % 10), 0.5, 0.9));
    return AppItem::make(foundation::FileUrl::fromPath("/Applications/App" + std::to_string(n) + ".app"),
                         "App " + std::to_string(n), std::nullopt, context.makeImage());
}

// Builds a render snapshot and the document it stands for, item by item.
class SnapshotBuilder {
public:
    SnapshotBuilder() {
        snapshot.gridSize = {9, 6};
        snapshot.signature.document.settings.gridSize = {9, 6};
    }
    SnapshotBuilder& page(int n) {
        snapshot.pages.push_back({pageID(n), {}});
        snapshot.signature.document.pages.push_back({pageID(n), {}});
        return *this;
    }
    SnapshotBuilder& app(int placement, int app, GridPoint origin) {
        GridPlacement p = tile(placement, app, origin);
        ResolvedDashboardApplication resolved{appID(app), fixtureApp(app)};
        snapshot.signature.resolvedApplications.push_back({appID(app), resolved.application.url, resolved.application.name});
        snapshot.pages.back().items.push_back({p, DashboardGridItemContent::application(resolved)});
        snapshot.signature.document.pages.back().placements.push_back(p);
        return *this;
    }
    SnapshotBuilder& block(int placement, int id, std::string_view kind, GridPoint origin, GridSpan span, int applications,
                           std::string_view presentation = BlockKinds::compactGrid) {
        BlockRecord record = testing::block(id, kind);
        record.compactPresentation.kind = std::string(presentation);
        DashboardBlockSnapshot block;
        block.record = record;
        for (int i = 0; i < applications; ++i) {
            const int n = 100 * id + i;
            block.applications.push_back({BlockApplicationPlacement{placementID(n), appID(n), {i % 4, i / 4}},
                                          ResolvedDashboardApplication{appID(n), fixtureApp(n)}});
        }
        block.copyMetrics(snapshot.signature.document.settings);
        GridPlacement p = blockTile(placement, id, origin, span);
        snapshot.pages.back().items.push_back({p, DashboardGridItemContent::block(block)});
        snapshot.signature.document.pages.back().placements.push_back(p);
        snapshot.signature.document.blocks.push_back(record);
        return *this;
    }
    DashboardRenderSnapshot snapshot;
};

// `firstBlockApplications` in the first page's block (3 by default, all of them drawn).
inline DashboardRenderSnapshot threePages(int firstBlockApplications = 3) {
    SnapshotBuilder b;
    b.page(0).block(1, 1, BlockKinds::manualGroup, {0, 0}, {2, 2}, firstBlockApplications);
    b.block(2, 2, BlockKinds::standardGroup, {2, 0}, {1, 1}, 4, BlockKinds::compactStandardGroup);
    for (int i = 0; i < 6; ++i) b.app(10 + i, i, {3 + i, 0});
    b.page(1);
    for (int i = 0; i < 12; ++i) b.app(30 + i, 20 + i, {i % 9, i / 9});
    b.page(2).block(3, 3, BlockKinds::settings, {0, 0}, {4, 3}, 0, BlockKinds::compactSettings);
    b.app(50, 40, {4, 0}).app(51, 41, {5, 0});
    return b.snapshot;
}

class PagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared();
        clock = ui::WindowTestHarness::installManualClock();
        foundation::MainQueue::drain();
        window = makeWindow();
        host = ApplicationPagerHost::create({0, 0, 1512, 982});
        window->setContentView(host);
        harness = std::make_unique<ui::WindowTestHarness>(window);
    }
    void TearDown() override {
        harness.reset();
        foundation::MainQueue::drain();
    }
    // The window the pager shows in, over the whole 1512 x 982 screen.
    virtual std::shared_ptr<ui::Window> makeWindow() { return ui::Window::create({0, 0, 1512, 982}); }

    // The owner's value with bindings onto this fixture's page fields and recording callbacks.
    ApplicationPager value(const DashboardRenderSnapshot& snapshot, bool editing = false) {
        ApplicationPager pager;
        pager.snapshot = snapshot;
        pager.isEditing = editing;
        pager.currentPage = {[this] { return page; }, [this](std::int64_t p) { page = p; ++pageWrites; }};
        pager.pageCount = {[this] { return pageCount; }, [this](std::int64_t c) { pageCount = c; }};
        pager.onLaunch = [this](const foundation::FileUrl& url) { launches.push_back(url.path()); };
        pager.onDismiss = [this] { ++dismissals; };
        return pager;
    }
    // Hands the owner's value over and lets one layout pass run.
    void show(const DashboardRenderSnapshot& snapshot, bool editing = false) {
        host->setPager(value(snapshot, editing));
        window->displayIfNeeded();
        foundation::MainQueue::drain();
    }
    ApplicationPagerView& pager() { return *host->pagerView(); }

    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ApplicationPagerHost> host;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::int64_t page = 0;
    std::int64_t pageCount = 0;
    int pageWrites = 0;
    int dismissals = 0;
    std::vector<std::string> launches;
};

}  // namespace vintrel::testing
