// The cells of an opened block at 1512 × 982 points, scale 2, composited in software: the
// first frame of 24 cells, a scroll frame, a frame showing a badge and one expanding its
// actions (each under the frame budget), and the panel's update pass over 24 cells whose
// caption keys did not change.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "block-drag/BlockApplicationDragContext.h"
#include "block-drag/BlockApplicationSlotView.h"
#include "blocks/BlockTextRaster.h"
#include "expansion/BlockExpansionCaptionRasterCache.h"
#include "pager/DashboardRemovalButton.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"

namespace {

using namespace vintrel;

// Measures what 24 application cells cost to draw and update, from their first appearance to an
// update that brings nothing new. Each benchmark sets up the offscreen application first and then
// builds a Scene: a window with a scroll view, whose document holds the cells, and the slots that
// feed them. The application has to exist before the first window, so this order matters. The
// scroll, badge and action loops change one thing per round and then call frame(), so their
// figures include the drawing that the change causes.
constexpr double kWidth = 1512, kHeight = 982;
constexpr int kCells = 24;
constexpr graphics::Size kItem{126, 142};

const char* kNames[] = {"Calculator", "Terminal", "Text Editor", "System Monitor", "Files", "Calendar",
                        "Image Viewer", "Document Scanner", "Weather", "Maps", "Music", "Videos"};

// Both calls pass 0 for overwrite, so a platform or scale factor already in the environment wins
// over these defaults. They come before the application is made because Qt reads both variables as
// it starts.
void setUpApplication() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_SCALE_FACTOR", "2", 0);
    ui::Application::shared();
}

// There are only 12 names for 24 cells, so the number keeps the captions distinct: 1 gives
// "Terminal 1" and 13 gives "Terminal 13". The red share reaches 0.92 at cell 23 and so stays
// below 1.
ResolvedBlockApplication application(int n) {
    graphics::BitmapContext context(224, 252, 2);
    context.painter().fill(graphics::Rect(16, 42, 80, 80), graphics::Color::sRGB(0.04 * n, 0.5, 0.9));
    AppItem item = AppItem::make(foundation::FileUrl::fromPath("/usr/share/applications/bench" + std::to_string(n) + ".desktop"),
                                 std::string(kNames[n % 12]) + " " + std::to_string(n), std::nullopt, context.makeImage());
    // The placement refers to its application by this id, so both must be given the same one.
    const auto id = ApplicationID::random();
    return {BlockApplicationPlacement{PlacementID::random(), id, {n % 4, n / 4}}, ResolvedDashboardApplication{id, item}};
}

// 24 cells of a grid block, four to a row, in a scroll view over the middle of the window.
struct Scene {
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, kWidth, kHeight});
    // Members are initialized in the order they are declared, so the harness has to stay below the
    // window it is built from.
    std::unique_ptr<ui::WindowTestHarness> harness = std::make_unique<ui::WindowTestHarness>(window);
    std::shared_ptr<BlockApplicationDragContext> context = BlockApplicationDragContext::create();
    std::shared_ptr<ui::ScrollView> scrollView = ui::ScrollView::create({440, 191, 4 * kItem.width, 600});
    std::shared_ptr<ui::View> document = ui::View::create({0, 0, 4 * kItem.width, 6 * kItem.height});
    std::vector<BlockApplicationSlot> slots;
    std::vector<std::shared_ptr<BlockApplicationSlotView>> cells;

    explicit Scene(bool editing = false) {
        window->makeKeyWindow();
        window->contentView()->addSubview(scrollView);
        scrollView->setDocumentView(document);
        std::vector<ResolvedBlockApplication> applications;
        // The list is completed in a loop of its own because each slot below receives all 24
        // applications, not just its own.
        for (int i = 0; i < kCells; ++i) applications.push_back(application(i));
        for (int i = 0; i < kCells; ++i) {
            BlockApplicationSlot slot;
            slot.application = applications[i];
            slot.origin = {i % 4, i / 4};
            slot.blockApplications = applications;
            slot.isEditing = editing;
            slot.dragContext = context;
            slot.gridItemSize = kItem;
            slot.applicationTitleFontSize = 14;
            slot.tileIconTitleSpacing = 0;
            slot.expandedListIconTitleSpacing = 12;
            slot.regularTileIconSize = 84;
            slot.listIconSize = 34;
            slot.gridCaptionWidth = 118;
            slot.onRemove = [] { return false; };
            slots.push_back(std::move(slot));
        }
    }
    // Rows count from the top while y grows upward, hence the subtraction from the document's
    // height of 852. Cell 0 sits at y = 852 - 142 = 710, and cell 23, in column 3 of row 5, at x =
    // 378 and y = 0.
    graphics::Rect slotRect(int i) const {
        return {(i % 4) * kItem.width, document->bounds().height() - (i / 4 + 1) * kItem.height, kItem.width, kItem.height};
    }
    // Appends without clearing, so call it once per Scene. Cell i belongs to slots[i] and
    // slotRect(i), which the update benchmark relies on.
    void makeCells() {
        for (int i = 0; i < kCells; ++i) {
            auto cell = BlockApplicationSlotView::create();
            document->addSubview(cell);
            cell->update(slots[i], slotRect(i));
            cells.push_back(std::move(cell));
        }
    }
    void frame() {
        window->displayIfNeeded();
        // Running the queued work here charges it to the frame that caused it, instead of letting
        // it pile up over the rounds.
        foundation::MainQueue::drain();
    }
};

