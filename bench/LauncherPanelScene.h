/*
 * Builds a document of applications and blocks, saves it to a temporary folder, and brings up a
 * store, a model and the panel's views from it. The constructor leaves the launcher fully open, at
 * progress 1, with frames already displayed. To play a motion, a caller runs prepareMotion() once
 * and then setProgress() for each step, calling displayIfNeeded() itself because neither does. The
 * standard defaults and the platform variable belong to the whole process, so they outlast a
 * scene.
 */
#pragma once
// The launcher as a user opens it, for the benchmarks: the panel's real view tree in the
// launcher window (1512 × 982 points) over a desktop picture, the first page holding three
// blocks and tiles like the demo tree's. The screen's scale is the benchmarks' (BenchScale.h),
// fixed by the first scene or the first call of benchScale().
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchScale.h"
#include "catalog/AppItem.h"
#include "document/BlockKinds.h"
#include "document/DashboardPersistence.h"
#include "panel/PanelView.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowRasters.h"
#include "platform/ui/WindowTestHarness.h"
#include "shell/DashboardBackgroundView.h"
#include "shell/DashboardViewportView.h"
#include "shell/LaunchPanel.h"
#include "shell/PanelModel.h"
#include "shell/Spring.h"
#include "store/DashboardStore.h"

namespace vintrel::bench {


inline graphics::Image picture(int width, int height) {
    graphics::BitmapContext context(width, height, 1);
    // Each band is one unit taller than its share, and the next one paints over the excess, so
    // fractional edges (982 / 16 = 61.375) leave no seam.
    for (int band = 0; band < 16; ++band)
        context.painter().fill(graphics::Rect(0, band * height / 16.0, width, height / 16.0 + 1),
                               graphics::Color::sRGB(0.12 + 0.03 * band, 0.18, 0.4 - 0.01 * band));
    return context.makeImage();
}

// A tile like the catalog's at scale 2: `variety` tells how many different icons there are.
inline graphics::Image tile(int n, int variety) {
    graphics::BitmapContext context(224, 252, 2);
    // `variety` must not be 0. The colours repeat after 84 values of k (12 reds against 7 blues),
    // so a larger variety adds no new pictures.
    const int k = n % variety;
    context.painter().fill(graphics::Path::roundedRect({21, 47, 70, 70}, 16, graphics::CornerStyle::continuous),
                           graphics::Color::sRGB(0.1 + 0.07 * (k % 12), 0.5, 0.9 - 0.05 * (k % 7)));
    return context.makeImage();
}

struct LauncherPanelScene {
    std::string folder;
    std::shared_ptr<PanelModel> model;
    std::shared_ptr<LaunchPanel> launcher;
    std::shared_ptr<DashboardViewportView> viewport;
    std::unique_ptr<ui::WindowTestHarness> harness;

    // `applications` on pages of 54 cells; the first page starts with three 2 × 2 blocks of
    // six applications each when `blocks`. `adjust` sees the document before the store reads it.
    LauncherPanelScene(int applications, bool blocks, DashboardBackgroundStyle style, int iconVariety,
                       const std::function<void(DashboardDocument&)>& adjust = {}) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        const double scale = benchScale();
        // Qt chooses its platform when its application object is created, so setenv has to come
        // first; its last argument, 0, keeps a platform already set in the environment.
        ui::Application::shared();
        foundation::MainQueue::markMainThread();
        foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
        // mkdtemp writes the final name over the X's, hence a writable array rather than a pointer
        // to a literal.
        char pattern[] = "/tmp/vintrel-spring-bench-XXXXXX";
        folder = ::mkdtemp(pattern) ? pattern : "/tmp";

