// The "Launch Settings" block hosted in the pager at 1512 × 982 points, scale 2, software
// composited over a desktop picture: the 9 × 6 grid with the 3 × 3 block on its first page
// beside 45 tiles, a second page of 54 tiles. The block's view reads a real store built for a
// first launch in a temporary folder; time is a manual clock, so a page change can be held in
// its middle.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "document/BlockKinds.h"
#include "pager/ApplicationPager.h"
#include "pager/ApplicationPagerView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/layers/Compositor.h"
#include "platform/ui/Application.h"
#include "platform/ui/GlassEffectView.h"
#include "settings/DashboardSettingsBlockView.h"
#include "store/DashboardStore.h"

namespace {

using namespace vintrel;

// Times the settings block inside a pager whose two pages are built by hand as a render snapshot.
// A scene installs a manual clock and in-memory defaults for the whole process, hands the snapshot
// to the pager, receives the block view through the pager's content callback and paints one full
// frame. Each benchmark then changes one thing, the view, the clock or the artwork, and paints
// again through the same compositor and bitmap. Only one scene may live at a time, because its
// destructor clears the shared clock and defaults.
constexpr double kWidth = 1512, kHeight = 982, kScale = 2;

// Gives the same id for the same arguments, so every run sees the same document. The tag in byte 0
// keeps the kinds of id apart: 1 for placements, 2 for applications, 3 for the block, 4 for pages.
// The number fills the last four bytes, high byte first: 999 (0x3E7) puts 0x03 in byte 14 and 0xE7
// in byte 15.
foundation::Uuid uuid(std::uint8_t tag, std::uint32_t n) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[0] = tag;
    for (int i = 0; i < 4; ++i) bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
    return foundation::Uuid(bytes);
}

AppItem app(std::uint32_t n) {
    // 224 × 252 pixels at scale 2 are 112 × 126 points, so the 80-point square starting at 16 is
    // centred across the width. Red repeats every twelve numbers, and each call makes an image of
    // its own.
    graphics::BitmapContext context(224, 252, 2);
    context.painter().fill(graphics::Rect(16, 42, 80, 80), graphics::Color::sRGB(0.08 * (n % 12), 0.5, 0.9));
    return AppItem::make(foundation::FileUrl::fromPath("/Applications/A" + std::to_string(n) + ".app"),
                         "App " + std::to_string(n), std::nullopt, context.makeImage());
}

// Page 0: the settings block at the top left and tiles around it; page 1: 54 tiles.
DashboardRenderSnapshot pagesWithSettingsBlock() {
    // The layout is described twice, as items to show and as the document in the signature; each
    // page, tile and block below is added to both so that they agree.
    DashboardRenderSnapshot snapshot;
    snapshot.gridSize = {9, 6};
    snapshot.signature.document.settings.gridSize = {9, 6};
    std::uint32_t next = 0;
    auto page = [&] {
        // The id comes from the number of pages so far, so it is taken before either list grows.
        const PageID id(uuid(4, static_cast<std::uint32_t>(snapshot.pages.size())));
        snapshot.pages.push_back({id, {}});
        snapshot.signature.document.pages.push_back({id, {}});
    };
    // Adds to the last page, so page() has to run first. One number serves both the placement and
    // the application.
    auto tile = [&](GridPoint origin) {
        const std::uint32_t n = next++;
        GridPlacement p{PlacementID(uuid(1, n)), DashboardItemReference::application(ApplicationID(uuid(2, n))), origin, {1, 1}};
        ResolvedDashboardApplication resolved{ApplicationID(uuid(2, n)), app(n)};
        snapshot.signature.resolvedApplications.push_back({resolved.id, resolved.application.url, resolved.application.name});
        snapshot.pages.back().items.push_back({p, DashboardGridItemContent::application(resolved)});
        snapshot.signature.document.pages.back().placements.push_back(p);
    };
    page();
    BlockRecord record{BlockID(uuid(3, 0)), std::string(BlockKinds::settings), "Launch Settings", BlockContent::manual(),
                       BlockPresentationDescriptor::compactGrid(), BlockPresentationDescriptor::expandedGrid(),
                       BlockConfigurationPayload::empty()};
    // Set before the record is copied into the block snapshot and the document, so both copies
    // carry this kind.
    record.compactPresentation.kind = std::string(BlockKinds::compactSettings);
    DashboardBlockSnapshot block;
    block.record = record;
    block.copyMetrics(snapshot.signature.document.settings);
    // Tiles use the numbers 0 to 98, so 999 cannot clash with a tile's placement.
    GridPlacement placement{PlacementID(uuid(1, 999)), DashboardItemReference::block(record.id), {0, 0}, {3, 3}};
    snapshot.pages.back().items.push_back({placement, DashboardGridItemContent::block(block)});
    snapshot.signature.document.pages.back().placements.push_back(placement);
    snapshot.signature.document.blocks.push_back(record);
    // Skips the 3 × 3 corner under the block: rows 0 to 2 give six tiles each and rows 3 to 5 nine
    // each, 18 + 27 = 45.
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 9; ++column)
            if (row >= 3 || column >= 3) tile({column, row});
    page();
    for (int i = 0; i < 54; ++i) tile({i % 9, i / 9});
    return snapshot;
}

