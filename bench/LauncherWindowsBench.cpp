/*
 * Times two parts of the launcher's window: frames of its opening animation, and the rendering of
 * a blurred desktop picture from a file. The two frame benchmarks differ only in the background
 * style they hand to one shared loop, which builds an offscreen window once and then advances a
 * spring and redraws on each iteration. The picture benchmark needs no window; it prepares a JPEG
 * and its signature before timing starts, so only the render is measured.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchScale.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowTestHarness.h"
#include "shell/DashboardBackgroundView.h"
#include "shell/DashboardViewportView.h"
#include "shell/LaunchPanel.h"
#include "shell/Spring.h"
#include "shell/Wallpaper.h"

namespace vintrel {
namespace {

graphics::Image picture(int width, int height) {
    std::vector<std::uint8_t> bytes(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = &bytes[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t((x * 7 + y * 3) & 255);
            p[1] = std::uint8_t((x ^ y) & 255);
            p[2] = std::uint8_t(y * 255 / height);
            // Full alpha makes premultiplied and straight colour the same, so the bytes above need
            // no scaling before fromPremultipliedRGBA.
            p[3] = 255;
        }
    return graphics::Image::fromPremultipliedRGBA(width, height, bytes.data(), std::size_t(width) * 4);
}

// One frame of the opening spring: the progress step, the backdrop's alpha and blur, then
// layout and compositing of the launcher window (1512 × 982 at the benchmarks' scale, empty view tree).
void launcherFrames(benchmark::State& state, DashboardBackgroundStyle style) {
    // Must run before the application is created, since Qt picks its platform then; the final 0
    // keeps a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const double scale = bench::benchScale();
    ui::Application::shared();
    ui::Screen screen;
    screen.number = 1;
    screen.frame = {0, 0, 1512, 982};
    screen.backingScaleFactor = scale;
    auto settings = DashboardSettings::defaults();
    settings.backgroundStyle = style;
    auto launcher = LaunchPanel::create();
    launcher->setFrame(screen.frame, false);
    auto viewport = DashboardViewportView::create(ui::View::create());
    launcher->setContentView(viewport);
    ui::WindowTestHarness harness(launcher);
    viewport->updateWallpaper(picture(1200, 780), screen, settings);
    auto& backdrop = *viewport->backgroundView();
    Spring spring;
    spring.target = 1;
    for (auto _ : state) {
        // The step is a fixed 1/60 s however long a frame takes. A finished spring is replaced at
        // once, so long runs keep measuring a moving backdrop.
        if (spring.advance(1.0 / 60)) spring = Spring{0, 0, 1, 0.3};
        // Keeps alpha and progress within 0 to 1 should the spring overshoot its target.
        const double p = std::clamp(spring.value, 0.0, 1.0);
        backdrop.setDashboardProgress(p);
        backdrop.updateWindowBlur();
        backdrop.setAlphaValue(p);
        launcher->displayIfNeeded();
    }
    // Read once after the loop, so it is the radius at whatever progress the last iteration
    // reached.
    state.counters["radius"] = launcher->backgroundBlurRadius();
    launcher->orderOut();
    // Runs work still queued while the window and its views are alive.
    foundation::MainQueue::drain();
}

void BM_LauncherFrameWallpaper(benchmark::State& state) { launcherFrames(state, DashboardBackgroundStyle::wallpaper); }
void BM_LauncherFrameGlass(benchmark::State& state) { launcherFrames(state, DashboardBackgroundStyle::glass); }
BENCHMARK(BM_LauncherFrameWallpaper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LauncherFrameGlass)->Unit(benchmark::kMillisecond);

// The blurred desktop picture from a 6000 × 4000 JPEG; the picture is made with ImageMagick
// when it is there (VINTREL_BENCH_PICTURE names another file).
void BM_WallpaperRender6000x4000(benchmark::State& state) {
    // An empty variable counts as unset.
    std::string path = std::getenv("VINTREL_BENCH_PICTURE") ? std::getenv("VINTREL_BENCH_PICTURE") : "";
    if (path.empty()) {
        path = "/tmp/vintrel-bench-6000x4000.jpg";
        // A non-empty file from an earlier run is reused; otherwise the exit status is convert's.
        const std::string make = "test -s " + path + " || convert -size 1500x1000 plasma:fractal -resize 6000x4000! " +
                                 "-quality 90 " + path + " 2>/dev/null";
        if (std::system(make.c_str()) != 0) {
            state.SkipWithError("no 6000 x 4000 JPEG (ImageMagick's convert makes one)");
            return;
        }
    }
    const auto signature = Wallpaper::signatureForPicture(path, false);
    for (auto _ : state) benchmark::DoNotOptimize(Wallpaper::render(signature));
}
BENCHMARK(BM_WallpaperRender6000x4000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vintrel