// Argument 0: captions drawn anew; 1: captions already cached, as after the opening
// transition, which draws the same captions.
void BM_FirstFrameOf24Cells(benchmark::State& state) {
    setUpApplication();
    const bool warm = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Every Scene has the same 24 captions, so without this call a round finds those an
        // earlier round left in the cache.
        if (!warm) BlockExpansionCaptionRasterCache::removeAllForTesting();
        auto scene = std::make_unique<Scene>();
        // Draws the window while its document is still empty, so that the timed part covers the
        // cells and not the window's own first frame.
        scene->frame();
        state.ResumeTiming();
        scene->makeCells();
        scene->frame();
        state.PauseTiming();
        // Destroyed by hand while the clock is stopped; left to the end of the loop body, the
        // teardown would be timed.
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFrameOf24Cells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State& state) {
    setUpApplication();
    Scene scene;
    scene.makeCells();
    scene.frame();
    double y = 0;
    for (auto _ : state) {
        // Each round moves the document, so no frame repeats the last offset. The offset climbs by
        // 12 to 204 and then returns to 0, which stays within the 252 points (852 - 600) that can
        // be scrolled.
        y = y > 200 ? 0 : y + 12;
        scene.scrollView->scrollToPoint({0, y});
        scene.frame();
    }
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond);

void BM_BadgeFrame(benchmark::State& state) {
    setUpApplication();
    Scene scene(true);
    scene.makeCells();
    scene.frame();
    bool shown = false;
    for (auto _ : state) {
        shown = !shown;
        // Rounds alternate between showing and clearing, so the figure averages both kinds of
        // frame.
        scene.context->setHoveredRemovalSlot(shown ? scene.cells[5] : nullptr);
        scene.harness->step(0.25);  // the badge's own fade runs out
        scene.frame();
    }
}
BENCHMARK(BM_BadgeFrame)->Unit(benchmark::kMillisecond);

void BM_ExpandActionsFrame(benchmark::State& state) {
    setUpApplication();
    Scene scene(true);
    scene.makeCells();
    scene.context->setHoveredRemovalSlot(scene.cells[5]);
    scene.frame();
    const auto badge = scene.cells[5]->removalButton();
    bool expanded = false;
    for (auto _ : state) {
        expanded = !expanded;
        // Mounting is done only in the rounds that expand, so the average mixes those with the
        // cheaper collapsing ones.
        if (expanded) scene.cells[5]->mountApplicationActionsOverWindow();
        badge->setActionsExpanded(expanded, false);
        scene.frame();
    }
}
BENCHMARK(BM_ExpandActionsFrame)->Unit(benchmark::kMillisecond);

void BM_UpdateOf24CellsWithUnchangedKeys(benchmark::State& state) {
    setUpApplication();
    Scene scene;
    scene.makeCells();
    scene.frame();
    // The slots and rectangles are the very ones makeCells() passed, and frame() is not called, so
    // the time is that of update() alone.
    for (auto _ : state)
        for (int i = 0; i < kCells; ++i) scene.cells[i]->update(scene.slots[i], scene.slotRect(i));
}
BENCHMARK(BM_UpdateOf24CellsWithUnchangedKeys)->Unit(benchmark::kMicrosecond);

}  // namespace
