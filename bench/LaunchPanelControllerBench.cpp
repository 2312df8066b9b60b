// The launcher controller's costs that a user feels: from the shortcut's toggle() to the first
// frame of the opening on screen, and the once-a-second tick while hidden.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchScale.h"
#include "catalog/AppItem.h"
#include "document/DashboardPersistence.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/FrameTicker.h"
#include "platform/system/HotKey.h"
#include "platform/system/Screens.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "shell/DashboardHotKey.h"
#include "shell/LaunchPanel.h"
#include "shell/LaunchPanelController.h"
#include "shell/PanelModel.h"
#include "shell/SystemGestureTap.h"
#include "shell/SystemSpaceSwipeMonitor.h"
#include "store/DashboardStore.h"

namespace vintrel {
namespace {

class NoHotKey final : public system::HotKey {
public:
    int registerChord(std::uint32_t, std::uint32_t, PressHandler) override { return registered; }
    void unregisterChord() override {}
};

class NoWorkspace final : public LauncherWorkspace {
public:
    void openApplication(const foundation::FileUrl&, LaunchCompletion) override {}
    bool openURL(const std::string&) override { return false; }
    void revealInFileManager(const foundation::FileUrl&) override {}
    std::optional<foundation::FileUrl> applicationURL(const std::string&) override { return std::nullopt; }
    void beep() override {}
    void setOnApplicationActivated(std::function<void(const ActivatedApplication&)>) override {}
    void setOnActiveSpaceChanged(std::function<void()>) override {}
};

// A launcher on a 1512 × 982 screen at the benchmarks' scale over a store of 40 applications, with the
// placeholder root; its geometry was prepared by the construction's warm-up.
struct Launcher {
    Launcher() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        const double scale = bench::benchScale();
        ui::Application::shared();
        foundation::MainQueue::markMainThread();
        ui::Screen screen;
        screen.name = "S1";
        screen.number = 1;
        screen.frame = {0, 0, 1512, 982};
        screen.visibleFrame = {0, 70, 1512, 888};
        screen.backingScaleFactor = scale;
        screen.safeAreaInsets.top = 24;
        ui::Screen::setProvider([screen] { return std::vector<ui::Screen>{screen}; });
        system::Screens::setProvider([screen] { return std::vector<system::ScreenInfo>{{screen.backingScaleFactor, screen.frame}}; });

        char pattern[] = "/tmp/vintrel-bench-controller-XXXXXX";
        folder = ::mkdtemp(pattern) ? pattern : "/tmp";
        std::vector<AppItem> applications;
        for (int i = 0; i < 40; ++i)
            applications.push_back(AppItem::make(
                foundation::FileUrl::fromPath("/Applications/App " + std::to_string(i) + ".app", true),
                "App " + std::to_string(i), std::nullopt, std::nullopt));
        DashboardLoginItemService login{[] { return false; }, [](bool) {}};
        auto store = DashboardStore::create(std::move(applications),
                                            DashboardPersistence{foundation::FileUrl::fromPath(folder + "/Dashboard.json")},
                                            login);
        model = std::make_shared<PanelModel>(std::move(store));
        hotKey = std::make_unique<DashboardHotKey>(std::make_shared<NoHotKey>());
        swipes = std::make_unique<SystemSpaceSwipeMonitor>(
            [] { return std::optional<RawPinchDirection>(); }, [] { return false; }, [](bool) { return true; },
            []() -> std::unique_ptr<SystemGestureTap> { return nullptr; });

        LaunchPanelController::Collaborators c;
        c.model = model;
        c.panel = LaunchPanel::create();
        c.spaceSwipeMonitor = swipes.get();
        c.hotKey = hotKey.get();
        c.workspace = std::make_shared<NoWorkspace>();
        c.mouseLocation = [] { return graphics::Point{700, 500}; };
        c.activeSpaceIsFullscreen = [](const ui::Screen&) { return false; };
        c.makeCatalogWatcher = [](ApplicationCatalogWatcher::OnChange onChange) {
            return ApplicationCatalogWatcher::create(std::vector<std::string>{}, std::move(onChange),
                                                     [] { return std::vector<ApplicationCatalogDescriptor>{}; }, {},
                                                     std::vector<std::string>{});
        };
        // The style sample and the renders run on workers; they never come back here, so
        // what is measured is the main thread's own part.
        c.runInBackground = [](std::function<void()>) {};
        controller = LaunchPanelController::create(std::move(c));
    }
    ~Launcher() {
        controller.reset();
        foundation::MainQueue::drain();
        ui::Screen::setProvider(nullptr);
        system::Screens::setProvider(nullptr);
    }

    std::string folder;
    std::shared_ptr<PanelModel> model;
    std::unique_ptr<DashboardHotKey> hotKey;
    std::unique_ptr<SystemSpaceSwipeMonitor> swipes;
    std::shared_ptr<LaunchPanelController> controller;
};

// toggle() (the show: the screen, the preparation check, the chrome, ordering the window
// front with the capture of what lies beneath) and the first frame: one spring step and the
// window composited.
void BM_ToggleToFirstFrame(benchmark::State& state) {
    Launcher launcher;
    auto& controller = *launcher.controller;
    const auto before = layers::Compositor::counters();
    for (auto _ : state) {
        controller.toggle();
        layers::FrameTicker::shared().step();
        controller.panel().displayIfNeeded();
        state.PauseTiming();
        controller.completeDismissal();
        foundation::MainQueue::drain();
        state.ResumeTiming();
    }
    // Pictures drawn and glass blurred per show: what was not ready before the shortcut.
    const auto after = layers::Compositor::counters();
    state.counters["rasterizations"] = benchmark::Counter(double(after.rasterizations - before.rasterizations), benchmark::Counter::kAvgIterations);
    state.counters["blurs"] = benchmark::Counter(double(after.backdropBlurs - before.backdropBlurs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ToggleToFirstFrame)->Unit(benchmark::kMillisecond);

// The once-a-second tick while the launcher is hidden and the screen unchanged.
void BM_HiddenTick(benchmark::State& state) {
    Launcher launcher;
    auto& controller = *launcher.controller;
    controller.tick();
    for (auto _ : state) controller.tick();
}
BENCHMARK(BM_HiddenTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vintrel
