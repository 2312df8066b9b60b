// The panel's root at catalog scale: an update pass over 2,000 applications on 40 pages (the
// render snapshot read again included) and a tick of the show progress. Aims: a pass under
// 8 ms, a tick under 0.3 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "panel/PanelView.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"
#include "shell/PanelModel.h"

namespace {

using namespace vintrel;

// Writes a document of 2,000 generated applications to a temporary folder, opens a store, model
// and panel view on it in a window, and times two kinds of work on that scene. One benchmark drops
// the render snapshot and runs an update pass; the other only moves the show progress. Each builds
// its own scene ahead of its timed loop, so set-up stays out of the figures.
constexpr int kApplications = 2000;
constexpr int kPerPage = 50;  // 40 pages

struct PanelScene {
    std::string folder;
    std::shared_ptr<PanelModel> model;
    std::shared_ptr<PanelView> view;
    std::shared_ptr<ui::Panel> window;

    PanelScene() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ui::Application::shared();
        foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/vintrel-panel-bench-XXXXXX";
        folder = mkdtemp(pattern);
        std::vector<AppItem> apps;
        DashboardDocument d;
        d.settings = DashboardSettings::defaults();
        for (int i = 0; i < kApplications; ++i) {
            const std::string name = "Application " + std::to_string(i);
            apps.push_back(AppItem::make(foundation::FileUrl::fromPath("/Applications/" + name + ".app", true), name,
                                         std::nullopt, std::nullopt));
            ApplicationReference reference;
            reference.id = ApplicationID::random();
            // The same URL and name as the item just added to apps, so the document and the
            // application list describe the same set.
            reference.lastKnownURL = apps.back().url;
            reference.lastKnownName = name;
            d.applications.push_back(reference);
            if (i % kPerPage == 0) d.pages.push_back(DashboardPage{PageID::random(), {}});
            // Cells fill rows of nine: cell 49, the last on a page, lands in column 4 of row 5.
            const int cell = i % kPerPage;
            d.pages.back().placements.push_back(GridPlacement{
                PlacementID::random(), DashboardItemReference::application(reference.id), {cell % 9, cell / 9}, {1, 1}});
        }
        DashboardPersistence persistence{foundation::FileUrl::fromPath(folder + "/Dashboard.json")};
        // Written before the store is created on the same file.
        persistence.save(d);
        auto store = DashboardStore::create(apps, persistence, {[] { return false; }, [](bool) {}});
        model = std::make_shared<PanelModel>(store);
        model->progress.set(1);
        view = PanelView::create(model, {});
        window = ui::Panel::create({0, 0, 1512, 982}, true);
        window->setContentView(view);
        window->orderFront();
        // Work that one display puts on the main queue is run by the next round's drain, before
        // timing starts.
        for (int i = 0; i < 4; ++i) {
            foundation::MainQueue::drain();
            window->displayIfNeeded();
        }
    }
    ~PanelScene() {
        window->orderOut();
        view.reset();
        model.reset();
        // Drained while the folder still exists, since queued work may outlive the view and model.
        foundation::MainQueue::drain();
        std::filesystem::remove_all(folder);
    }
};

void BM_UpdatePassWithSnapshot(benchmark::State& state) {
    PanelScene scene;
    auto& session = *scene.view->session();
    for (auto _ : state) {
        session.invalidateRenderSnapshot();
        session.updateNow();
        scene.view->layoutSubtreeIfNeeded();
    }
    state.counters["pages"] = static_cast<double>(session.renderSnapshot().pages.size());
}
BENCHMARK(BM_UpdatePassWithSnapshot)->Unit(benchmark::kMillisecond);

void BM_ProgressTick(benchmark::State& state) {
    PanelScene scene;
    const auto passes = scene.view->session()->passCount();
    double progress = 0.5;
    for (auto _ : state) {
        // Climbs from 0.5 in steps of 0.013 and drops to 0.1 once past 0.9 (0.903 is followed by
        // 0.1), so every tick sets a value different from the last.
        progress = progress > 0.9 ? 0.1 : progress + 0.013;
        scene.model->progress.set(progress);
        scene.view->layoutSubtreeIfNeeded();
    }
    // Update passes run during the whole timed loop, not per tick; those from set-up are
    // subtracted.
    state.counters["passes"] = static_cast<double>(scene.view->session()->passCount() - passes);
}
BENCHMARK(BM_ProgressTick)->Unit(benchmark::kMicrosecond);

}  // namespace
