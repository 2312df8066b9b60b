// The block picker as the panel shows it: 1512 × 982 points at the benchmarks' scale (BenchScale.h), on its glass surface
// with the live blur and the frosted desktop picture. Its first frame (build, layout,
// composite), and a frame of its fade.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchScale.h"
#include "blocks/BlockCreationOverlay.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Painter.h"
#include "platform/layers/Compositor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"

namespace vintrel {
namespace {

constexpr double kWidth = 1512, kHeight = 982;

BlockCreationOverlayInputs pickerInputs() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bench::benchScale();
    ui::Application::shared();
    graphics::BitmapContext wallpaper(756, 491);
    wallpaper.painter().drawLinearGradient(
        graphics::Gradient::between(graphics::Color::sRGB(0.2, 0.3, 0.6), graphics::Color::sRGB(0.6, 0.3, 0.4)), {0, 0}, {756, 491});
    BlockCreationOverlayInputs inputs;
    inputs.gridSize = {7, 5};
    inputs.frostedWallpaper = wallpaper.makeImage();
    inputs.liveBackdrop = BlockLiveBackdropConfiguration{0.5, 0.4};
    return inputs;
}

void BM_PickerFirstFrame(benchmark::State& state) {
    const auto inputs = pickerInputs();
    auto window = ui::Window::create({0, 0, kWidth, kHeight});
    ui::WindowTestHarness harness(window);
    const auto before = layers::Compositor::counters();
    for (auto _ : state) {
        auto picker = BlockCreationOverlay::create(inputs);
        picker->setFrame({0, 0, kWidth, kHeight});
        window->contentView()->addSubview(picker);
        window->displayIfNeeded();
        state.PauseTiming();
        picker->removeFromSuperview();
        foundation::MainQueue::drain();
        state.ResumeTiming();
    }
    // What each first frame made rather than drew from what the window kept.
    const auto after = layers::Compositor::counters();
    const auto perFrame = benchmark::Counter::kAvgIterations;
    state.counters["shadowBlurs"] = benchmark::Counter(double(after.shadowBlurs - before.shadowBlurs), perFrame);
    state.counters["blurs"] = benchmark::Counter(double(after.backdropBlurs - before.backdropBlurs), perFrame);
}
BENCHMARK(BM_PickerFirstFrame)->Unit(benchmark::kMillisecond);

// One step of the picker fading in: its opacity changes, the window composites.
void BM_PickerFadeFrame(benchmark::State& state) {
    const auto inputs = pickerInputs();
    auto window = ui::Window::create({0, 0, kWidth, kHeight});
    ui::WindowTestHarness harness(window);
    auto picker = BlockCreationOverlay::create(inputs);
    picker->setFrame({0, 0, kWidth, kHeight});
    window->contentView()->addSubview(picker);
    window->displayIfNeeded();
    // As the panel has it while the picker fades.
    picker->setPresenting(true);
    double alpha = 0;
    const auto before = layers::Compositor::counters();
    for (auto _ : state) {
        alpha = alpha >= 1 ? 0.05 : alpha + 0.05;
        picker->setAlphaValue(alpha);
        window->displayIfNeeded();
    }
    // What a fade step painted again rather than drew from what it kept.
    const auto after = layers::Compositor::counters();
    const auto perFrame = benchmark::Counter::kAvgIterations;
    state.counters["groupImages"] = benchmark::Counter(double(after.groupImages - before.groupImages), perFrame);
    state.counters["blurs"] = benchmark::Counter(double(after.backdropBlurs - before.backdropBlurs), perFrame);
}
BENCHMARK(BM_PickerFadeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vintrel
