// The interface kit and the deletion sheet as the panel shows them: a 1512 × 982-point window
// at the benchmarks' scale (BenchScale.h). A frame while the sheet is dragged; opening the sheet with 1,000 rows (build,
// layout, first frame); a settings card of 50 kit rows built and laid out.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchScale.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "ui-kit/DashboardSystemContainers.h"
#include "ui-kit/DashboardSystemControls.h"
#include "ui-kit/DashboardSystemDialogKit.h"
#include "ui-kit/DashboardSystemPickers.h"
#include "uninstall/ApplicationDeletionOverlay.h"

namespace vintrel {
namespace {

constexpr double kWidth = 1512, kHeight = 982;

void setUpDisplay() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bench::benchScale();
    ui::Application::shared();
    // The program holds its defaults for its whole run; without a holder every text lookup
    // would open and read the defaults file again.
    foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
}

ApplicationDeletionServices scriptedServices(std::size_t rows) {
    ApplicationDeletionServices services;
    services.scan = [rows](const ApplicationDeletionIdentity& identity) {
        std::vector<ApplicationDeletionCandidate> found{{identity.url, "Applications", true, true, 123456789}};
        for (std::size_t i = 1; i < rows; ++i)
            found.push_back({foundation::FileUrl::fromPath("/home/user/Library/Caches/com.example.item" + std::to_string(i)),
                             "Caches", false, false, std::int64_t(i * 4096)});
        return found;
    };
    services.moveToTrash = [](const std::vector<foundation::FileUrl>& items) { return ApplicationTrashResult{items, std::nullopt}; };
    services.isRunning = [](const AppItem&) { return false; };
    services.offerToQuit = [](const AppItem&, std::function<void(bool)> done) { done(false); };
    services.ownBundleLocation = [] { return std::optional<foundation::FileUrl>(); };
    services.isProtectedEntry = [](const AppItem&) { return false; };
    services.runInBackground = [](std::function<void()> work) { work(); };
    services.icon = [](const std::string&) { return graphics::Image(); };
    return services;
}

AppItem example() {
    AppItem application;
    application.url = foundation::FileUrl::fromPath("/Applications/Example.app", true);
    application.name = "Example";
    application.bundleIdentifier = "com.example.app";
    return application;
}

std::shared_ptr<DashboardSystemModal> present(ui::Window& window, std::shared_ptr<ui::View> dialog) {
    auto modal = DashboardSystemModal::create(true, true, std::move(dialog));
    modal->setFrame({0, 0, kWidth, kHeight});
    window.contentView()->addSubview(modal);
    return modal;
}

// One frame while the user drags the sheet by its header: the drag moves the card, the
// window composites.
void BM_FrameWhileSheetIsDragged(benchmark::State& state) {
    setUpDisplay();
    auto window = ui::Window::create({0, 0, kWidth, kHeight});
    ui::WindowTestHarness harness(window);
    auto backdrop = DashboardSystemBackdrop::create(true, [] {});
    backdrop->setFrame({0, 0, kWidth, kHeight});
    window->contentView()->addSubview(backdrop);
    auto sheet = ApplicationDeletionOverlay::create(example(), {}, scriptedServices(40));
    auto modal = present(*window, sheet);
    foundation::MainQueue::drain();
    window->displayIfNeeded();
    const auto header = sheet->header()->convertRectTo(sheet->header()->bounds(), nullptr);
    const graphics::Point start{header.midX(), header.midY()};
    harness.mouseDown(start);
    harness.mouseDragged({start.x + 5, start.y});
    window->displayIfNeeded();
    double dx = 0;
    for (auto _ : state) {
        dx = dx > 200 ? 0 : dx + 3;
        harness.mouseDragged({start.x + 5 + dx, start.y - dx / 2});
        window->displayIfNeeded();
    }
    harness.mouseUp({start.x + 5 + dx, start.y - dx / 2});
}
BENCHMARK(BM_FrameWhileSheetIsDragged)->Unit(benchmark::kMillisecond);

// Opening the sheet once its scan found 1,000 rows: build, layout and the first frame.
void BM_OpenSheetWith1000Rows(benchmark::State& state) {
    setUpDisplay();
    auto window = ui::Window::create({0, 0, kWidth, kHeight});
    ui::WindowTestHarness harness(window);
    const auto services = scriptedServices(1000);
    for (auto _ : state) {
        auto sheet = ApplicationDeletionOverlay::create(example(), {}, services);
        auto modal = present(*window, sheet);
        foundation::MainQueue::drain();
        window->displayIfNeeded();
        state.PauseTiming();
        modal->removeFromSuperview();
        foundation::MainQueue::drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSheetWith1000Rows)->Unit(benchmark::kMillisecond);

// A settings card of 50 kit rows (switch rows, number fields, segments, menus, text fields in
// turn) built and laid out at the card's width.
void BM_CardOf50KitRowsBuiltAndLaidOut(benchmark::State& state) {
    setUpDisplay();
    auto toggle = ui::Binding<bool>::state(true);
    auto number = ui::Binding<int>::state(6);
    auto choice = ui::Binding<int>::state(1);
    auto text = ui::Binding<std::string>::state("Games");
    for (auto _ : state) {
        auto rows = ui::StackView::create(ui::StackView::Orientation::vertical, 10, ui::StackView::Alignment::fill);
        for (int i = 0; i < 50; ++i) {
            std::shared_ptr<ui::View> row;
            switch (i % 5) {
            case 0: row = DashboardSystemToggleRow::create("Show titles", toggle, {"Below every icon", std::nullopt, std::nullopt}); break;
            case 1: row = DashboardSystemNumberField::create("Rows", number, 1, 32); break;
            case 2:
                row = DashboardSystemSegmentedPicker<int>::create("Size", choice, {{"Small", 0}, {"Medium", 1}, {"Large", 2}});
                break;
            case 3:
                row = DashboardSystemMenuPicker<int>::create("Sort", "By name", true, choice, {{"By name", 0}, {"By use", 1}});
                break;
            default: row = DashboardSystemTextField::create("Title", text); break;
            }
            rows->addArrangedSubview(row, ui::StackItem::fillWidth());
            if (i % 5 != 4) rows->addArrangedSubview(DashboardSystemItemDivider::create(), ui::StackItem::fillWidth());
        }
        auto card = DashboardSystemWindow::create(DashboardSystemSection::create(std::string("General"), rows), 620);
        const double height = card->heightForWidth(620);
        card->setFrame({0, 0, 620, height});
        card->layoutSubtreeIfNeeded();
        benchmark::DoNotOptimize(height);
    }
}
BENCHMARK(BM_CardOf50KitRowsBuiltAndLaidOut)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vintrel