        std::vector<AppItem> apps;
        DashboardDocument d;
        d.settings = DashboardSettings::defaults();
        d.settings.backgroundStyle = style;
        // Each application is entered twice under the same index: in `apps` with its icon for the
        // store, and in the document as a reference with a random ID. Both carry the same URL and
        // name.
        for (int i = 0; i < applications; ++i) {
            const std::string name = "Application " + std::to_string(i);
            apps.push_back(AppItem::make(foundation::FileUrl::fromPath("/Applications/" + name + ".app", true), name,
                                         std::nullopt, tile(i, iconVariety)));
            ApplicationReference reference;
            reference.id = ApplicationID::random();
            reference.lastKnownURL = apps.back().url;
            reference.lastKnownName = name;
            d.applications.push_back(reference);
        }
        // One cursor for blocks and cells alike: the blocks take the first applications, at most
        // 18, and the cells go on from there, so none is placed twice.
        int next = 0;
        d.pages.push_back(DashboardPage{PageID::random(), {}});
        if (blocks) {
            for (int b = 0; b < 3; ++b) {
                BlockRecord record{BlockID::random(), std::string(BlockKinds::manualGroup), "Group " + std::to_string(b),
                                   BlockContent::manual(), BlockPresentationDescriptor::compactGrid(),
                                   BlockPresentationDescriptor::expandedGrid(), BlockConfigurationPayload::empty()};
                for (int i = 0; i < 6 && next < applications; ++i, ++next)
                    record.content.placements.push_back(
                        {PlacementID::random(), d.applications[std::size_t(next)].id, {i % 3, i / 3}});
                // Has to precede the move of `record` below, since it still reads the record's ID.
                // Block b starts at column 2b, so the three cover columns 0 to 5 of rows 0 and 1.
                d.pages.back().placements.push_back(
                    GridPlacement{PlacementID::random(), DashboardItemReference::block(record.id), {b * 2, 0}, {2, 2}});
                d.blocks.push_back(std::move(record));
            }
        }
        // Captures by reference, so the page count is current: once a second page exists, no cell
        // counts as occupied.
        auto occupied = [&](int cell) { return blocks && d.pages.size() == 1 && cell % 9 < 6 && cell / 9 < 2; };
        for (int cell = 0; next < applications; ++cell) {
            // Wrapping at the top of the loop opens a page only when an application is left for
            // it. With blocks, the first page has 54 - 12 = 42 free cells: 60 applications (18 +
            // 42) fit on one page, and the 61st starts a second at cell 0.
            if (cell == 54) {
                cell = 0;
                d.pages.push_back(DashboardPage{PageID::random(), {}});
            }
            if (occupied(cell)) continue;
            d.pages.back().placements.push_back(
                GridPlacement{PlacementID::random(),
                              DashboardItemReference::application(d.applications[std::size_t(next++)].id),
                              {cell % 9, cell / 9},
                              {1, 1}});
        }
        if (adjust) adjust(d);
        DashboardPersistence persistence{foundation::FileUrl::fromPath(folder + "/Dashboard.json")};
        persistence.save(d);
        auto store = DashboardStore::create(apps, persistence, {[] { return false; }, [](bool) {}});
        model = std::make_shared<PanelModel>(store);

        ui::Screen screen;
        screen.number = 1;
        screen.frame = {0, 0, 1512, 982};
        screen.backingScaleFactor = scale;
        launcher = LaunchPanel::create();
        launcher->setFrame(screen.frame, false);
        viewport = DashboardViewportView::create(PanelView::create(model, {}));
        launcher->setContentView(viewport);
        harness = std::make_unique<ui::WindowTestHarness>(launcher);
        viewport->updateWallpaper(picture(1512, 982), screen, d.settings);
        setProgress(1);
        // Displaying can queue more work and queued work can call for another display, so several
        // rounds let the scene settle before anything is timed.
        for (int i = 0; i < 4; ++i) {
            foundation::MainQueue::drain();
            launcher->displayIfNeeded();
        }
    }
    ~LauncherPanelScene() {
        // The views are let go before the model they were created with, and the drain comes after
        // both, to run what the teardown has queued.
        launcher->orderOut();
        harness.reset();
        viewport.reset();
        launcher.reset();
        model.reset();
        foundation::MainQueue::drain();
        std::filesystem::remove_all(folder);
    }

    // What the controller does before a show or hide starts from `from`: the picture the
    // motion draws is made with everything as at rest.
    void prepareMotion(double from) {
        // Stays true afterwards; a caller that wants the scene at rest again has to reset it.
        model->isPresentationMoving.set(true);
        setProgress(1);
        // Must run between the two setProgress() calls: after the second, the pictures would be
        // made at `from`, for a show at progress 0.
        ui::prepareRasters(*launcher);
        viewport->backgroundView()->prepareWindowBlurForMotion();
        setProgress(from);
    }

    // What the controller does on every step of the spring.
    void setProgress(double p) {
        // p is not clamped here, so a spring that overshoots passes on values above 1.
        model->progress.set(p);
        auto& backdrop = *viewport->backgroundView();
        backdrop.setDashboardProgress(p);
        backdrop.updateWindowBlur();
        backdrop.setAlphaValue(p);
    }
};

// The first two fields of statm are total and resident size in pages: 2,560 resident pages of
// 4,096 bytes give 10,485,760. If the file can't be read, the result is 0.
inline std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

}  // namespace vintrel::bench
