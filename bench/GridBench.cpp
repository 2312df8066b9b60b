// Placing with displacement and compaction on the largest realistic layout: a 9 × 6 grid
// with 40 pages, every cell taken, so each displaced item searches page after page.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "grid/GridLayoutEngine.h"

namespace {

using namespace vintrel;

constexpr std::int64_t kColumns = 9;
constexpr std::int64_t kRows = 6;
constexpr int kPages = 40;
const GridLayoutEngine kEngine{{kColumns, kRows}};

foundation::Uuid uuid(std::uint8_t tag, std::uint32_t n) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[0] = tag;
    for (int i = 0; i < 4; ++i) bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
    return foundation::Uuid(bytes);
}

GridPlacement application(std::uint32_t n, GridPoint origin) {
    return {PlacementID(uuid(1, n)), DashboardItemReference::application(ApplicationID(uuid(2, n))), origin, {1, 1}};
}

GridPlacement block(std::uint32_t n, GridPoint origin, GridSpan span) {
    return {PlacementID(uuid(1, n)), DashboardItemReference::block(BlockID(uuid(3, n))), origin, span};
}

// Every page full of applications; with `withBlocks`, each page starts with a 2 × 2 block.
// `skipEvery` leaves every n-th application out, to give compaction holes to close.
std::vector<DashboardPage> layout(bool withBlocks, int skipEvery) {
    std::vector<DashboardPage> pages;
    std::uint32_t n = 0;
    for (int p = 0; p < kPages; ++p) {
        DashboardPage page{PageID(uuid(4, p)), {}};
        if (withBlocks) page.placements.push_back(block(++n, {0, 0}, {2, 2}));
        for (std::int64_t row = 0; row < kRows; ++row)
            for (std::int64_t column = 0; column < kColumns; ++column) {
                if (withBlocks && row < 2 && column < 2) continue;
                ++n;
                if (skipEvery > 0 && n % skipEvery == 0) continue;
                page.placements.push_back(application(n, {column, row}));
            }
        pages.push_back(std::move(page));
    }
    return pages;
}

// One application moved from the first page into the middle one: the displaced item finds
// room only on the first page, twenty pages away, after every later page.
void BM_PlacingFromFirstPageIntoFullMiddlePage(benchmark::State& state) {
    const auto pages = layout(false, 0);
    const GridPlacement moved = pages[0].placements[0];
    for (auto _ : state) benchmark::DoNotOptimize(kEngine.placing(moved, pages[20].id, {4, 3}, pages));
}
BENCHMARK(BM_PlacingFromFirstPageIntoFullMiddlePage);

// A new 2 × 2 block on a full middle page: four displaced items search all 40 pages; the
// first opens a new last page, the others find room on it after searching the rest.
void BM_PlacingNewBlockWhenEveryPageIsFull(benchmark::State& state) {
    const auto pages = layout(false, 0);
    const GridPlacement moved = block(1'000'000, {0, 0}, {2, 2});
    for (auto _ : state) benchmark::DoNotOptimize(kEngine.placing(moved, pages[20].id, {4, 3}, pages));
}
BENCHMARK(BM_PlacingNewBlockWhenEveryPageIsFull);

void BM_CompactionOfFullPages(benchmark::State& state) {
    const auto pages = layout(false, 0);
    for (auto _ : state) benchmark::DoNotOptimize(kEngine.fillingEmptySlots(pages));
}
BENCHMARK(BM_CompactionOfFullPages);

// Blocks and applications with one application in seven removed: the flow and the gap
// filling both move most items.
void BM_CompactionWithBlocksAndHoles(benchmark::State& state) {
    const auto pages = layout(true, 7);
    for (auto _ : state) benchmark::DoNotOptimize(kEngine.fillingEmptySlots(pages));
}
BENCHMARK(BM_CompactionWithBlocksAndHoles);

}  // namespace
