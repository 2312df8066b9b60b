// Resident memory per installed application once the launcher has been shown, at scale 1
// (bench_panel_memory_scale2: at scale 2; either follows VINTREL_BENCH_SCALE when it is set):
// the panel shown with 200 and with 1,200 applications of one generic icon; the difference,
// per 1,000 applications, is the first counter; the second is this process's resident memory
// with 2,000 applications shown (the goal's case, in a process lighter than the program).
#include <benchmark/benchmark.h>

#include "LauncherPanelScene.h"

#ifndef VINTREL_BENCH_DEFAULT_SCALE
#define VINTREL_BENCH_DEFAULT_SCALE 1
#endif

namespace vintrel {
namespace {

void BM_ResidentGrowthPer1000Entries(benchmark::State& state) {
    bench::benchScale(VINTREL_BENCH_DEFAULT_SCALE);
    double growth = 0, at2000 = 0;
    for (auto _ : state) {
        std::size_t small = 0, large = 0;
        {
            bench::LauncherPanelScene scene(200, false, DashboardBackgroundStyle::wallpaper, 1);
            small = bench::residentBytes();
        }
        {
            bench::LauncherPanelScene scene(1200, false, DashboardBackgroundStyle::wallpaper, 1);
            large = bench::residentBytes();
        }
        growth = (double(large) - double(small)) / 1e6;
        {
            bench::LauncherPanelScene scene(2000, false, DashboardBackgroundStyle::wallpaper, 1);
            at2000 = double(bench::residentBytes()) / 1e6;
        }
    }
    state.counters["MB_per_1000"] = growth;
    state.counters["MB_resident_2000"] = at2000;
}
BENCHMARK(BM_ResidentGrowthPer1000Entries)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vintrel
