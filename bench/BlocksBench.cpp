// Drawing compact blocks as a page rebuild does: a new layer tree per block at scale 2, with
// the caption widths and the shared rasters of "›" and "Empty block" warm after the first
// round, and the grid captions rastered anew every time.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "blocks/BlockPresentationRegistry.h"
#include "document/BlockKinds.h"
#include "document/DashboardSettings.h"
#include "platform/graphics/BitmapContext.h"

namespace {

using namespace vintrel;

// Measures how long the presentation registry takes to build the layers of compact blocks, for
// single blocks in three looks and for a page of four. block() makes a snapshot with invented
// applications, whose ids, names and icons depend only on their index, so each run works on the
// same input. Snapshots are made before the clock starts, and each one is laid out once untimed so
// that the shared caches are warm. The timed loops then ask the registry for a new layer every
// round.
foundation::Uuid uuid(std::uint8_t tag, std::uint32_t n) {
    std::array<std::uint8_t, 16> bytes{};
    // The tag keeps ids of different uses apart when their numbers are equal: placements use 1,
    // applications 2 and blocks 3.
    bytes[0] = tag;
    // Writes the number into the last four bytes, highest byte first: 258 puts 1 in bytes[14] and
    // 2 in bytes[15].
    for (int i = 0; i < 4; ++i) bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
    return foundation::Uuid(bytes);
}

// Icons as the catalog keeps them: 176 pixels a side for a 2× screen.
graphics::Image icon(std::uint32_t n) {
    graphics::BitmapContext context(176, 176, 2);
    // The drawing is in points, 88 a side at scale 2, which leaves a margin of 8 around the
    // square. The red share repeats after ten icons, more than the nine a block has here.
    context.painter().fill(graphics::Rect(8, 8, 72, 72), graphics::Color::sRGB(0.1 * (n % 10), 0.4, 0.8));
    return context.makeImage();
}

const char* kNames[] = {"Calculator", "Terminal", "Text Editor", "System Monitor", "Files", "Calendar",
                        "Image Viewer", "Document Scanner", "Weather"};

DashboardBlockSnapshot block(std::string_view presentation, int applications, std::uint32_t id) {
    DashboardBlockSnapshot snapshot;
    snapshot.record.id = BlockID(uuid(3, id));
    snapshot.record.kind = "builtin.manual-group";
    snapshot.record.title = "Utilities";
    snapshot.record.content.source.kind = std::string(BlockKinds::manualSource);
    snapshot.record.compactPresentation.kind = std::string(presentation);
    snapshot.record.compactPresentation.configuration = BlockConfigurationPayload::empty();
    // With a count of 0 the loop adds nothing and the block stays empty, as the last one on the
    // page does. Places run four to a row, so application 8 lands in column 0 of row 2.
    for (int i = 0; i < applications; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        AppItem item;
        item.url = foundation::FileUrl::fromPath("/Applications/App" + std::to_string(i) + ".app");
        item.name = kNames[i % 9];
        item.cachedIconImage = icon(n);
        snapshot.applications.push_back({BlockApplicationPlacement{PlacementID(uuid(1, n)), ApplicationID(uuid(2, n)), {i % 4, i / 4}},
                                         ResolvedDashboardApplication{ApplicationID(uuid(2, n)), std::move(item)}});
    }
    snapshot.copyMetrics(DashboardSettings{});
    return snapshot;
}

const CompactBlockRenderOptions kRetina{2, 1, false};

// The snapshot is taken by reference; the callers pass a temporary, which lives until this call
// returns.
void render(benchmark::State& state, const DashboardBlockSnapshot& snapshot, graphics::Rect frame,
            std::optional<double> captionWidth = std::nullopt) {
    auto& registry = BlockPresentationRegistry::shared();
    registry.makeCompactLayer(snapshot, frame, kRetina, captionWidth);  // warm the shared caches
    for (auto _ : state) {
        auto result = registry.makeCompactLayer(snapshot, frame, kRetina, captionWidth);
        // Keeps the compiler from dropping a result nobody reads. The result is released at the
        // end of each round, so that cost is part of the figure.
        benchmark::DoNotOptimize(result.layer.get());
    }
}

void BM_NamedGrid2x2(benchmark::State& state) {
    render(state, block(BlockKinds::compactGrid, 6, 1), {64, 400, 272, 272});
}
BENCHMARK(BM_NamedGrid2x2)->Unit(benchmark::kMillisecond);

void BM_List3x3(benchmark::State& state) {
    // The frame sides follow from cells of 126 points with gaps of 20: three cells give 3 × 126 +
    // 2 × 20 = 418, two give 272, and the standard group takes a single cell.
    render(state, block(BlockKinds::compactList, 9, 2), {64, 254, 418, 418});
}
BENCHMARK(BM_List3x3)->Unit(benchmark::kMillisecond);

void BM_StandardGroup(benchmark::State& state) {
    render(state, block(BlockKinds::compactStandardGroup, 9, 3), {64, 400, 126, 126}, 100);
}
BENCHMARK(BM_StandardGroup)->Unit(benchmark::kMillisecond);

// Page 0 of the standard layout: four 2 × 2 blocks, one of each look.
void BM_PageOfFourBlocks(benchmark::State& state) {
    // The blocks stand 292 points apart, their width of 272 plus a gap of 20. The grid look
    // appears twice, the second time without applications.
    const std::vector<std::pair<DashboardBlockSnapshot, graphics::Rect>> page{
        {block(BlockKinds::compactGrid, 6, 4), {64, 546, 272, 272}},
        {block(BlockKinds::compactList, 9, 5), {356, 546, 272, 272}},
        {block(BlockKinds::compactSmallGrid, 9, 6), {648, 546, 272, 272}},
        {block(BlockKinds::compactGrid, 0, 7), {940, 546, 272, 272}},
    };
    auto& registry = BlockPresentationRegistry::shared();
    for (const auto& [snapshot, frame] : page) registry.makeCompactLayer(snapshot, frame, kRetina);
    // One round builds all four blocks, so the time reported is for the page and not for a block.
    for (auto _ : state)
        for (const auto& [snapshot, frame] : page) {
            auto result = registry.makeCompactLayer(snapshot, frame, kRetina);
            benchmark::DoNotOptimize(result.layer.get());
        }
}
BENCHMARK(BM_PageOfFourBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
