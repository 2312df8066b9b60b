// The pager at 1512 × 982 points, the benchmarks' scale (BenchScale.h), software composited
// over a desktop picture in a window that is never shown (its scale is the one views draw at): the
// 9 × 6 grid, page 0 with four 2 × 2 blocks on glass and 38 tiles, two pages of 54 tiles,
// captions shown. Frames are painted by a compositor of their own into a bitmap the size of
// the screen, so "full frame" repaints everything and "page turn" repaints what moved.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "BenchScale.h"
#include "document/BlockKinds.h"
#include "pager/ApplicationMerge.h"
#include "pager/ApplicationPager.h"
#include "pager/ApplicationPagerView.h"
#include "pager/BlockDrag.h"
#include "pager/BlockResize.h"
#include "pager/DashboardEditingGrid.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/DragLayout.h"
#include "pager/DragPreviewArtwork.h"
#include "pager/DropTargetGeometry.h"
#include "pager/ExpandedApplicationDragScene.h"
#include "pager/GlassMotions.h"
#include "pager/IncomingDrops.h"
#include "pager/ItemDrag.h"
#include "pager/OutgoingApplicationDrag.h"
#include "pager/Paging.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/FrameTicker.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"
#include "store/DashboardRemovalTarget.h"

namespace {

using namespace vintrel;

constexpr double kWidth = 1512, kHeight = 982;
const double kScale = bench::benchScale();

foundation::Uuid uuid(std::uint8_t tag, std::uint32_t n) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[0] = tag;
    for (int i = 0; i < 4; ++i) bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
    return foundation::Uuid(bytes);
}

const char* kNames[] = {"Calculator", "Terminal", "Text Editor", "System Monitor", "Files", "Calendar",
                        "Image Viewer", "Document Scanner", "Weather", "Maps", "Music", "Videos"};

AppItem app(std::uint32_t n) {
    graphics::BitmapContext context(224, 252, 2);
    context.painter().fill(graphics::Rect(16, 42, 80, 80), graphics::Color::sRGB(0.08 * (n % 12), 0.5, 0.9));
    return AppItem::make(foundation::FileUrl::fromPath("/Applications/A" + std::to_string(n) + ".app"), kNames[n % 12],
                         std::nullopt, context.makeImage());
}

struct Builder {
    DashboardRenderSnapshot snapshot;
    std::uint32_t next = 0;
    Builder() { snapshot.gridSize = {9, 6}; snapshot.signature.document.settings.gridSize = {9, 6}; }
    void page() {
        const PageID id(uuid(4, static_cast<std::uint32_t>(snapshot.pages.size())));
        snapshot.pages.push_back({id, {}});
        snapshot.signature.document.pages.push_back({id, {}});
    }
    void tile(GridPoint origin) {
        const std::uint32_t n = next++;
        GridPlacement p{PlacementID(uuid(1, n)), DashboardItemReference::application(ApplicationID(uuid(2, n))), origin, {1, 1}};
        ResolvedDashboardApplication resolved{ApplicationID(uuid(2, n)), app(n)};
        snapshot.signature.resolvedApplications.push_back({resolved.id, resolved.application.url, resolved.application.name});
        snapshot.pages.back().items.push_back({p, DashboardGridItemContent::application(resolved)});
        snapshot.signature.document.pages.back().placements.push_back(p);
    }
    void block(GridPoint origin, std::string_view presentation, int applications) {
        const std::uint32_t n = next++;
        BlockRecord record{BlockID(uuid(3, n)), "builtin.manual-group", "Utilities", BlockContent::manual(),
                           BlockPresentationDescriptor::compactGrid(), BlockPresentationDescriptor::expandedGrid(),
                           BlockConfigurationPayload::empty()};
        record.compactPresentation.kind = std::string(presentation);
        DashboardBlockSnapshot block;
        block.record = record;
        for (int i = 0; i < applications; ++i) {
            const std::uint32_t m = 1000 * n + static_cast<std::uint32_t>(i);
            block.applications.push_back({BlockApplicationPlacement{PlacementID(uuid(5, m)), ApplicationID(uuid(6, m)), {i % 4, i / 4}},
                                          ResolvedDashboardApplication{ApplicationID(uuid(6, m)), app(m)}});
        }
        block.copyMetrics(snapshot.signature.document.settings);
        GridPlacement p{PlacementID(uuid(1, n)), DashboardItemReference::block(record.id), origin, {2, 2}};
        snapshot.pages.back().items.push_back({p, DashboardGridItemContent::block(block)});
        snapshot.signature.document.pages.back().placements.push_back(p);
        snapshot.signature.document.blocks.push_back(record);
    }
};

DashboardRenderSnapshot standardPages() {
    Builder b;
    b.page();
    b.block({0, 0}, BlockKinds::compactGrid, 6);
    b.block({2, 0}, BlockKinds::compactList, 9);
    b.block({4, 0}, BlockKinds::compactSmallGrid, 12);
    b.block({6, 0}, BlockKinds::compactGrid, 4);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 9; ++column)
            if (!(row < 2 && column < 8) && b.snapshot.pages[0].items.size() < 4 + 38) b.tile({column, row});
    for (int p = 0; p < 2; ++p) {
        b.page();
        for (int i = 0; i < 54; ++i) b.tile({i % 9, i / 9});
    }
    return b.snapshot;
}