// The pager with the hosted block over a picture, a compositor and a screen-sized bitmap.
struct Scene {
    std::shared_ptr<foundation::ManualClock> clock = std::make_shared<foundation::ManualClock>();
    std::string folder;
    std::shared_ptr<DashboardStore> store;
    std::shared_ptr<layers::Layer> root;
    std::shared_ptr<ApplicationPagerView> pager;
    // The view now on screen: set by the pager's callback during construction, and replaced by the
    // build benchmark.
    std::shared_ptr<DashboardSettingsBlockView> block;
    std::unique_ptr<graphics::BitmapContext> bitmap;
    layers::Compositor compositor;

    explicit Scene(std::string_view step) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ui::Application::shared();
        ui::Application::shared().setReduceMotionForTesting(false);
        // The clock, the defaults and the starting step are in place before the store and views
        // are created, so these can read them from the start.
        foundation::Clock::setShared(clock);
        foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
        foundation::UserDefaults::standard()->setString(DashboardOnboardingFlow::stepKey, step);
        // The process id keeps two runs at the same time out of each other's folder.
        folder = (std::filesystem::temp_directory_path() / ("vintrel-settings-bench-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
        DashboardLoginItemService login;
        login.isEnabled = [] { return false; };
        login.setEnabled = [](bool) {};
        store = DashboardStore::create({app(1), app(2)},
                                       DashboardPersistence{foundation::FileUrl::fromPath(folder + "/Dashboard.json")}, login);

        root = layers::Layer::create();
        root->setFrame({0, 0, kWidth, kHeight});
        // The bitmap is sized in pixels, 3024 × 1964, while the bands are drawn in points.
        graphics::BitmapContext picture(int(kWidth * kScale), int(kHeight * kScale), kScale);
        for (int band = 0; band < 12; ++band)
            picture.painter().fill(graphics::Rect(0, band * kHeight / 12, kWidth, kHeight / 12),
                                   graphics::Color::sRGB(0.1 + 0.05 * band, 0.2, 0.35 + 0.03 * band));
        root->setContents(picture.makeImage());
        pager = ApplicationPagerView::create({0, 0, kWidth, kHeight});
        root->addSublayer(pager->layer());
        ApplicationPager owner;
        // Has to be set before the update below, which brings in the block. It captures this, so
        // the pager must not outlive the scene.
        owner.settingsBlockContent = [this](const BlockID&) -> std::shared_ptr<DashboardSettingsBlockContent> {
            block = makeBlock();
            return block;
        };
        pager->setOwnerValues(owner);
        pager->update(pagesWithSettingsBlock(), false, 0, std::nullopt, std::nullopt);
        bitmap = std::make_unique<graphics::BitmapContext>(int(kWidth * kScale), int(kHeight * kScale), kScale);
        // The first full frame is painted here, outside the timed loops.
        paint(true);
    }
    ~Scene() {
        block.reset();
        pager.reset();
        store.reset();
        // Work still queued is dropped rather than run, as the views and store it may refer to
        // have just been released.
        foundation::MainQueue::discardAll();
        std::filesystem::remove_all(folder);
        foundation::Clock::setShared(nullptr);
        foundation::UserDefaults::setStandard(nullptr);
    }
    std::shared_ptr<DashboardSettingsBlockView> makeBlock() {
        DashboardSettingsBlockInputs inputs;
        inputs.store = store;
        inputs.onChange = [](const DashboardSettings&) { return std::optional<std::string>(); };
        DashboardSettingsBlockEnvironment environment;
        environment.touchpadAccessDenied = [] { return true; };  // the fullest gesture page
        return DashboardSettingsBlockView::create(inputs, environment);
    }
    // Layout and display come first so that the compositor sees current layers. Passing true
    // invalidates the compositor's earlier frame; false lets it build on that frame. The time
    // comes from the manual clock, so animations stand still until a benchmark advances it.
    void paint(bool everything) {
        pager->layoutSubtreeIfNeeded();
        pager->displayIfNeeded();
        if (everything) compositor.invalidate();
        compositor.paint(*root, bitmap->painter(), {0, 0, kWidth, kHeight}, clock->uptime());
    }
};

// A new block view in its glass, laid out at the block's scale, and the frame that shows it.
void BM_BuildLayoutAndFirstFrame(benchmark::State& state) {
    Scene scene("launchSettings");
    for (auto _ : state) {
        // Container, frame and scale are read before the old view is removed, as it then has no
        // superview. The new view takes over all three, so every iteration starts from the same
        // state.
        auto container = scene.block->superview();
        const auto frame = scene.block->frame();
        const double scale = scene.block->layoutScale();
        scene.block->removeFromSuperview();
        scene.block = scene.makeBlock();
        scene.block->update(scale);
        scene.block->setFrame(frame);
        container->addSubview(scene.block);
        scene.paint(false);
    }
}
BENCHMARK(BM_BuildLayoutAndFirstFrame)->Unit(benchmark::kMillisecond);

// Frames in the middle of the slide from the first page to the gesture page.
void BM_PageChangeFrame(benchmark::State& state) {
    Scene scene("launchSettings");
    // Starts the page change at the clock's present time; the 0.2 s that follow bring it to about
    // 42% of its duration.
    scene.block->finish();
    scene.clock->advance(0.2);
    scene.paint(false);
    // Back and forth between 0.2 s and 0.28 s of the 0.48 s change: every frame moves both pages.
    double step = 0.08;
    for (auto _ : state) {
        scene.clock->advance(step);
        // Turns the clock back on every second frame, so the change never reaches its end however
        // many iterations run.
        step = -step;
        scene.paint(false);
    }
}
BENCHMARK(BM_PageChangeFrame)->Unit(benchmark::kMillisecond);

// One tick of the gesture picture: a new pose drawn and composited.
void BM_IllustrationTick(benchmark::State& state) {
    Scene scene("gesture");
    // A reference into the block's parts, so scene.block must stay the same view throughout the
    // loop.
    const auto& artwork = scene.block->parts().gestureIllustration->artwork();
    for (auto _ : state) {
        scene.clock->advance(1.0 / 24);
        // Marked by hand, since the loop does not drain the main queue and so cannot count on work
        // queued there to ask for the redraw.
        artwork->setNeedsDisplay();
        scene.paint(false);
    }
}
BENCHMARK(BM_IllustrationTick)->Unit(benchmark::kMillisecond);

}  // namespace
