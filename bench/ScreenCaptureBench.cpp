#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenCapture.h"
#include "tests/support/XvfbServer.h"

namespace vintrel {
namespace {

// What lies beneath the launcher at 1512 × 982, read from a private X server (shared memory
// where the server offers it). A program of its own: the application binds to one platform.
void BM_ScreenCapture1512x982(benchmark::State& state) {
    static test_support::XvfbServer server("1512x982x24");  // stopped at exit
    if (server.display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ui::Application::shared();
    foundation::MainQueue::markMainThread();
    for (auto _ : state) {
        auto capture = ui::ScreenCapture::capture({0, 0, 1512, 982}, 1);
        if (!capture) {
            state.SkipWithError("nothing could be read");
            return;
        }
        benchmark::DoNotOptimize(capture);
    }
}
BENCHMARK(BM_ScreenCapture1512x982)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vintrel