// A pager over a desktop picture, its pages built, with a compositor and a screen-sized bitmap.
struct Scene {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> desktop;
    std::shared_ptr<layers::Layer> root;
    std::shared_ptr<ApplicationPagerView> pager;
    std::unique_ptr<graphics::BitmapContext> bitmap;
    layers::Compositor compositor;

    explicit Scene(const DashboardRenderSnapshot& snapshot, bool editing = false) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ui::Application::shared();
        window = ui::Window::create({0, 0, kWidth, kHeight});
        graphics::BitmapContext picture(int(kWidth * kScale), int(kHeight * kScale), kScale);
        // Bands that overlap by a point: edges meeting inside a pixel would leave it less than
        // opaque, which a desktop picture never is.
        for (int band = 0; band < 12; ++band)
            picture.painter().fill(graphics::Rect(0, band * kHeight / 12, kWidth, kHeight / 12 + 1),
                                   graphics::Color::sRGB(0.1 + 0.05 * band, 0.2, 0.35 + 0.03 * band));
        desktop = ui::View::create({0, 0, kWidth, kHeight});
        window->setContentView(desktop);
        root = desktop->layer();
        root->setContents(picture.makeImage());
        pager = ApplicationPagerView::create({0, 0, kWidth, kHeight});
        desktop->addSubview(pager);
        pager->update(snapshot, editing, 0, std::nullopt, std::nullopt);
        pager->layoutSubtreeIfNeeded();
        bitmap = std::make_unique<graphics::BitmapContext>(int(kWidth * kScale), int(kHeight * kScale), kScale);
    }
    void paint(bool everything) {
        if (everything) compositor.invalidate();
        compositor.paint(*root, bitmap->painter(), {0, 0, kWidth, kHeight}, 0);
    }
};

void BM_FullFrame(benchmark::State& state) {
    Scene scene(standardPages());
    scene.paint(true);
    for (auto _ : state) scene.paint(true);
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);

// Frames of a page turn as the pager animates it to the next page (so it prepares what the
// turn shows as it does for a swipe), only what moved repainted: the strip at points along
// its spring.
void paintPageTurn(benchmark::State& state, Scene& scene) {
    scene.paint(true);
    scene.pager->paging().animateToPage(1);
    const auto turn = scene.pager->pagesView()->layer()->animation("pageTransition");
    const double duration = turn ? turn->duration() : 0.5;
    const double begun = layers::currentMediaTime();
    const double along[] = {0.02, 0.05, 0.09, 0.14, 0.2, 0.28, 0.4, 0.6};
    std::size_t i = 0;
    for (auto _ : state)
        scene.compositor.paint(*scene.root, scene.bitmap->painter(), {0, 0, kWidth, kHeight},
                               begun + duration * along[i++ % std::size(along)]);
}

void BM_PageTurnFrame(benchmark::State& state) {
    Scene scene(standardPages());
    paintPageTurn(state, scene);
}
BENCHMARK(BM_PageTurnFrame)->Unit(benchmark::kMillisecond);

// An accepted edit moves one tile: the pages are rebuilt (blocks kept) and the frame painted.
void BM_RebuildAfterEdit(benchmark::State& state) {
    const auto base = standardPages();
    auto moved = base;
    moved.pages[2].items.back().placement.origin = {8, 5};
    moved.pages[2].items.pop_back();
    moved.signature.document.pages[2].placements.pop_back();
    Scene scene(base);
    scene.paint(true);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        scene.pager->update(flip ? moved : base, false, 0, std::nullopt, std::nullopt);
        scene.pager->layoutSubtreeIfNeeded();
        scene.paint(false);
    }
}
BENCHMARK(BM_RebuildAfterEdit)->Unit(benchmark::kMillisecond);

// Search results are built tile by tile in 2 ms slices: the cost of one tile says how many a
// slice holds (items per second × 0.002).
void BM_SearchTilesPerSlice(benchmark::State& state) {
    Builder a;
    a.page();
    for (int i = 0; i < 54; ++i) a.tile({i % 9, i / 9});
    auto b = a.snapshot;
    b.pages[0].items.back().placement.origin = {8, 5};
    b.pages[0].items.pop_back();
    b.signature.document.pages[0].placements.pop_back();
    Scene scene(a.snapshot);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        scene.pager->update(flip ? b : a.snapshot, false, 0, std::nullopt, std::nullopt);
        scene.pager->layoutSubtreeIfNeeded();
    }
    state.SetItemsProcessed(state.iterations() * 54);
}
BENCHMARK(BM_SearchTilesPerSlice)->Unit(benchmark::kMillisecond);

// ---- Block resize in edit mode: the first block's right edge is dragged.

