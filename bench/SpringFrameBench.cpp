// One frame of the show or hide spring in the launcher's real scene at the benchmarks' scale: the progress
// tick, the backdrop's alpha and blur, and the window laid out and composited. Each motion
// starts as the controller starts it, with its picture prepared at rest.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "LauncherPanelScene.h"

namespace vintrel {
namespace {

// Frames of the spring from `from` to `to`, started again from rest each time it settles.
void springFrames(benchmark::State& state, DashboardBackgroundStyle style, double from, double to) {
    bench::LauncherPanelScene scene(41, true, style, 41);
    auto restart = [&] {
        scene.prepareMotion(from);
        foundation::MainQueue::drain();
        scene.launcher->displayIfNeeded();
        return Spring{from, 0, to, 0.3};
    };
    Spring spring = restart();
    for (auto _ : state) {
        if (spring.advance(1.0 / 60)) {
            state.PauseTiming();
            spring = restart();
            state.ResumeTiming();
        }
        scene.setProgress(std::clamp(spring.value, 0.0, 1.0));
        foundation::MainQueue::drain();
        scene.launcher->displayIfNeeded();
    }
}
void BM_ShowFrameWallpaper(benchmark::State& state) { springFrames(state, DashboardBackgroundStyle::wallpaper, 0, 1); }
void BM_ShowFrameGlass(benchmark::State& state) { springFrames(state, DashboardBackgroundStyle::glass, 0, 1); }
void BM_HideFrameWallpaper(benchmark::State& state) { springFrames(state, DashboardBackgroundStyle::wallpaper, 1, 0); }
void BM_HideFrameGlass(benchmark::State& state) { springFrames(state, DashboardBackgroundStyle::glass, 1, 0); }
BENCHMARK(BM_ShowFrameWallpaper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowFrameGlass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HideFrameWallpaper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HideFrameGlass)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vintrel
