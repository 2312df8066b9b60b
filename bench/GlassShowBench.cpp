// The stall before a glass show's first frame: from a new picture of what lies beneath the
// launcher (a show's capture) to the first frame of the spring, with the show's picture made
// at rest as the controller makes it. VINTREL_BENCH_SCALE picks the screen's scale (2 unless
// set). With argument 1 the process gives its unused memory back before each show, as a
// launcher hidden for a while does: the show then faults its pictures' memory in again.
#include <benchmark/benchmark.h>

#include "BenchScale.h"
#include "LauncherPanelScene.h"
#include "platform/layers/Compositor.h"
#include "platform/ui/Application.h"

namespace vintrel {
namespace {

void BM_GlassShowToFirstFrame(benchmark::State& state) {
    const double scale = bench::benchScale();
    bench::LauncherPanelScene scene(41, true, DashboardBackgroundStyle::glass, 41);
    ui::Screen screen;
    screen.number = 1;
    screen.frame = {0, 0, 1512, 982};
    screen.backingScaleFactor = scale;
    const graphics::Image pictures[] = {bench::picture(1512, 982), bench::picture(1512, 982).tinted(graphics::Color::white())};
    DashboardSettings settings = DashboardSettings::defaults();
    settings.backgroundStyle = DashboardBackgroundStyle::glass;
    Spring spring{0, 0, 1, 0.3};
    spring.advance(1.0 / 60);
    const double firstStep = spring.value;
    const auto before = layers::Compositor::counters();
    std::size_t shows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.setProgress(0);
        foundation::MainQueue::drain();
        scene.launcher->displayIfNeeded();
        if (state.range(0) == 1) ui::Application::shared().releaseUnusedMemory();
        state.ResumeTiming();
        // A new picture beneath, as each show captures one.
        scene.viewport->updateWallpaper(pictures[shows++ % 2], screen, settings);
        scene.prepareMotion(0);
        scene.setProgress(firstStep);
        foundation::MainQueue::drain();
        scene.launcher->displayIfNeeded();
    }
    const auto after = layers::Compositor::counters();
    state.counters["blursPerShow"] = double(after.backdropBlurs - before.backdropBlurs) / double(std::max<std::size_t>(shows, 1));
    state.counters["rastersPerShow"] = double(after.rasterizations - before.rasterizations) / double(std::max<std::size_t>(shows, 1));
}
BENCHMARK(BM_GlassShowToFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vintrel