double cellPitch(const ApplicationPagerView& pager) {
    return pager.gridGeometry()->itemSize.width + pager.gridGeometry()->columnSpacing;
}

// Presses the right handle of page 0's first block and starts the resize.
graphics::Point beginResize(Scene& scene) {
    ui::Application::shared().setReduceMotionForTesting(false);
    const auto& hit = scene.pager->pageHitRects()[0][0];
    const graphics::Point start = center(BlockResizeHandle::right, hit.rect);
    scene.pager->blockResize().begin({hit, 0, start, BlockResizeHandle::right});
    scene.paint(true);
    return start;
}

// A frame while the pointer moves inside one cell step: the live frame, glass and chrome move.
void BM_ResizeFrameBetweenCellSteps(benchmark::State& state) {
    Scene scene(standardPages(), true);
    const graphics::Point start = beginResize(scene);
    const double pitch = cellPitch(*scene.pager);
    double offsets[] = {0.1, 0.2, 0.3, 0.2};
    std::size_t i = 0;
    for (auto _ : state) {
        scene.pager->blockResize().update({start.x + pitch * offsets[i++ % std::size(offsets)], start.y});
        scene.paint(false);
    }
}
BENCHMARK(BM_ResizeFrameBetweenCellSteps)->Unit(benchmark::kMillisecond);

// A frame crossing a cell step: the content is rendered again, the grid placed, the others
// pushed aside and the icon glides started.
void BM_ResizeFrameCrossingCellStep(benchmark::State& state) {
    Scene scene(standardPages(), true);
    const graphics::Point start = beginResize(scene);
    const double pitch = cellPitch(*scene.pager);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        scene.pager->blockResize().update({start.x + pitch * (wide ? 1.1 : 0.1), start.y});
        scene.paint(false);
    }
}
BENCHMARK(BM_ResizeFrameCrossingCellStep)->Unit(benchmark::kMillisecond);

// A frame of the 0.4 s glide back after a refused resize.
void BM_ResizeSettleFrame(benchmark::State& state) {
    Scene scene(standardPages(), true);
    const graphics::Point start = beginResize(scene);
    scene.pager->blockResize().update({start.x + cellPitch(*scene.pager) * 1.1, start.y});
    scene.pager->blockResize().finish();  // no owner: it glides back
    const double begun = layers::currentMediaTime();
    std::size_t i = 0;
    for (auto _ : state) {
        scene.pager->glassMotions().advance(begun + 0.02 + 0.35 * static_cast<double>(i++ % 16) / 16);
        scene.paint(false);
    }
}
BENCHMARK(BM_ResizeSettleFrame)->Unit(benchmark::kMillisecond);

// An edit in edit mode that moves every tile of the page shown by one cell: the pages are
// rebuilt and each tile springs from where it showed.
void BM_EditRebuildWithFullPageGliding(benchmark::State& state) {
    Builder a;
    a.page();
    for (int i = 0; i < 53; ++i) a.tile({i % 9, i / 9});
    auto b = a.snapshot;
    for (std::size_t i = 0; i < b.pages[0].items.size(); ++i) {
        const GridPoint origin{static_cast<std::int64_t>((i + 1) % 9), static_cast<std::int64_t>((i + 1) / 9)};
        b.pages[0].items[i].placement.origin = origin;
        b.signature.document.pages[0].placements[i].origin = origin;
    }
    ui::Application::shared().setReduceMotionForTesting(false);
    Scene scene(a.snapshot, true);
    scene.paint(true);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        scene.pager->update(flip ? b : a.snapshot, true, 0, std::nullopt, std::nullopt);
        scene.pager->layoutSubtreeIfNeeded();
        scene.paint(false);
    }
}
BENCHMARK(BM_EditRebuildWithFullPageGliding)->Unit(benchmark::kMillisecond);

// ---- Edit mode: the editing grid behind the pager, every badge and handle made but hidden.

struct EditScene : Scene {
    std::shared_ptr<DashboardEditingGrid> grid;

    explicit EditScene(const DashboardRenderSnapshot& snapshot) : Scene(snapshot, false) {
        ApplicationPager owner;
        owner.onRemove = [](const DashboardRemovalTarget&) { return true; };
        owner.onContextAction = [](const DashboardContextAction&) {};
        pager->setOwnerValues(owner);
        pager->update(snapshot, true, 0, std::nullopt, std::nullopt);
        pager->layoutSubtreeIfNeeded();
        grid = DashboardEditingGrid::create({0, 0, kWidth, kHeight});
        grid->setGridSize(snapshot.gridSize);
        grid->setViewportFrame({0, 0, kWidth, kHeight});
        desktop->addSubview(grid, ui::WindowOrderingMode::below, pager);
        grid->displayIfNeeded();
    }
};

void BM_EditModeFullFrame(benchmark::State& state) {
    EditScene scene(standardPages());
    scene.paint(true);
    for (auto _ : state) scene.paint(true);
}
BENCHMARK(BM_EditModeFullFrame)->Unit(benchmark::kMillisecond);

