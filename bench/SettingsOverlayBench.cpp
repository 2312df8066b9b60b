// The settings window over the launcher at 1512 × 982 points, scale 2, software composited: the
// pager's 9 × 6 fixture (page 0 with four 2 × 2 blocks and 38 tiles) over a desktop picture,
// the dimmed backdrop and the card with its shadow. "Opening" makes the window, lays it out and
// paints the first frame; "fade frame" paints frames along the 0.16 s General → About fade,
// only what changed. Aims: opening under 16 ms, a fade frame under 8 ms.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/BlockKinds.h"
#include "pager/ApplicationPagerView.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/MediaTime.h"
#include "platform/system/LoginItemService.h"
#include "platform/ui/Application.h"
#include "settings/DashboardSettingsOverlay.h"
#include "ui-kit/DashboardSystemDialogKit.h"

namespace {

using namespace vintrel;

// Builds one still launcher page in memory and times the settings window on top of it. The fixture
// functions make a snapshot with repeatable identifiers and drawn icons, the scene puts it in a
// view tree and paints it once in full, and both benchmarks then work on that scene. Its
// compositor and bitmap live on from frame to frame, so a later paint pays only for what changed.
// The window must be opened before it is painted or switched to another tab, and closed before it
// is opened again.
constexpr double kWidth = 1512, kHeight = 982, kScale = 2;

// Identifiers are the same on every run: the tag fills the first byte and n the last four, high
// byte first. With n = 1000 (0x03E8) byte 14 is 0x03 and byte 15 is 0xE8. Each kind of identifier
// has its own tag, so equal numbers of different kinds don't collide.
foundation::Uuid uuid(std::uint8_t tag, std::uint32_t n) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[0] = tag;
    for (int i = 0; i < 4; ++i) bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
    return foundation::Uuid(bytes);
}

const char* kNames[] = {"Calculator", "Terminal", "Text Editor", "System Monitor", "Files", "Calendar",
                        "Image Viewer", "Document Scanner", "Weather", "Maps", "Music", "Videos"};

// The remainder of n by 12 picks both name and colour, so both repeat after twelve applications;
// red reaches at most 0.08 × 11 = 0.88. The bitmap is 224 × 252 pixels, 112 × 126 points at scale
// 2, and the square is given in points.
AppItem app(std::uint32_t n) {
    graphics::BitmapContext context(224, 252, 2);
    context.painter().fill(graphics::Rect(16, 42, 80, 80), graphics::Color::sRGB(0.08 * (n % 12), 0.5, 0.9));
    return AppItem::make(foundation::FileUrl::fromPath("/Applications/A" + std::to_string(n) + ".app"), kNames[n % 12],
                         std::nullopt, context.makeImage());
}

// The pager benchmark's first page: four blocks and 38 tiles on the 9 × 6 grid.
DashboardRenderSnapshot pagerFixture() {
    DashboardRenderSnapshot snapshot;
    snapshot.gridSize = {9, 6};
    snapshot.signature.document.settings.gridSize = {9, 6};
    const PageID pageID(uuid(4, 0));
    snapshot.pages.push_back({pageID, {}});
    snapshot.signature.document.pages.push_back({pageID, {}});
    // Shared by blocks and tiles, whose placements have the same tag: the blocks take 0 to 3 and
    // the tiles go on from 4.
    std::uint32_t next = 0;
    // Adds to the drawn page and to the document's page together, so that both hold the same
    // placements in the same order. Both pages must exist already, as it appends to the last one.
    auto place = [&](GridPlacement p, DashboardGridItemContent content) {
        snapshot.pages.back().items.push_back({p, std::move(content)});
        snapshot.signature.document.pages.back().placements.push_back(p);
    };
    auto block = [&](GridPoint origin, std::string_view presentation, int applications) {
        const std::uint32_t n = next++;
        BlockRecord record{BlockID(uuid(3, n)), "builtin.manual-group", "Utilities", BlockContent::manual(),
                           BlockPresentationDescriptor::compactGrid(), BlockPresentationDescriptor::expandedGrid(),
                           BlockConfigurationPayload::empty()};
        // Set before the record is copied into the content and the document, so both copies name
        // the same presentation.
        record.compactPresentation.kind = std::string(presentation);
        DashboardBlockSnapshot content;
        content.record = record;
        for (int i = 0; i < applications; ++i) {
            // Each block has a range of a thousand numbers: block 1 with nine applications uses
            // 1000 to 1008. A block of more than 1000 would run into the next one's identifiers.
            const std::uint32_t m = 1000 * n + static_cast<std::uint32_t>(i);
            content.applications.push_back({BlockApplicationPlacement{PlacementID(uuid(5, m)), ApplicationID(uuid(6, m)), {i % 4, i / 4}},
                                            ResolvedDashboardApplication{ApplicationID(uuid(6, m)), app(m)}});
        }
        content.copyMetrics(snapshot.signature.document.settings);
        place({PlacementID(uuid(1, n)), DashboardItemReference::block(record.id), origin, {2, 2}}, DashboardGridItemContent::block(content));
        snapshot.signature.document.blocks.push_back(record);
    };
    block({0, 0}, BlockKinds::compactGrid, 6);
    block({2, 0}, BlockKinds::compactList, 9);
    block({4, 0}, BlockKinds::compactSmallGrid, 12);
    block({6, 0}, BlockKinds::compactGrid, 4);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 9; ++column) {
            // The blocks cover columns 0 to 7 of the first two rows, 16 of the 54 cells, which
            // leaves exactly 38 for tiles. The limit of 42 items is therefore reached only with
            // the last cell.
            if ((row < 2 && column < 8) || snapshot.pages[0].items.size() >= 4 + 38) continue;
            const std::uint32_t n = next++;
            GridPlacement p{PlacementID(uuid(1, n)), DashboardItemReference::application(ApplicationID(uuid(2, n))), {column, row}, {1, 1}};
            ResolvedDashboardApplication resolved{ApplicationID(uuid(2, n)), app(n)};
            snapshot.signature.resolvedApplications.push_back({resolved.id, resolved.application.url, resolved.application.name});
            place(p, DashboardGridItemContent::application(resolved));
        }
    return snapshot;
}

