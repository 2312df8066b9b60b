// The settings window's Interface and Appearance tabs over the launcher's real panel and store
// at 1512 × 982 points, scale 2, software composited: the first page of the 9 × 6 grid holds
// three 2 × 2 blocks and 42 tiles over a desktop picture. A slider step changes the document,
// whose whole settings the pages' render signature holds, so it rebuilds the pages: each step
// runs from the drag event through the store to the composited frame. "Applications in the
// main grid" changes every caption. The tab switch builds the Appearance tab, lays it out and
// paints the first frame of the fade. Aims: every one under 16 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "LauncherPanelScene.h"
#include "panel/PanelFlows.h"
#include "panel/PanelServices.h"
#include "panel/PanelSessionView.h"
#include "panel/PanelSurfaceHost.h"
#include "platform/system/LoginItemService.h"
#include "platform/ui/KeyCodes.h"
#include "settings/DashboardSettingsAppearanceRows.h"
#include "settings/DashboardSettingsOverlay.h"
#include "settings/GlassSlider.h"
#include "settings/SettingsSlider.h"

namespace vintrel {
namespace {

class SilentLoginItem final : public system::LoginItemService {
public:
    system::LoginItemStatus status() const override { return system::LoginItemStatus::notRegistered; }
    void registerLoginItem() override {}
    void unregisterLoginItem() override {}
};

std::shared_ptr<PanelView> findPanelView(const std::shared_ptr<ui::View>& view) {
    if (auto panel = std::dynamic_pointer_cast<PanelView>(view)) return panel;
    for (const auto& subview : view->subviews())
        if (auto found = findPanelView(subview)) return found;
    return nullptr;
}

// The launcher with its settings window open (Alt held, so with the Appearance tab).
struct SettingsScene {
    std::unique_ptr<bench::LauncherPanelScene> scene;
    std::shared_ptr<PanelView> panel;
    std::shared_ptr<DashboardSettingsOverlay> overlay;

    SettingsScene() {
        bench::benchScale();
        PanelServices::shared().makeSettingsOverlay = DashboardSettingsOverlay::factory([] {
            DashboardSettingsOverlayEnvironment environment;
            environment.loginItem = std::make_shared<SilentLoginItem>();
            return environment;
        });
        scene = std::make_unique<bench::LauncherPanelScene>(60, true, DashboardBackgroundStyle::glass, 60);
        panel = findPanelView(scene->viewport);
        ui::Event::noteModifierFlags(ui::ModifierFlag::option);
        panel->session()->flows().openSettings();
        ui::Event::noteModifierFlags(0);
        settle();
        scene->harness->step(0.5);  // the card has risen
        settle();
        overlay = std::dynamic_pointer_cast<DashboardSettingsOverlay>(panel->session()->surfaces().settingsOverlay());
    }
    ~SettingsScene() {
        overlay.reset();
        panel.reset();
        scene.reset();
        PanelServices::shared().makeSettingsOverlay = nullptr;
    }
    void settle() {
        for (int i = 0; i < 4; ++i) {
            foundation::MainQueue::drain();
            scene->launcher->displayIfNeeded();
        }
    }
    void show(DashboardSettingsTab tab) {
        overlay->selectTab(tab);
        scene->harness->step(0.5);  // past the fade
        settle();
    }
    // Scrolls the shown tab so that `view` stands near its top.
    void reveal(const ui::View& view, const std::shared_ptr<ui::ScrollView>& scroll) {
        const graphics::Rect r = view.convertRectTo(view.bounds(), scroll->documentView().get());
        scroll->scrollToPoint({0, std::max(0.0, r.minY() - 100)});
        settle();
    }
    graphics::Point knob(const ui::Slider& slider, double fraction) const {
        const graphics::Rect r = slider.convertRectTo(slider.bounds(), nullptr);
        return {r.minX() + 8 + fraction * (r.size.width - 16), r.midY()};
    }
};

// Steps of a drag on `slider`, back and forth between two values: each event moves the
// value, the store takes it, the pages rebuild and the window composites.
void dragSteps(benchmark::State& state, SettingsScene& s, const ui::Slider& slider) {
    s.scene->harness->mouseDown(s.knob(slider, 0.5));
    s.settle();
    const double fractions[] = {0.3, 0.7};
    std::size_t i = 0;
    for (auto _ : state) {
        s.scene->harness->mouseDragged(s.knob(slider, fractions[i++ % 2]));
        foundation::MainQueue::drain();
        s.scene->launcher->displayIfNeeded();
    }
    s.scene->harness->mouseUp(s.knob(slider, 0.5));
}

void BM_BackgroundDarknessStep(benchmark::State& state) {
    SettingsScene s;
    s.show(DashboardSettingsTab::interface);
    const auto& darkness = *s.overlay->interface().darkness;
    s.reveal(darkness, s.overlay->interface().scroll);
    dragSteps(state, s, *darkness.slider());
}
BENCHMARK(BM_BackgroundDarknessStep)->Unit(benchmark::kMillisecond);

void BM_MainGridTitleFontStep(benchmark::State& state) {
    SettingsScene s;
    s.show(DashboardSettingsTab::appearance);
    const auto rows = appearanceRows();
    std::size_t index = 0;
    while (index < rows.size() && rows[index].field != &DashboardSettings::applicationTitleFontSize) ++index;
    auto slider = std::dynamic_pointer_cast<SettingsSlider>(s.overlay->appearance().rows.at(index));
    s.reveal(*slider, s.overlay->appearance().scroll);
    dragSteps(state, s, *slider->slider());
}
BENCHMARK(BM_MainGridTitleFontStep)->Unit(benchmark::kMillisecond);

void BM_SwitchToAppearanceTab(benchmark::State& state) {
    SettingsScene s;
    s.show(DashboardSettingsTab::interface);
    for (auto _ : state) {
        s.overlay->selectTab(DashboardSettingsTab::appearance);
        s.scene->launcher->displayIfNeeded();
        state.PauseTiming();
        s.show(DashboardSettingsTab::interface);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SwitchToAppearanceTab)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vintrel
