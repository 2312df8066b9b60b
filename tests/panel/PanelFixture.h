#pragma once
// The panel in a window, headless, over a real store on a temporary folder: a page of twelve
// applications with drawn icons, a manual clock, the main queue drained by hand, recording
// callbacks and a search executor that holds the ranking back until the test runs it.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panel/PanelView.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Panel.h"
#include "platform/ui/WindowTestHarness.h"
#include "shell/PanelModel.h"
#include "store/StoreTestSupport.h"

namespace vintrel::testing {

inline const std::vector<std::string>& fixtureNames() {
    static const std::vector<std::string> names{"Calendar", "Mail",  "Maps",  "Notes",  "Photos", "Terminal",
                                                "Weather",  "Books", "Music", "Chess", "Stocks", "Podcasts"};
    return names;
}

// An installed application whose tile is a coloured rounded square.
inline AppItem drawnApplication(int n, const std::string& name) {
    graphics::BitmapContext context(224, 252, 2);
    const double hue = (n * 37 % 100) / 100.0;
    context.painter().fill(graphics::Path::roundedRect({12, 38, 88, 88}, 20),
                           graphics::Color::sRGB(0.25 + 0.6 * hue, 0.45, 0.95 - 0.5 * hue));
    return AppItem::make(appURL(name), name, std::nullopt, context.makeImage());
}

// The names of the applications the search results show, in order.
inline std::vector<std::string> searchResultNames(const DashboardContent& content) {
    std::vector<std::string> names;
    const auto& snapshot = content.searchSnapshot();
    if (!snapshot) return names;
    for (const auto& page : snapshot->pages)
        for (const auto& item : page.items)
            if (const auto* app = item.content.applicationValue()) names.push_back(app->application.name);
    return names;
}

// A dusky gradient standing for the blurred desktop picture.
inline graphics::Image desktopPicture(graphics::Size size) {
    graphics::BitmapContext context(int(size.width / 4), int(size.height / 4), 1);
    graphics::Gradient gradient{{{0, graphics::Color::sRGB(0.16, 0.22, 0.42)},
                                 {0.55, graphics::Color::sRGB(0.36, 0.26, 0.5)},
                                 {1, graphics::Color::sRGB(0.62, 0.38, 0.42)}}};
    context.painter().drawLinearGradient(gradient, {0, size.height / 4}, {size.width / 4, 0});
    return context.makeImage();
}

class PanelTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ui::Application::shared();
        clock = ui::WindowTestHarness::installManualClock();
    }
    void TearDown() override {
        harness.reset();
        if (window) window->orderOut();
        view.reset();
        window.reset();
        model.reset();
        foundation::MainQueue::drain();
        StoreTest::TearDown();
    }

    // The fixture's document: the twelve applications on one page, row by row.
    DashboardDocument twelveApplications(GridSize grid = {9, 6}) const {
        std::vector<ApplicationReference> references;
        for (int i = 0; i < 12; ++i) references.push_back(reference(i, fixtureNames()[std::size_t(i)]));
        DashboardDocument d = document(references, {});
        d.settings.gridSize = grid;
        d.pages.clear();
        const int perPage = int(grid.columns * grid.rows);
        for (int i = 0; i < 12; ++i) {
            if (i % perPage == 0) d.pages.push_back({pageID(i / perPage + 1), {}});
            const int cell = i % perPage;
            d.pages.back().placements.push_back(tile(i, i, {cell % grid.columns, cell / grid.columns}));
        }
        return d;
    }
    std::vector<AppItem> installedApplications() const {
        std::vector<AppItem> apps;
        for (int i = 0; i < 12; ++i) apps.push_back(drawnApplication(i, fixtureNames()[std::size_t(i)]));
        return apps;
    }

    // The panel shown in a 1512 × 982 window at full progress.
    void showPanel(std::optional<DashboardDocument> d = std::nullopt, graphics::Size size = {1512, 982}) {
        if (d) makeStore(*d, installedApplications());
        else makeStore(twelveApplications(), installedApplications());
        model = std::make_shared<PanelModel>(store);
        model->progress.set(1);
        if (beforeShowing) beforeShowing();
        PanelViewCallbacks callbacks;
        callbacks.onLaunch = [this](const foundation::FileUrl& url) { launches.push_back(url.path()); };
        callbacks.onDismiss = [this] { ++dismissals; };
        callbacks.onEditingChanged = [this](bool editing) { editingReports.push_back(editing); };
        callbacks.onChromeDimmingChanged = [this](double value) { dimmingReports.push_back(value); };
        PanelSessionView::Options options;
        options.searchExecutor = [this](std::function<void()> work) { heldRankings.push_back(std::move(work)); };
        view = PanelView::create(model, callbacks, options);
        window = ui::Panel::create({{0, 0}, size}, true);
        // A picture behind the panel, as the launcher's backdrop shows the desktop there.
        auto root = ui::View::create({{0, 0}, size});
        auto picture = ui::ImageView::create(desktopPicture(size), {{0, 0}, size});
        picture->setImageScaling(ui::ImageView::Scaling::axesIndependently);
        root->addSubview(picture);
        view->setFrame({{0, 0}, size});
        view->setAutoresizingMask(ui::AutoresizingMask::width | ui::AutoresizingMask::height);
        root->addSubview(view);
        window->setContentView(root);
        harness = std::make_unique<ui::WindowTestHarness>(window);
        window->makeKeyAndOrderFront();
        settle();
    }

    // Runs the main queue and the layout until nothing is left to do now.
    void settle() {
        for (int i = 0; i < 8; ++i) {
            foundation::MainQueue::drain();
            window->displayIfNeeded();
        }
    }
    // Lets time pass (timers, animations), then settles.
    void step(double seconds) {
        harness->step(seconds);
        settle();
    }
    // Runs the rankings held back so far, in order.
    void releaseRankings() {
        auto work = std::move(heldRankings);
        heldRankings.clear();
        for (auto& w : work) w();
        settle();
    }

    PanelSessionView& session() { return *view->session(); }
    DashboardContent& content() { return *session().content(); }

    std::shared_ptr<PanelModel> model;
    std::shared_ptr<PanelView> view;
    std::shared_ptr<ui::Panel> window;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::vector<std::function<void()>> heldRankings;
    // Runs after the model exists, before the panel is made.
    std::function<void()> beforeShowing;
    std::vector<std::string> launches;
    int dismissals = 0;
    std::vector<bool> editingReports;
    std::vector<double> dimmingReports;
};

}  // namespace vintrel::testing