// Keeps the benchmark from reading or changing the login items of the machine it runs on.
class SilentLoginItem final : public system::LoginItemService {
public:
    system::LoginItemStatus status() const override { return system::LoginItemStatus::notRegistered; }
    void registerLoginItem() override {}
    void unregisterLoginItem() override {}
};

// The launcher's page under the dimmed backdrop, with a compositor and a screen-sized bitmap.
struct Scene {
    std::shared_ptr<ui::View> root;
    // Set, like the overlay, only between open() and close().
    std::shared_ptr<DashboardSystemModal> modal;
    std::shared_ptr<DashboardSettingsOverlay> overlay;
    std::unique_ptr<graphics::BitmapContext> bitmap;
    layers::Compositor compositor;
    DashboardSettingsOverlayEnvironment environment;

    Scene() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Has to follow the environment line, since Qt reads the platform name when the
        // application object is made. The 0 there keeps a platform the caller has already chosen.
        ui::Application::shared();
        environment.loginItem = std::make_shared<SilentLoginItem>();
        root = ui::View::create({0, 0, kWidth, kHeight});
        // 3024 × 1964 pixels; the bands below are drawn in points, each 982 / 12, about 81.8,
        // high.
        graphics::BitmapContext picture(int(kWidth * kScale), int(kHeight * kScale), kScale);
        for (int band = 0; band < 12; ++band)
            picture.painter().fill(graphics::Rect(0, band * kHeight / 12, kWidth, kHeight / 12),
                                   graphics::Color::sRGB(0.1 + 0.05 * band, 0.2, 0.35 + 0.03 * band));
        root->layer()->setContents(picture.makeImage());
        auto pager = ApplicationPagerView::create({0, 0, kWidth, kHeight});
        root->addSubview(pager);
        pager->update(pagerFixture(), false, 0, std::nullopt, std::nullopt);
        auto backdrop = DashboardSystemBackdrop::create(true, [] {});
        backdrop->setFrame(root->bounds());
        root->addSubview(backdrop);
        root->layoutSubtreeIfNeeded();
        bitmap = std::make_unique<graphics::BitmapContext>(int(kWidth * kScale), int(kHeight * kScale), kScale);
        // Paints the whole page once, so that the first timed frame doesn't pay for it.
        paint(true);
    }
    void open() {
        DashboardSettingsOverlayInputs inputs;
        overlay = DashboardSettingsOverlay::create(inputs, environment);
        overlay->update(inputs);
        modal = DashboardSystemModal::create(true, true, overlay);
        modal->setFrame(root->bounds());
        root->addSubview(modal);
        root->layoutSubtreeIfNeeded();
    }
    void close() {
        modal->removeFromSuperview();
        modal = nullptr;
        overlay = nullptr;
        // Runs what is still queued now, while the timer is paused, so it doesn't count towards
        // the next opening.
        foundation::MainQueue::drain();
    }
    // Without `everything` the compositor keeps its earlier state and redraws only what changed.
    // `time` is the moment at which animations are shown, independent of the real clock.
    void paint(bool everything, double time = 0) {
        if (everything) compositor.invalidate();
        compositor.paint(*root->layer(), bitmap->painter(), {0, 0, kWidth, kHeight}, time);
    }
};

void BM_OpenSettingsWindow(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.open();
        // The first frame: the card and its shadow over the dimmed page; the page's own
        // caches (tiles, glass) were painted before, as they are when the launcher is up.
        scene.paint(false);
        state.PauseTiming();
        scene.close();
        // Takes the window off the bitmap outside the timing, so each opening starts from the same
        // bare page.
        scene.paint(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSettingsWindow)->Unit(benchmark::kMillisecond);

void BM_GeneralToAboutFadeFrame(benchmark::State& state) {
    Scene scene;
    scene.open();
    scene.paint(false);
    // Read before the tab is switched, so that the frame times below count from the beginning of
    // the fade.
    const double start = layers::currentMediaTime();
    scene.overlay->selectTab(DashboardSettingsTab::about);
    // Lays out the new tab before the loop, which leaves only painting to be timed.
    scene.root->layoutSubtreeIfNeeded();
    const double positions[] = {0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95};
    std::size_t i = 0;
    // Position 0.5 gives start + 0.08 s. After 0.95 the time jumps back to 0.05, so however long
    // the loop runs, its frames stay within the fade.
    for (auto _ : state) scene.paint(false, start + 0.16 * positions[i++ % std::size(positions)]);
}
BENCHMARK(BM_GeneralToAboutFadeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
