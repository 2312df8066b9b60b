// One frame of the show spring in the launcher's real scene at scale 2: the progress tick, the
// backdrop's alpha and blur, and the window laid out and composited.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "LauncherPanelScene.h"

namespace vintrel {
namespace {

void springFrames(benchmark::State& state, DashboardBackgroundStyle style) {
    ::setenv("QT_SCALE_FACTOR", "2", 1);
    bench::LauncherPanelScene scene(41, true, style, 41);
    Spring spring{0, 0, 1, 0.3};
    for (auto _ : state) {
        if (spring.advance(1.0 / 60)) spring = Spring{0, 0, 1, 0.3};
        scene.setProgress(std::clamp(spring.value, 0.0, 1.0));
        foundation::MainQueue::drain();
        scene.launcher->displayIfNeeded();
    }
}
void BM_SpringFrameWallpaper(benchmark::State& state) { springFrames(state, DashboardBackgroundStyle::wallpaper); }
void BM_SpringFrameGlass(benchmark::State& state) { springFrames(state, DashboardBackgroundStyle::glass); }
BENCHMARK(BM_SpringFrameWallpaper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpringFrameGlass)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vintrel
