// One frame of the show or hide spring in the launcher's real scene at the benchmarks' scale: the progress
// tick, the backdrop's alpha and blur, and the window laid out and composited. Each motion
// starts as the controller starts it, with its picture prepared at rest. The show's last frame,
// where the picture gives way to the live content, is timed on its own. The argument is how
// many threads a frame's large draws share their rows among (1: the drawing thread alone);
// the CPU column counts every thread of the process.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "LauncherPanelScene.h"
#include "platform/graphics/PaintingThreads.h"
#include "CompositorSpend.h"
#include "platform/layers/Compositor.h"

namespace vintrel {
namespace {

// Frames of the spring from `from` to `to`, started again from rest each time it settles.
void springFrames(benchmark::State& state, DashboardBackgroundStyle style, double from, double to) {
    graphics::setPaintingThreads(int(state.range(0)));
    bench::LauncherPanelScene scene(41, true, style, 41);
    auto restart = [&] {
        scene.prepareMotion(from);
        foundation::MainQueue::drain();
        scene.launcher->displayIfNeeded();
        return Spring{from, 0, to, 0.3};
    };
    Spring spring = restart();
    // What the frames cost, without the preparation of each motion.
    bench::CompositorSpend spend;
    for (auto _ : state) {
        if (spring.advance(1.0 / 60)) {
            state.PauseTiming();
            spend.pause();
            spring = restart();
            spend.resume();
            state.ResumeTiming();
        }
        scene.setProgress(std::clamp(spring.value, 0.0, 1.0));
        foundation::MainQueue::drain();
        scene.launcher->displayIfNeeded();
    }
    spend.pause();
    spend.report(state, double(state.iterations()), {"blurs", "groupImages", "rasterizations"});
}
void BM_ShowFrameWallpaper(benchmark::State& state) { springFrames(state, DashboardBackgroundStyle::wallpaper, 0, 1); }
void BM_ShowFrameGlass(benchmark::State& state) { springFrames(state, DashboardBackgroundStyle::glass, 0, 1); }
void BM_HideFrameWallpaper(benchmark::State& state) { springFrames(state, DashboardBackgroundStyle::wallpaper, 1, 0); }
void BM_HideFrameGlass(benchmark::State& state) { springFrames(state, DashboardBackgroundStyle::glass, 1, 0); }

// The show's last frame: the spring has settled at rest and the content, drawn as one picture
// through the motion, turns live again.
void BM_ShowLastFrameGlass(benchmark::State& state) {
    graphics::setPaintingThreads(int(state.range(0)));
    bench::LauncherPanelScene scene(41, true, DashboardBackgroundStyle::glass, 41);
    bench::CompositorSpend spend;
    std::size_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.prepareMotion(0);
        foundation::MainQueue::drain();
        scene.launcher->displayIfNeeded();
        Spring spring{0, 0, 1, 0.3};
        while (!spring.advance(1.0 / 60)) {
            scene.setProgress(std::clamp(spring.value, 0.0, 1.0));
            foundation::MainQueue::drain();
            scene.launcher->displayIfNeeded();
        }
        scene.setProgress(1);
        foundation::MainQueue::drain();
        scene.launcher->displayIfNeeded();
        spend.resume();
        state.ResumeTiming();
        scene.model->isPresentationMoving.set(false);
        foundation::MainQueue::drain();
        scene.launcher->displayIfNeeded();
        state.PauseTiming();
        spend.pause();
        ++frames;
        state.ResumeTiming();
    }
    spend.report(state, double(frames), {"blurs", "resamplings", "groupImages", "rasterizations"});
}

BENCHMARK(BM_ShowFrameWallpaper)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(4)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ShowFrameGlass)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(4)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_HideFrameWallpaper)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(4)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_HideFrameGlass)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(4)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ShowLastFrameGlass)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(4)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace vintrel