void BM_EditModePageTurnFrame(benchmark::State& state) {
    EditScene scene(standardPages());
    paintPageTurn(state, scene);
}
BENCHMARK(BM_EditModePageTurnFrame)->Unit(benchmark::kMillisecond);

// A frame in the middle of a badge's 0.22 s expansion into Delete and Hide.
void BM_BadgeExpandingFrame(benchmark::State& state) {
    ui::Application::shared().setReduceMotionForTesting(false);
    EditScene scene(standardPages());
    const auto& tile = scene.pager->pageHitRects()[0].back();
    const auto badge = tile.removalButton;
    badge->setDragVisible(true, false, false);
    scene.paint(true);
    std::size_t i = 0;
    for (auto _ : state) {
        badge->setActionsExpanded(i % 2 == 0, true);
        const double t = layers::currentMediaTime() + 0.11;
        scene.compositor.paint(*scene.root, scene.bitmap->painter(), {0, 0, kWidth, kHeight}, t);
        ++i;
    }
}
BENCHMARK(BM_BadgeExpandingFrame)->Unit(benchmark::kMillisecond);

// One recomputation of the hover on a page of 54 tiles, the pointer moving between two tiles.
void BM_HoverRecomputation54(benchmark::State& state) {
    Builder b;
    b.page();
    for (int i = 0; i < 54; ++i) b.tile({i % 9, i / 9});
    EditScene scene(b.snapshot);
    const auto& page = scene.pager->pageHitRects()[0];
    const graphics::Point points[] = {page[10].rect.center(), page[11].rect.center()};
    std::size_t i = 0;
    for (auto _ : state) scene.pager->updateEditingHover(points[i++ % 2], false, false);
}
BENCHMARK(BM_HoverRecomputation54)->Unit(benchmark::kMicrosecond);


// ---- In-grid drags: a held item follows the pointer in the pager's own overlay.

// A press on the cell and a first move past the threshold: the item is held.
void holdItem(Scene& scene, GridPoint cell) {
    const graphics::Rect frame = *scene.pager->gridGeometry()->frame(cell, {1, 1});
    const graphics::Point p = frame.center();
    scene.pager->mouseDown(ui::Event::mouse(ui::EventType::leftMouseDown, p, 0, 1, nullptr));
    scene.pager->mouseDragged(ui::Event::mouse(ui::EventType::leftMouseDragged, {p.x + 10, p.y - 6}, 0, 1.01, nullptr));
}

// Pointer positions a held item passes through, 3 points and more apart, so no rest starts.
graphics::Point dragPoint(std::size_t i) {
    return {400 + 37.0 * static_cast<double>(i % 16), 420 + 23.0 * static_cast<double>(i % 7)};
}

void dragFrames(benchmark::State& state, Scene& scene) {
    scene.paint(true);
    std::size_t i = 0;
    for (auto _ : state) {
        const graphics::Point p = dragPoint(i++);
        scene.pager->mouseDragged(ui::Event::mouse(ui::EventType::leftMouseDragged, p, 0, 2, nullptr));
        scene.paint(false);
    }
}

