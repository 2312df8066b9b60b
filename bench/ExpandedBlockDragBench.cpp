// An application dragged inside an opened manual block of 24, over the launcher's real panel,
// pager and store with the glass background over a desktop picture, at 1512 × 982 points,
// the benchmarks' scale, software composited, the overlay made as the program makes it. Each a frame: the
// picture and its shadow moving within one cell, the move entering a cell that sets 23 slides
// going, a frame in the middle of those slides, and a frame of the landing after a release.
// Budget: each under 8 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "LauncherPanelScene.h"
#include "block-drag/BlockApplicationDragContext.h"
#include "block-drag/BlockApplicationSlotView.h"
#include "block-drag/BlockDragProvider.h"
#include "document/BlockKinds.h"
#include "expansion/ExpandedBlockOverlay.h"
#include "pager/ApplicationPagerView.h"
#include "panel/PanelFlows.h"
#include "panel/PanelServices.h"
#include "panel/PanelSessionView.h"
#include "panel/PanelSurfaceHost.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

using namespace vintrel;

std::shared_ptr<PanelView> findPanelView(const std::shared_ptr<ui::View>& view) {
    if (auto panel = std::dynamic_pointer_cast<PanelView>(view)) return panel;
    for (const auto& subview : view->subviews())
        if (auto found = findPanelView(subview)) return found;
    return nullptr;
}

void collectCells(const ui::View& view, std::vector<std::shared_ptr<BlockApplicationSlotView>>& cells) {
    for (const auto& child : view.subviews()) {
        if (auto cell = std::dynamic_pointer_cast<BlockApplicationSlotView>(child)) cells.push_back(cell);
        collectCells(*child, cells);
    }
}

// The launcher with its first block holding 24 applications, opened.
struct DragScene {
    std::unique_ptr<bench::LauncherPanelScene> scene;
    std::shared_ptr<PanelView> panel;
    BlockID block;
    std::shared_ptr<BlockApplicationSlotView> first, last, neighbour;
    graphics::Point pointer;

    DragScene() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        bench::benchScale();
        ui::Application::shared();
        ExpandedBlockOverlay::Options options;
        options.provider = blockDragApplicationProvider();
        PanelServices::shared().makeExpandedBlockOverlay = ExpandedBlockOverlay::factory(options);
        scene = std::make_unique<bench::LauncherPanelScene>(
            200, true, DashboardBackgroundStyle::glass, 60, [this](DashboardDocument& d) {
                BlockRecord& manual = d.blocks.at(0);
                manual.title = "Utilities";
                for (std::size_t b = 1; b < d.blocks.size(); ++b) {
                    for (const auto& placement : d.blocks[b].content.placements) manual.content.placements.push_back(placement);
                    d.blocks[b].content.placements.clear();
                }
                // Six more, taken off the pages.
                for (std::size_t i = 0; manual.content.placements.size() < 24; ++i) {
                    const ApplicationID id = d.applications.at(100 + i).id;
                    for (auto& page : d.pages)
                        std::erase_if(page.placements, [&](const GridPlacement& p) {
                            return p.item == DashboardItemReference::application(id);
                        });
                    manual.content.placements.push_back({PlacementID::random(), id, {0, 0}});
                }
                for (std::size_t i = 0; i < manual.content.placements.size(); ++i)
                    manual.content.placements[i].origin = {int(i % 4), int(i / 4)};
                block = manual.id;
            });
        panel = findPanelView(scene->viewport);
        for (const auto& hit : panel->session()->mainPager()->pageHitRects().at(0)) {
            if (!hit.glassView || !hit.blockTitleTarget || hit.placement.item != DashboardItemReference::block(block)) continue;
            scene->harness->click(hit.glassView->superview()->convertRectTo(hit.blockTitleTarget->rect, nullptr).center());
            break;
        }
        run(1.5);
        std::vector<std::shared_ptr<BlockApplicationSlotView>> cells;
        if (const auto overlay = panel->session()->surfaces().expandedBlockOverlay()) collectCells(*overlay, cells);
        for (const auto& cell : cells) {
            if (!cell->application()) continue;
            if (cell->origin == GridPoint{0, 0}) first = cell;
            if (cell->origin == GridPoint{1, 0}) neighbour = cell;
            if (cell->origin == GridPoint{3, 5}) last = cell;
        }
    }
    ~DragScene() {
        first.reset();
        last.reset();
        neighbour.reset();
        panel.reset();
        scene.reset();
        PanelServices::shared().makeExpandedBlockOverlay = nullptr;
    }
    bool ready() const { return first && last && neighbour; }

    void frame() {
        foundation::MainQueue::drain();
        scene->launcher->displayIfNeeded();
    }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            scene->harness->step(1.0 / 60);
            frame();
        }
    }
    static graphics::Point centre(const ui::View& view) { return view.convertRectTo(view.bounds(), nullptr).center(); }
    // Presses the first application and lifts it with a move of 10 points.
    void lift() {
        pointer = centre(*first);
        scene->harness->mouseDown(pointer);
        moveTo({pointer.x + 10, pointer.y});
        run(0.3);
    }
    void moveTo(graphics::Point point) {
        pointer = point;
        scene->harness->mouseDragged(point);
    }
    void release() {
        scene->harness->mouseUp(pointer);
        run(1);
    }
};

