// What an opening block asks of the caches and the pager at 1512 × 982 points, scale 2. A
// transition may look every caption up on every frame, so hits must stay well under a
// microsecond; the capture is part of an opening's first frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "blocks/BlockTextRaster.h"
#include "document/BlockKinds.h"
#include "expansion/BlockExpansionCaptionRasterCache.h"
#include "expansion/ExpandedBlockCaptionLayoutCache.h"
#include "pager/ApplicationPagerView.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

using namespace vintrel;

constexpr double kWidth = 1512, kHeight = 982;

void setUpApplication() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_SCALE_FACTOR", "2", 0);
    ui::Application::shared();
}

const char* kNames[] = {"Calculator", "Terminal", "Text Editor", "System Monitor", "Files", "Calendar",
                        "Image Viewer", "Document Scanner", "Weather", "Maps", "Music", "Videos"};

void BM_GridCaptionMiss(benchmark::State& state) {
    setUpApplication();
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(BlockExpansionCaptionRasterCache::grid("Grid miss " + std::to_string(n++), 12, {100, 28}));
}
BENCHMARK(BM_GridCaptionMiss)->Unit(benchmark::kMicrosecond);

void BM_GridCaptionHit(benchmark::State& state) {
    setUpApplication();
    BlockExpansionCaptionRasterCache::grid("System Monitor", 12, {100, 28});
    for (auto _ : state) benchmark::DoNotOptimize(BlockExpansionCaptionRasterCache::grid("System Monitor", 12, {100, 28}));
}
BENCHMARK(BM_GridCaptionHit);

void BM_ListCaptionMiss(benchmark::State& state) {
    setUpApplication();
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(BlockExpansionCaptionRasterCache::list("List miss " + std::to_string(n++), 13, {220, 28}));
}
BENCHMARK(BM_ListCaptionMiss)->Unit(benchmark::kMicrosecond);

void BM_ListCaptionHit(benchmark::State& state) {
    setUpApplication();
    BlockExpansionCaptionRasterCache::list("Document Scanner", 13, {220, 28});
    for (auto _ : state)
        benchmark::DoNotOptimize(BlockExpansionCaptionRasterCache::list("Document Scanner", 13, {220, 28}));
}
BENCHMARK(BM_ListCaptionHit);

void BM_ListTitleFrameHit(benchmark::State& state) {
    setUpApplication();
    const BlockTextRaster::ListTitleRequest request{"Document Scanner", 64, 400, 27, 13, 2};
    BlockTextRaster::listTitleFrame(request);
    for (auto _ : state) benchmark::DoNotOptimize(BlockTextRaster::listTitleFrame(request));
}
BENCHMARK(BM_ListTitleFrameHit);

ExpandedBlockCaptionLayoutCache::Key widthsKey(double spacing) {
    GridGeometry main;
    main.gridSize = {9, 6};
    main.itemSize = {126, 126};
    main.columnSpacing = main.rowSpacing = 30;
    ExpandedBlockCaptionLayoutCache::Key key{ExpandedBlockGridGeometry(900, main, 4), 12, spacing, {}};
    for (int i = 0; i < 2000; ++i) key.items.push_back({i, std::string(kNames[i % 12]) + " " + std::to_string(i)});
    return key;
}

void BM_CaptionWidths2000Hit(benchmark::State& state) {
    setUpApplication();
    ExpandedBlockCaptionLayoutCache cache;
    const auto key = widthsKey(6);
    cache.widths(key);
    for (auto _ : state) benchmark::DoNotOptimize(cache.widths(key).size());
}
BENCHMARK(BM_CaptionWidths2000Hit)->Unit(benchmark::kMicrosecond);

// Every pass another spacing: fitted again, names from the shared memo.
void BM_CaptionWidths2000SpacingChange(benchmark::State& state) {
    setUpApplication();
    ExpandedBlockCaptionLayoutCache cache;
    const std::array keys{widthsKey(6), widthsKey(8)};
    cache.widths(keys[0]);
    cache.widths(keys[1]);
    std::size_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(cache.widths(keys[n++ % 2]).size());
}
BENCHMARK(BM_CaptionWidths2000SpacingChange)->Unit(benchmark::kMicrosecond);

foundation::Uuid uuid(std::uint8_t tag, std::uint32_t n) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[0] = tag;
    for (int i = 0; i < 4; ++i) bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
    return foundation::Uuid(bytes);
}

AppItem app(std::uint32_t n) {
    graphics::BitmapContext context(224, 252, 2);
    context.painter().fill(graphics::Rect(16, 42, 80, 80), graphics::Color::sRGB(0.08 * (n % 12), 0.5, 0.9));
    return AppItem::make(foundation::FileUrl::fromPath("/Applications/A" + std::to_string(n) + ".app"), kNames[n % 12],
                         std::nullopt, context.makeImage());
}

// One page with a named 2 × 2 block of six applications.
DashboardRenderSnapshot namedBlockPage() {
    DashboardRenderSnapshot snapshot;
    snapshot.gridSize = {9, 6};
    snapshot.signature.document.settings.gridSize = {9, 6};
    const PageID page(uuid(4, 0));
    snapshot.pages.push_back({page, {}});
    snapshot.signature.document.pages.push_back({page, {}});
    BlockRecord record{BlockID(uuid(3, 0)), std::string(BlockKinds::manualGroup), "Utilities", BlockContent::manual(),
                       BlockPresentationDescriptor::compactGrid(), BlockPresentationDescriptor::expandedGrid(),
                       BlockConfigurationPayload::empty()};
    DashboardBlockSnapshot block;
    block.record = record;
    for (std::uint32_t i = 0; i < 6; ++i)
        block.applications.push_back(
            {BlockApplicationPlacement{PlacementID(uuid(5, i)), ApplicationID(uuid(6, i)), {int(i % 4), int(i / 4)}},
             ResolvedDashboardApplication{ApplicationID(uuid(6, i)), app(i)}});
    block.copyMetrics(snapshot.signature.document.settings);
    GridPlacement placement{PlacementID(uuid(1, 0)), DashboardItemReference::block(record.id), {0, 0}, {2, 2}};
    snapshot.pages.back().items.push_back({placement, DashboardGridItemContent::block(block)});
    snapshot.signature.document.pages.back().placements.push_back(placement);
    snapshot.signature.document.blocks.push_back(record);
    return snapshot;
}

void BM_CaptureNamedBlock(benchmark::State& state) {
    setUpApplication();
    auto window = ui::Window::create({0, 0, kWidth, kHeight});
    auto pager = ApplicationPagerView::create({0, 0, kWidth, kHeight});
    window->setContentView(pager);
    ApplicationPagerView::Callbacks callbacks;
    callbacks.onOpenBlock = [](std::shared_ptr<const BlockExpansionSource>) {};
    pager->setCallbacks(callbacks);
    pager->update(namedBlockPage(), false, 0, std::nullopt, std::nullopt);
    pager->layoutSubtreeIfNeeded();
    foundation::MainQueue::drain();
    const auto hit = pager->pageHitRects().at(0).at(0);
    const BlockID id = *hit.action.blockID();
    if (!pager->captureBlockExpansionSource(id, hit)) state.SkipWithError("no source");
    for (auto _ : state) benchmark::DoNotOptimize(pager->captureBlockExpansionSource(id, hit));
}
BENCHMARK(BM_CaptureNamedBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
