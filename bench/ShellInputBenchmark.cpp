// The touch path runs for every frame a trackpad reports (up to a few hundred a second):
// the raw direction tracker on the device's thread, then the recogniser and the arbitration on
// the main thread.
#include <benchmark/benchmark.h>

#include <cmath>

#include "shell/PinchRecognizer.h"
#include "shell/RawPinchDirectionTracker.h"
#include "shell/SystemSpaceSwipeMonitor.h"

namespace {

using vintrel::TouchFrame;
using vintrel::TouchPoint;

std::vector<TouchPoint> hand(double radius, int fingers) {
    std::vector<TouchPoint> touches;
    for (int i = 0; i < fingers; ++i) {
        const double angle = 2 * M_PI * i / fingers;
        touches.push_back({i + 1, 0.5 + radius * std::cos(angle) / 1.6, 0.5 + radius * std::sin(angle)});
    }
    return touches;
}

void PinchRecognizerTrackingFrame(benchmark::State& state) {
    const int fingers = static_cast<int>(state.range(0));
    vintrel::PinchRecognizer recognizer;
    recognizer.consume({hand(0.2, fingers), 0}, 0.5);
    recognizer.consume({hand(0.18, fingers), 0.01}, 0.5);  // now tracking
    double t = 0.02;
    int i = 0;
    for (auto _ : state) {
        auto events = recognizer.consume({hand(0.18 - 0.0001 * (i++ % 100), fingers), t}, 0.5);
        t += 0.008;
        benchmark::DoNotOptimize(events);
    }
}
BENCHMARK(PinchRecognizerTrackingFrame)->Arg(4)->Arg(5)->Arg(10);

void RawPinchDirectionObserve(benchmark::State& state) {
    vintrel::RawPinchDirectionTracker tracker;
    const auto start = hand(0.2, 4);
    const auto same = hand(0.2, 4);  // undecided: the full spread comparison every frame
    tracker.observe(start);
    for (auto _ : state) {
        tracker.observe(same);
        benchmark::DoNotOptimize(tracker.direction());
    }
}
BENCHMARK(RawPinchDirectionObserve);

void SystemSpaceSwipeMonitorUpdateContacts(benchmark::State& state) {
    vintrel::SystemSpaceSwipeMonitor monitor([] { return std::nullopt; }, [] { return false; },
                                             [](bool) { return true; }, [] { return nullptr; });
    const auto touches = hand(0.2, 4);
    for (auto _ : state)
        monitor.updateContacts(touches);
}
BENCHMARK(SystemSpaceSwipeMonitorUpdateContacts);

}  // namespace