// The lifted picture moving a few points a frame inside its own cell: only it and its shadow
// move.
void BM_DragFrame(benchmark::State& state) {
    DragScene s;
    if (!s.ready()) return state.SkipWithError("the block did not open with 24 cells");
    s.lift();
    const graphics::Point home = DragScene::centre(*s.first);
    double dx = 0, step = 3;
    for (auto _ : state) {
        if (dx + step > 24 || dx + step < -24) step = -step;
        dx += step;
        s.moveTo({home.x + dx, home.y + 8});
        s.frame();
    }
    s.release();
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond);

// The move that enters the last cell (every other application slides back by one) or its own
// again (all slide home): 23 slides set going, and the frame that starts them.
void BM_EnterCellFrame(benchmark::State& state) {
    DragScene s;
    if (!s.ready()) return state.SkipWithError("the block did not open with 24 cells");
    s.lift();
    bool atEnd = false;
    for (auto _ : state) {
        atEnd = !atEnd;
        s.moveTo(DragScene::centre(atEnd ? *s.last : *s.first));
        s.frame();
        state.PauseTiming();
        s.run(0.3);
        state.ResumeTiming();
    }
    s.release();
}
BENCHMARK(BM_EnterCellFrame)->Unit(benchmark::kMillisecond);

// A frame a sixtieth of a second into those 23 slides.
void BM_MidSlideFrame(benchmark::State& state) {
    DragScene s;
    if (!s.ready()) return state.SkipWithError("the block did not open with 24 cells");
    s.lift();
    bool atEnd = false;
    for (auto _ : state) {
        state.PauseTiming();
        atEnd = !atEnd;
        s.moveTo(DragScene::centre(atEnd ? *s.last : *s.first));
        s.frame();
        s.scene->harness->step(1.0 / 60);
        state.ResumeTiming();
        s.frame();
        state.PauseTiming();
        s.run(0.3);
        state.ResumeTiming();
    }
    s.release();
}
BENCHMARK(BM_MidSlideFrame)->Unit(benchmark::kMillisecond);

// A frame of the picture landing, a tenth of a second after a release over its own cell.
void BM_LandingFrame(benchmark::State& state) {
    DragScene s;
    if (!s.ready()) return state.SkipWithError("the block did not open with 24 cells");
    for (auto _ : state) {
        state.PauseTiming();
        s.lift();
        s.moveTo({DragScene::centre(*s.neighbour).x, DragScene::centre(*s.neighbour).y + 30});
        s.moveTo(DragScene::centre(*s.first));
        s.run(0.3);
        s.scene->harness->mouseUp(s.pointer);
        s.frame();
        s.scene->harness->step(0.1);
        state.ResumeTiming();
        s.frame();
        state.PauseTiming();
        s.run(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LandingFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- The drag out of the block

namespace {

// Over the pages, left of the opened block, `row` cells down from the top of the first page.
graphics::Point overThePages(const DragScene& s, int row) {
    const graphics::Point home = DragScene::centre(*s.first);
    return {home.x / 4, s.scene->launcher->frame().height() * (0.8 - 0.15 * row)};
}

// A frame of the drag over the pages while they preview the arrival: the pointer goes to and
// fro between two rows of tiles, which move aside for it.
void BM_PagesArrivalFrame(benchmark::State& state) {
    DragScene s;
    if (!s.ready()) return state.SkipWithError("the block did not open with 24 cells");
    s.lift();
    s.moveTo(overThePages(s, 0));
    s.run(0.5);
    int row = 0;
    for (auto _ : state) {
        row = 1 - row;
        s.moveTo(overThePages(s, row));
        s.frame();
        state.PauseTiming();
        s.run(0.3);
        state.ResumeTiming();
    }
    s.first->cancelOperation();
    s.run(1);
}
BENCHMARK(BM_PagesArrivalFrame)->Unit(benchmark::kMillisecond);

// The move that leaves the block (the preview restored, the pages connected) and its frame.
void BM_HandOverFrame(benchmark::State& state) {
    DragScene s;
    if (!s.ready()) return state.SkipWithError("the block did not open with 24 cells");
    for (auto _ : state) {
        state.PauseTiming();
        s.lift();
        s.moveTo(DragScene::centre(*s.neighbour));
        s.run(0.3);
        state.ResumeTiming();
        s.moveTo(overThePages(s, 0));
        s.frame();
        state.PauseTiming();
        s.first->cancelOperation();
        s.run(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HandOverFrame)->Unit(benchmark::kMillisecond);

// One step of the system drag over the pages past the hand-off line and back, with its frame.
void BM_SystemDragMoveFrame(benchmark::State& state) {
    DragScene s;
    if (!s.ready()) return state.SkipWithError("the block did not open with 24 cells");
    s.lift();
    s.moveTo(overThePages(s, 0));
    s.moveTo({overThePages(s, 0).x, 2});
    s.run(0.3);
    if (!s.first->isNativeDragging()) return state.SkipWithError("the drag did not leave as a system drag");
    int row = 0;
    for (auto _ : state) {
        row = 1 - row;
        s.moveTo(overThePages(s, row));
        s.frame();
        state.PauseTiming();
        s.run(0.3);
        state.ResumeTiming();
    }
    s.moveTo({overThePages(s, 0).x, 2});
    s.release();
}
BENCHMARK(BM_SystemDragMoveFrame)->Unit(benchmark::kMillisecond);

}  // namespace