// A lifted tile moving: browsing (0) and edit mode (1).
void BM_LiftedTileMovingFrame(benchmark::State& state) {
    Scene scene(standardPages(), state.range(0) == 1);
    holdItem(scene, {0, 3});
    dragFrames(state, scene);
}
BENCHMARK(BM_LiftedTileMovingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A block's glass moving among the pages.
void BM_BlockGlassMovingFrame(benchmark::State& state) {
    Scene scene(standardPages());
    holdItem(scene, {0, 0});
    dragFrames(state, scene);
}
BENCHMARK(BM_BlockGlassMovingFrame)->Unit(benchmark::kMillisecond);

// A full page of 53 tiles gliding aside while the held tile moves: each frame the layout
// alternates between the held tile at the top left and at the bottom right, every other tile
// springing from where it shows.
void BM_FullPageGlidingWhileMovingFrame(benchmark::State& state) {
    Builder a;
    a.page();
    for (int i = 0; i < 53; ++i) a.tile({i % 9, i / 9});
    ui::Application::shared().setReduceMotionForTesting(false);
    Scene scene(a.snapshot);
    holdItem(scene, {4, 2});
    const GridPlacement held = a.snapshot.pages[0].items[4 + 2 * 9].placement;
    const PageID pageID = a.snapshot.pages[0].id;
    scene.paint(true);
    std::size_t i = 0;
    for (auto _ : state) {
        scene.pager->dragLayout().preview(held, pageID, i % 2 ? GridPoint{8, 5} : GridPoint{0, 0});
        scene.pager->mouseDragged(ui::Event::mouse(ui::EventType::leftMouseDragged, dragPoint(i++), 0, 2, nullptr));
        scene.paint(false);
    }
}
BENCHMARK(BM_FullPageGlidingWhileMovingFrame)->Unit(benchmark::kMillisecond);

// One drag step that asks for a displacement on a 54-item page (the held tile over another).
void BM_DragStepWithDisplacementProposal54(benchmark::State& state) {
    Builder a;
    a.page();
    for (int i = 0; i < 54; ++i) a.tile({i % 9, i / 9});
    Scene scene(a.snapshot);
    holdItem(scene, {4, 2});
    std::size_t i = 0;
    for (auto _ : state) {
        const graphics::Rect cell = *scene.pager->gridGeometry()->frame({static_cast<std::int64_t>(i++ % 9), 4}, {1, 1});
        scene.pager->itemDrag().update(cell.center());
    }
    foundation::MainQueue::discardAll();
}
BENCHMARK(BM_DragStepWithDisplacementProposal54)->Unit(benchmark::kMicrosecond);

// An edge turn with a held tile: the frames of the strip moving to the next page.
void BM_EdgeTurnWithHeldTileFrame(benchmark::State& state) {
    Scene scene(standardPages());
    holdItem(scene, {0, 3});
    scene.pager->mouseDragged(ui::Event::mouse(ui::EventType::leftMouseDragged, {kWidth - 30, 500}, 0, 2, nullptr));
    paintPageTurn(state, scene);
}
BENCHMARK(BM_EdgeTurnWithHeldTileFrame)->Unit(benchmark::kMillisecond);

// A landing: frames of a released tile flying home.
void BM_LandingFrame(benchmark::State& state) {
    Scene scene(standardPages());
    scene.paint(true);
    for (auto _ : state) {
        state.PauseTiming();
        holdItem(scene, {0, 3});
        scene.pager->mouseDragged(ui::Event::mouse(ui::EventType::leftMouseDragged, {700, 300}, 0, 2, nullptr));
        scene.pager->mouseUp(ui::Event::mouse(ui::EventType::leftMouseUp, {700, 300}, 0, 2, nullptr));
        scene.paint(false);
        state.ResumeTiming();
        scene.paint(false);
        state.PauseTiming();
        scene.pager->endPresentation();
        scene.pager->layoutSubtreeIfNeeded();
        scene.paint(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LandingFrame)->Unit(benchmark::kMillisecond);

// ---- Applications onto applications and into blocks.

// The merge glass growing out of a hovered icon: each frame the pointer goes from the icon to
// the tile's caption and back, so the glass turns between growing and shrinking, and the
// motions step before the paint.
void BM_MergeGlassGrowingFrame(benchmark::State& state) {
    Scene scene(standardPages());
    holdItem(scene, {0, 3});
    const auto& settings = scene.pager->snapshot().signature.document.settings;
    const graphics::Rect target = *scene.pager->gridGeometry()->frame({2, 3}, {1, 1});
    const graphics::Point icon = DropTargetGeometry::applicationIconFrame(target, settings).center();
    const graphics::Point caption{target.midX(), target.minY() + 4};
    scene.paint(true);
    std::size_t i = 0;
    double now = layers::currentMediaTime();
    for (auto _ : state) {
        const graphics::Point p = i++ % 4 == 3 ? caption : icon;
        scene.pager->itemDrag().update(p);
        now += 1.0 / 60;
        scene.pager->glassMotions().advance(now);
        scene.paint(false);
    }
    foundation::MainQueue::discardAll();
}
BENCHMARK(BM_MergeGlassGrowingFrame)->Unit(benchmark::kMillisecond);

// A drag step over a manual block that changes the insertion index (the block drawn again
// through the registry, its applications moved), with its frame.
void BM_InsertionIndexChangeFrame(benchmark::State& state) {
    Scene scene(standardPages());
    holdItem(scene, {0, 3});
    const ApplicationPagerView::HitRect* block = nullptr;
    for (const auto& hit : scene.pager->pageHitRects()[0])
        if (hit.placement.origin == GridPoint{0, 0}) block = &hit;
    const graphics::Rect cell = block->blockApplicationTargets[1].rect;
    scene.paint(true);
    std::size_t i = 0;
    for (auto _ : state) {
        const double x = i++ % 2 ? cell.minX() + 0.2 * cell.width() : cell.minX() + 0.8 * cell.width();
        scene.pager->itemDrag().update({x, cell.midY()});
        scene.paint(false);
    }
    foundation::MainQueue::discardAll();
}
BENCHMARK(BM_InsertionIndexChangeFrame)->Unit(benchmark::kMillisecond);

// An application pulled out of the list of nine: the gap closes and the first of the overflow
// fades in; the frames while the preview moves.
void BM_ExtractionFrame(benchmark::State& state) {
    Scene scene(standardPages());
    const ApplicationPagerView::HitRect* block = nullptr;
    for (const auto& hit : scene.pager->pageHitRects()[0])
        if (hit.placement.origin == GridPoint{2, 0}) block = &hit;
    const graphics::Point p = block->blockApplicationTargets[0].rect.center();
    scene.pager->mouseDown(ui::Event::mouse(ui::EventType::leftMouseDown, p, 0, 1, nullptr));
    scene.pager->mouseDragged(ui::Event::mouse(ui::EventType::leftMouseDragged, {p.x + 10, p.y - 6}, 0, 1.01, nullptr));
    dragFrames(state, scene);
    foundation::MainQueue::discardAll();
}
BENCHMARK(BM_ExtractionFrame)->Unit(benchmark::kMillisecond);

// The snapshot after the store made a one-cell manual block of the tiles at `dragged` and
// `target` on page 0, where the target stood.
DashboardRenderSnapshot mergedPages(DashboardRenderSnapshot snapshot, GridPoint dragged, GridPoint target) {
    auto& items = snapshot.pages[0].items;
    auto& placements = snapshot.signature.document.pages[0].placements;
    DashboardBlockSnapshot block;
    block.record = BlockRecord{BlockID(uuid(7, 0)), "builtin.manual-group", "Folder", BlockContent::manual(),
                               BlockPresentationDescriptor::compactGrid(), BlockPresentationDescriptor::expandedGrid(),
                               BlockConfigurationPayload::empty()};
    PlacementID targetPlacement;
    for (const GridPoint origin : {target, dragged}) {
        const auto item = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.placement.origin == origin; });
        const auto& resolved = *item->content.applicationValue();
        const auto column = static_cast<std::int64_t>(block.applications.size());
        block.applications.push_back({BlockApplicationPlacement{item->placement.id, resolved.id, {column, 0}}, resolved});
        if (origin == target) targetPlacement = item->placement.id;
        std::erase_if(placements, [&](const GridPlacement& p) { return p.id == item->placement.id; });
        items.erase(item);
    }
    block.copyMetrics(snapshot.signature.document.settings);
    const GridPlacement placement{PlacementID(uuid(7, 1)), DashboardItemReference::block(block.record.id), target, {1, 1}};
    items.push_back({placement, DashboardGridItemContent::block(block)});
    placements.push_back(placement);
    snapshot.signature.document.blocks.push_back(block.record);
    return snapshot;
}

// A pager whose owner accepts every application move and then answers with `after`.
struct AcceptingOwner {
    bool accepted = false;
    DashboardRenderSnapshot before, after;
    void install(ApplicationPagerView& pager) {
        ApplicationPagerView::Callbacks callbacks;
        callbacks.onMoveApplication = [this](const ApplicationDragPayload&, const ApplicationDropDestination&) {
            accepted = true;
            return true;
        };
        pager.setCallbacks(std::move(callbacks));
        ApplicationPager owner;
        owner.snapshot = before;
        owner.currentSnapshot = [this] { return accepted ? after : before; };
        pager.setOwnerValues(owner);
    }
};

// Holds the tile at `from` over the icon of the tile at `onto` until its merge glass has grown,
// and drops it there: the owner accepts and the landing is staged. Returns the drop's time.
double dropOntoIcon(Scene& scene, GridPoint from, GridPoint onto) {
    holdItem(scene, from);
    const auto& settings = scene.pager->snapshot().signature.document.settings;
    const graphics::Point icon =
        DropTargetGeometry::applicationIconFrame(*scene.pager->gridGeometry()->frame(onto, {1, 1}), settings).center();
    scene.pager->mouseDragged(ui::Event::mouse(ui::EventType::leftMouseDragged, icon, 0, 2, nullptr));
    scene.pager->glassMotions().advance(layers::currentMediaTime() + 0.3);
    scene.pager->mouseUp(ui::Event::mouse(ui::EventType::leftMouseUp, icon, 0, 2, nullptr));
    return layers::currentMediaTime();
}

// The merge landing: the glass moving onto the new block's surface, the target's icon flying
// into its cell, the block's drawing revealed and the dropped picture morphing into its cell;
// the 18 frames of its 0.3 s at 60 frames per second, reported per frame.
void BM_MergeLandingFrame(benchmark::State& state) {
    constexpr int kFrames = 18;
    const GridPoint from{0, 3}, onto{2, 3};
    AcceptingOwner owner{false, standardPages(), mergedPages(standardPages(), from, onto)};
    Scene scene(owner.before);
    owner.install(*scene.pager);
    scene.paint(true);
    for (auto _ : state) {
        state.PauseTiming();
        owner.accepted = false;
        const double start = dropOntoIcon(scene, from, onto);
        scene.paint(false);
        state.ResumeTiming();
        for (int k = 1; k <= kFrames; ++k) {
            const double now = start + k / 60.0;
            scene.pager->glassMotions().advance(now);
            scene.compositor.paint(*scene.root, scene.bitmap->painter(), {0, 0, kWidth, kHeight}, now);
        }
        state.PauseTiming();
        scene.pager->endPresentation();
        scene.pager->update(owner.before, false, 0, std::nullopt, std::nullopt);
        scene.pager->layoutSubtreeIfNeeded();
        scene.paint(true);
        state.ResumeTiming();
    }
    state.counters["frame"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
    foundation::MainQueue::discardAll();
}
BENCHMARK(BM_MergeLandingFrame)->Unit(benchmark::kMillisecond);

// The rebuild after an accepted merge, run by the end of the landing and adopting the
// landing's glass for the new block, with its full frame. Each iteration waits out the
// landing's 0.3 s untimed.
void BM_RebuildAfterMerge(benchmark::State& state) {
    const GridPoint from{0, 3}, onto{2, 3};
    AcceptingOwner owner{false, standardPages(), mergedPages(standardPages(), from, onto)};
    Scene scene(owner.before);
    owner.install(*scene.pager);
    scene.paint(true);
    for (auto _ : state) {
        state.PauseTiming();
        owner.accepted = false;
        dropOntoIcon(scene, from, onto);
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        state.ResumeTiming();
        layers::FrameTicker::shared().step();
        foundation::MainQueue::drain();
        scene.paint(true);
        state.PauseTiming();
        if (scene.pager->applicationMerge().glass().landing() || scene.pager->needsPageRebuild())
            state.SkipWithError("the landing did not end in a rebuild");
        scene.pager->endPresentation();
        scene.pager->update(owner.before, false, 0, std::nullopt, std::nullopt);
        scene.pager->layoutSubtreeIfNeeded();
        state.ResumeTiming();
    }
    foundation::MainQueue::discardAll();
}
BENCHMARK(BM_RebuildAfterMerge)->Iterations(12)->Unit(benchmark::kMillisecond);

// ---- An application leaving the launcher: the pager keeps drawing the dragged tile.

// The tile follows the pointer towards the bottom panel, shrinking and losing its caption as the
// approach does each step.
void BM_SystemDragLiveArtworkFrame(benchmark::State& state) {
    Scene scene(standardPages());
    holdItem(scene, {0, 3});
    const auto preview = scene.pager->itemDrag().state()->previewLayer;
    const auto caption = DragPreviewArtwork::dragCaption(*preview);
    scene.paint(true);
    std::size_t i = 0;
    for (auto _ : state) {
        const graphics::Point p = dragPoint(i);
        const double s = static_cast<double>(i++ % 16) / 15;
        scene.pager->mouseDragged(ui::Event::mouse(ui::EventType::leftMouseDragged, p, 0, 2, nullptr));
        {
            layers::ScopedTransaction transaction(true);
            const double scale = 1 + (0.45 - 1) * s;
            preview->setTransform(graphics::Transform3D::scale(scale, scale, 1));
            if (caption) caption->setOpacity(1 - s);
        }
        scene.paint(false);
    }
    foundation::MainQueue::discardAll();
}
BENCHMARK(BM_SystemDragLiveArtworkFrame)->Unit(benchmark::kMillisecond);

// The tile dropped on the panel shrinks and fades out in 0.24 s.
void BM_DockFadeFrame(benchmark::State& state) {
    Scene scene(standardPages());
    holdItem(scene, {0, 3});
    const BlockDragState held = *scene.pager->itemDrag().state();
    {
        layers::ScopedTransaction transaction(true);
        held.previewLayer->setTransform(graphics::Transform3D::scale(0.45, 0.45, 1));
    }
    scene.pager->outgoing().fadeIntoDock(held);
    const double begun = layers::currentMediaTime();
    scene.paint(true);
    std::size_t i = 0;
    for (auto _ : state) {
        scene.compositor.paint(*scene.root, scene.bitmap->painter(), {0, 0, kWidth, kHeight},
                               begun + 0.24 * static_cast<double>(i++ % 16) / 16);
    }
    foundation::MainQueue::discardAll();
}
BENCHMARK(BM_DockFadeFrame)->Unit(benchmark::kMillisecond);

// A refused drop: the tile, still at the panel's scale, flies back to its cell in 0.3 s.
void BM_RejectedFlightFrame(benchmark::State& state) {
    Scene scene(standardPages());
    holdItem(scene, {0, 3});
    const BlockDragState held = *scene.pager->itemDrag().state();
    {
        layers::ScopedTransaction transaction(true);
        held.previewLayer->setTransform(graphics::Transform3D::scale(0.45, 0.45, 1));
        held.previewLayer->setPosition({760, 40});
    }
    scene.pager->itemDrag().settle(held, {.target = held.originalFrame});
    const double begun = layers::currentMediaTime();
    scene.paint(true);
    std::size_t i = 0;
    for (auto _ : state) {
        scene.compositor.paint(*scene.root, scene.bitmap->painter(), {0, 0, kWidth, kHeight},
                               begun + 0.3 * static_cast<double>(i++ % 16) / 16);
    }
    foundation::MainQueue::discardAll();
}
BENCHMARK(BM_RejectedFlightFrame)->Unit(benchmark::kMillisecond);

// ---- Landing scenes

// A returning system drag landed by a scene of its own over the launcher: the tile's picture
// (a drop artwork's layer tree, its pick-up shadow cast by its sublayers) flies from the
// bottom of the screen to a cell of page 0 while it morphs into the page's tile there. The
// overlay panel's own tree is painted, what moved only, at points along the 0.3 s.
void BM_NativeLandingSceneFrame(benchmark::State& state) {
    Scene scene(standardPages());
    scene.paint(true);
    const auto& settings = scene.pager->snapshot().signature.document.settings;
    const AppItem application = app(7);
    const graphics::Rect cell = *scene.pager->gridGeometry()->frame({4, 3}, {1, 1});
    const auto source = ApplicationDropArtwork::page({application, {112, 126}, settings, std::nullopt});
    const auto destination = ApplicationDropArtwork::page({application, cell.size, settings, cell.width()});
    auto owner = ui::Window::create({0, 0, kWidth, kHeight});
    auto parent = layers::Layer::create();
    const graphics::Rect start{700, 60, 112, 126};
    parent->addSublayer(source.makeLayer(start, kScale));

    auto landing = ExpandedApplicationDragScene::create(owner, false);
    landing->pickUp(parent->sublayers().front(), start);
    landing->landNativeDrag({.source = source,
                             .destination = destination,
                             .startScreenFrame = start,
                             .destinationScreenFrame = owner->convertRectToScreen(cell),
                             .usesDestinationCaptionImmediately = true},
                            {});
    const auto& overlay = *landing->panel()->frameView()->layer();
    const graphics::Rect screen{0, 0, landing->panel()->frame().width(), landing->panel()->frame().height()};
    graphics::BitmapContext backing(int(screen.width() * kScale), int(screen.height() * kScale), kScale);
    layers::Compositor compositor;
    const double begun = layers::currentMediaTime();
    compositor.paint(overlay, backing.painter(), screen, begun);
    std::size_t i = 0;
    for (auto _ : state)
        compositor.paint(overlay, backing.painter(), screen, begun + 0.3 * static_cast<double>(i++ % 16) / 16);
    landing->restore();
    foundation::MainQueue::discardAll();
}
BENCHMARK(BM_NativeLandingSceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- An application arriving on the pages from outside the grid (a search result here).

// A 54-tile page with an arriving application: each step targets another cell of the full
// page, which asks for a displacement.
struct IncomingScene : Scene {
    explicit IncomingScene(const DashboardRenderSnapshot& snapshot) : Scene(snapshot) {
        const ApplicationDragPayload payload{ApplicationID(uuid(2, 999)), ApplicationDragSource::search()};
        pager->incomingDrops().begin(payload, nullptr, nullptr);
    }
    graphics::Point step(std::size_t i) {
        const graphics::Rect cell =
            *pager->gridGeometry()->frame({static_cast<std::int64_t>(i % 9), static_cast<std::int64_t>(2 + i % 3)}, {1, 1});
        pager->incomingDrops().update(cell.center());
        return cell.center();
    }
};

DashboardRenderSnapshot fullPage() {
    Builder a;
    a.page();
    for (int i = 0; i < 54; ++i) a.tile({i % 9, i / 9});
    return a.snapshot;
}

void BM_IncomingDragStepWithDisplacementProposal54(benchmark::State& state) {
    IncomingScene scene(fullPage());
    std::size_t i = 0;
    for (auto _ : state) scene.step(i++);
    foundation::MainQueue::discardAll();
}
BENCHMARK(BM_IncomingDragStepWithDisplacementProposal54)->Unit(benchmark::kMicrosecond);

// The frame of such a step: the drop outline moves, and what a displacement already moved.
void BM_IncomingDragFrame(benchmark::State& state) {
    IncomingScene scene(fullPage());
    scene.paint(true);
    std::size_t i = 0;
    for (auto _ : state) {
        scene.step(i++);
        scene.paint(false);
    }
    foundation::MainQueue::discardAll();
}
BENCHMARK(BM_IncomingDragFrame)->Unit(benchmark::kMillisecond);

// The rebuild that follows an accepted drop once the drag has ended, with its full frame.
// The owner's pages alternate between two layouts, so each rebuild has something to change.
void BM_RebuildAfterIncomingDrop(benchmark::State& state) {
    const DashboardRenderSnapshot before = standardPages();
    DashboardRenderSnapshot after = before;
    after.pages[0].items.pop_back();
    after.signature.document.pages[0].placements.pop_back();
    Scene scene(before);
    scene.paint(true);
    const ApplicationDragPayload payload{ApplicationID(uuid(2, 999)), ApplicationDragSource::search()};
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.pager->incomingDrops().begin(payload, nullptr, nullptr);
        scene.pager->incomingDrops().update({400, 420});
        scene.pager->update(i++ % 2 ? before : after, false, 0, std::nullopt, std::nullopt);
        state.ResumeTiming();
        scene.pager->incomingDrops().finishExpandedCellDrag(true);
        scene.paint(true);
        state.PauseTiming();
        if (scene.pager->needsPageRebuild()) state.SkipWithError("the drop's end did not rebuild");
        state.ResumeTiming();
    }
    foundation::MainQueue::discardAll();
}
BENCHMARK(BM_RebuildAfterIncomingDrop)->Unit(benchmark::kMillisecond);
