// What an opening block asks of the caches and the pager at 1512 × 982 points, the benchmarks' scale. A
// transition may look every caption up on every frame, so hits must stay well under a
// microsecond; the capture is part of an opening's first frame.
//
// Then the opening itself, over the launcher's real panel, pager and store, glass background
// with the live backdrop, software composited, the overlay made as the program makes it (the
// cells of block-drag/): a click on a block's title to the first composited frame, for a
// manual block of 12 applications and for "All Applications" over 2,000 (aim: under 16 ms);
// a frame of the opening spring and a scroll frame of the 2,000 (aim: under 8 ms each).
//
// And the flight of the manual block's title, count, icons and captions between its page and
// its panel: frames of the opening at a quarter, half and nine tenths of the way and a frame of
// the closing halfway (aim: under 8 ms each), for that block of 12 and for one of 28; its first
// frame, with the flight's layers built, is the opening's first frame above.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "CompositorSpend.h"
#include "LauncherPanelScene.h"
#include "block-drag/BlockDragProvider.h"
#include "blocks/BlockTextRaster.h"
#include "catalog/ApplicationIconRaster.h"
#include "document/BlockKinds.h"
#include "expansion/BlockExpansionCaptionRasterCache.h"
#include "expansion/BlockTransitionCaptionMorph.h"
#include "expansion/BlockTransitionTexts.h"
#include "expansion/ExpandedBlockCaptionLayoutCache.h"
#include "expansion/ExpandedBlockOverlay.h"
#include "expansion/ExpandedBlockPanelContent.h"
#include "expansion/SharedBlockTransitionLayer.h"
#include "expansion/TransitionCanvas.h"
#include "pager/ApplicationPagerView.h"
#include "pager/BlockExpansionSource.h"
#include "pager/BlockOpening.h"
#include "panel/PanelFlows.h"
#include "panel/PanelServices.h"
#include "panel/PanelSessionView.h"
#include "panel/PanelSurfaceHost.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/layers/Compositor.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"

namespace {

using namespace vintrel;

constexpr double kWidth = 1512, kHeight = 982;

void setUpApplication() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bench::benchScale();
    ui::Application::shared();
}

const char* kNames[] = {"Calculator", "Terminal", "Text Editor", "System Monitor", "Files", "Calendar",
                        "Image Viewer", "Document Scanner", "Weather", "Maps", "Music", "Videos"};

void BM_GridCaptionMiss(benchmark::State& state) {
    setUpApplication();
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(BlockExpansionCaptionRasterCache::grid("Grid miss " + std::to_string(n++), 12, {100, 28}));
}
BENCHMARK(BM_GridCaptionMiss)->Unit(benchmark::kMicrosecond);

void BM_GridCaptionHit(benchmark::State& state) {
    setUpApplication();
    BlockExpansionCaptionRasterCache::grid("System Monitor", 12, {100, 28});
    for (auto _ : state) benchmark::DoNotOptimize(BlockExpansionCaptionRasterCache::grid("System Monitor", 12, {100, 28}));
}
BENCHMARK(BM_GridCaptionHit);

void BM_ListCaptionMiss(benchmark::State& state) {
    setUpApplication();
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(BlockExpansionCaptionRasterCache::list("List miss " + std::to_string(n++), 13, {220, 28}));
}
BENCHMARK(BM_ListCaptionMiss)->Unit(benchmark::kMicrosecond);

void BM_ListCaptionHit(benchmark::State& state) {
    setUpApplication();
    BlockExpansionCaptionRasterCache::list("Document Scanner", 13, {220, 28});
    for (auto _ : state)
        benchmark::DoNotOptimize(BlockExpansionCaptionRasterCache::list("Document Scanner", 13, {220, 28}));
}
BENCHMARK(BM_ListCaptionHit);

void BM_ListTitleFrameHit(benchmark::State& state) {
    setUpApplication();
    const BlockTextRaster::ListTitleRequest request{"Document Scanner", 64, 400, 27, 13, 2};
    BlockTextRaster::listTitleFrame(request);
    for (auto _ : state) benchmark::DoNotOptimize(BlockTextRaster::listTitleFrame(request));
}
BENCHMARK(BM_ListTitleFrameHit);

ExpandedBlockCaptionLayoutCache::Key widthsKey(double spacing) {
    GridGeometry main;
    main.gridSize = {9, 6};
    main.itemSize = {126, 126};
    main.columnSpacing = main.rowSpacing = 30;
    ExpandedBlockCaptionLayoutCache::Key key{ExpandedBlockGridGeometry(900, main, 4), 12, spacing, {}};
    for (int i = 0; i < 2000; ++i) key.items.push_back({i, std::string(kNames[i % 12]) + " " + std::to_string(i)});
    return key;
}

void BM_CaptionWidths2000Hit(benchmark::State& state) {
    setUpApplication();
    ExpandedBlockCaptionLayoutCache cache;
    const auto key = widthsKey(6);
    cache.widths(key);
    for (auto _ : state) benchmark::DoNotOptimize(cache.widths(key).size());
}
BENCHMARK(BM_CaptionWidths2000Hit)->Unit(benchmark::kMicrosecond);

// Every pass another spacing: fitted again, names from the shared memo.
void BM_CaptionWidths2000SpacingChange(benchmark::State& state) {
    setUpApplication();
    ExpandedBlockCaptionLayoutCache cache;
    const std::array keys{widthsKey(6), widthsKey(8)};
    cache.widths(keys[0]);
    cache.widths(keys[1]);
    std::size_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(cache.widths(keys[n++ % 2]).size());
}
BENCHMARK(BM_CaptionWidths2000SpacingChange)->Unit(benchmark::kMicrosecond);

foundation::Uuid uuid(std::uint8_t tag, std::uint32_t n) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[0] = tag;
    for (int i = 0; i < 4; ++i) bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
    return foundation::Uuid(bytes);
}

AppItem app(std::uint32_t n) {
    graphics::BitmapContext context(224, 252, 2);
    context.painter().fill(graphics::Rect(16, 42, 80, 80), graphics::Color::sRGB(0.08 * (n % 12), 0.5, 0.9));
    return AppItem::make(foundation::FileUrl::fromPath("/Applications/A" + std::to_string(n) + ".app"), kNames[n % 12],
                         std::nullopt, context.makeImage());
}

// One page with a named 2 × 2 block of six applications.
DashboardRenderSnapshot namedBlockPage() {
    DashboardRenderSnapshot snapshot;
    snapshot.gridSize = {9, 6};
    snapshot.signature.document.settings.gridSize = {9, 6};
    const PageID page(uuid(4, 0));
    snapshot.pages.push_back({page, {}});
    snapshot.signature.document.pages.push_back({page, {}});
    BlockRecord record{BlockID(uuid(3, 0)), std::string(BlockKinds::manualGroup), "Utilities", BlockContent::manual(),
                       BlockPresentationDescriptor::compactGrid(), BlockPresentationDescriptor::expandedGrid(),
                       BlockConfigurationPayload::empty()};
    DashboardBlockSnapshot block;
    block.record = record;
    for (std::uint32_t i = 0; i < 6; ++i)
        block.applications.push_back(
            {BlockApplicationPlacement{PlacementID(uuid(5, i)), ApplicationID(uuid(6, i)), {int(i % 4), int(i / 4)}},
             ResolvedDashboardApplication{ApplicationID(uuid(6, i)), app(i)}});
    block.copyMetrics(snapshot.signature.document.settings);
    GridPlacement placement{PlacementID(uuid(1, 0)), DashboardItemReference::block(record.id), {0, 0}, {2, 2}};
    snapshot.pages.back().items.push_back({placement, DashboardGridItemContent::block(block)});
    snapshot.signature.document.pages.back().placements.push_back(placement);
    snapshot.signature.document.blocks.push_back(record);
    return snapshot;
}

void BM_CaptureNamedBlock(benchmark::State& state) {
    setUpApplication();
    auto window = ui::Window::create({0, 0, kWidth, kHeight});
    auto pager = ApplicationPagerView::create({0, 0, kWidth, kHeight});
    window->setContentView(pager);
    ApplicationPagerView::Callbacks callbacks;
    callbacks.onOpenBlock = [](std::shared_ptr<const BlockExpansionSource>) {};
    pager->setCallbacks(callbacks);
    pager->update(namedBlockPage(), false, 0, std::nullopt, std::nullopt);
    pager->layoutSubtreeIfNeeded();
    foundation::MainQueue::drain();
    const auto hit = pager->pageHitRects().at(0).at(0);
    const BlockID id = *hit.action.blockID();
    if (!pager->blockOpening().captureSource(id, hit)) state.SkipWithError("no source");
    for (auto _ : state) benchmark::DoNotOptimize(pager->blockOpening().captureSource(id, hit));
}
BENCHMARK(BM_CaptureNamedBlock)->Unit(benchmark::kMicrosecond);

std::shared_ptr<PanelView> findPanelView(const std::shared_ptr<ui::View>& view) {
    if (auto panel = std::dynamic_pointer_cast<PanelView>(view)) return panel;
    for (const auto& subview : view->subviews())
        if (auto found = findPanelView(subview)) return found;
    return nullptr;
}

// The launcher over 2,000 applications with the glass background. The first page starts with
// a manual block of 12 applications and one of all applications.
struct OpeningScene {
    std::unique_ptr<bench::LauncherPanelScene> scene;
    std::shared_ptr<PanelView> panel;
    BlockID manualBlock, allApplicationsBlock;

    // `manualApplications`: how many applications the manual block holds (12 or more).
    explicit OpeningScene(int manualApplications = 12) {
        setUpApplication();
        ExpandedBlockOverlay::Options options;
        options.provider = blockDragApplicationProvider();
        PanelServices::shared().makeExpandedBlockOverlay = ExpandedBlockOverlay::factory(options);
        scene = std::make_unique<bench::LauncherPanelScene>(
            2000, true, DashboardBackgroundStyle::glass, 60, [this, manualApplications](DashboardDocument& d) {
                // The second block's six applications join the first; the second shows them all.
                BlockRecord& manual = d.blocks.at(0);
                BlockRecord& all = d.blocks.at(1);
                manual.title = "Utilities";
                for (const auto& placement : all.content.placements) manual.content.placements.push_back(placement);
                // More from the pages' applications (an application may also stand on a page).
                for (std::size_t i = 18; manual.content.placements.size() < std::size_t(manualApplications); ++i)
                    manual.content.placements.push_back({PlacementID::random(), d.applications.at(i).id, {0, 0}});
                for (std::size_t i = 0; i < manual.content.placements.size(); ++i)
                    manual.content.placements[i].origin = {int(i % 4), int(i / 4)};
                all.title = "All Applications";
                all.content = BlockContent{BlockSourceDescriptor::allApplications(), {}};
                manualBlock = manual.id;
                allApplicationsBlock = all.id;
            });
        panel = findPanelView(scene->viewport);
    }
    ~OpeningScene() {
        panel.reset();
        scene.reset();
        PanelServices::shared().makeExpandedBlockOverlay = nullptr;
    }

    PanelSessionView& session() const { return *panel->session(); }
    void frame() {
        foundation::MainQueue::drain();
        scene->launcher->displayIfNeeded();
    }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            scene->harness->step(1.0 / 60);
            frame();
        }
    }
    // Where a click opens the block: its title, in window points.
    std::optional<graphics::Point> titleOf(const BlockID& block) const {
        for (const auto& hit : session().mainPager()->pageHitRects().at(0)) {
            if (!hit.glassView || !hit.blockTitleTarget || hit.placement.item != DashboardItemReference::block(block))
                continue;
            const auto rect = hit.glassView->superview()->convertRectTo(hit.blockTitleTarget->rect, nullptr);
            return rect.center();
        }
        return std::nullopt;
    }
    // The click and the frame it composites; true when the block opened.
    bool open(graphics::Point title) {
        scene->harness->click(title);
        frame();
        return session().state().expandedBlockID.has_value();
    }
    void close() {
        session().flows().dismissExpandedBlock(nullptr);
        run(1.5);
    }
    std::shared_ptr<ExpandedBlockOverlay> overlay() const {
        return std::dynamic_pointer_cast<ExpandedBlockOverlay>(session().surfaces().expandedBlockOverlay());
    }
    std::shared_ptr<ui::ScrollView> scrollView() const {
        auto overlay = std::dynamic_pointer_cast<ExpandedBlockOverlay>(session().surfaces().expandedBlockOverlay());
        auto content = overlay ? std::dynamic_pointer_cast<ExpandedBlockPanelContent>(overlay->content()) : nullptr;
        return content ? content->panel()->scrollView() : nullptr;
    }
};

// Argument 0: the manual block of 12; 1: all 2,000. Argument 1 of the second pair: captions
// already drawn, as on every opening after the first.
void BM_OpeningFirstFrame(benchmark::State& state) {
    OpeningScene s;
    const bool warm = state.range(1) == 1;
    const auto title = s.titleOf(state.range(0) == 0 ? s.manualBlock : s.allApplicationsBlock);
    if (!title) return state.SkipWithError("no block title on the first page");
    if (warm) {
        if (!s.open(*title)) return state.SkipWithError("the block did not open");
        s.close();
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!warm) BlockExpansionCaptionRasterCache::removeAllForTesting();
        state.ResumeTiming();
        const bool opened = s.open(*title);
        state.PauseTiming();
        if (!opened) return state.SkipWithError("the block did not open");
        const auto overlay = s.overlay();
        if (state.range(0) == 0 && (!overlay || overlay->transitionLayer()->isHidden()))
            return state.SkipWithError("the flight did not start on the first frame");
        s.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpeningFirstFrame)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// The first frames of the 28-application block's opening, each timed apart and reported as
// counters in milliseconds (frame1: the click and the frame it composites), with the progress
// each frame shows in per cent: where a late second frame jumps the flight ahead shows here.
void BM_OpeningFirstFrames28(benchmark::State& state) {
    OpeningScene s(28);
    const auto title = s.titleOf(s.manualBlock);
    if (!title) return state.SkipWithError("no block title on the first page");
    constexpr int frames = 4;
    std::array<double, frames> spent{}, shown{};
    auto progress = [&] {
        const auto overlay = s.overlay();
        return overlay ? overlay->orchestration().progress() : -1.0;
    };
    for (auto _ : state) {
        for (int i = 0; i < frames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (i == 0) {
                if (!s.open(*title)) return state.SkipWithError("the block did not open");
            } else {
                s.scene->harness->step(1.0 / 60);
                s.frame();
            }
            spent[i] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            shown[i] += 100 * progress();
        }
        state.PauseTiming();
        s.close();
        state.ResumeTiming();
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    for (int i = 0; i < frames; ++i) {
        state.counters["frame" + std::to_string(i + 1) + "_ms"] = spent[i] / n;
        state.counters["frame" + std::to_string(i + 1) + "_pct"] = shown[i] / n;
    }
}
BENCHMARK(BM_OpeningFirstFrames28)->Unit(benchmark::kMillisecond);

// The processor time of the whole process (the painting threads too), in milliseconds: on a
// busy machine the time a frame waits for a core shows in the wall clock alone.
double processMilliseconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The same for its closing by a click beside the opened panel, as a user closes it: the click
// and the frame it composites (frame1), then three frames of the spring, each also in the
// processor time it took (frameN_cpu). Counted for the first frame: what it made afresh.
void BM_ClosingFirstFrames28(benchmark::State& state) {
    OpeningScene s(28);
    const auto title = s.titleOf(s.manualBlock);
    if (!title) return state.SkipWithError("no block title on the first page");
    constexpr int frames = 4;
    std::array<double, frames> spent{}, used{}, shown{};
    auto progress = [&] {
        const auto overlay = s.overlay();
        return overlay ? overlay->orchestration().progress() : -1.0;
    };
    bench::CompositorSpend first;
    first.pause();
    for (auto _ : state) {
        state.PauseTiming();
        if (!s.open(*title)) return state.SkipWithError("the block did not open");
        s.run(1.5);
        state.ResumeTiming();
        for (int i = 0; i < frames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const double processStart = processMilliseconds();
            if (i == 0) {
                first.resume();
                s.scene->harness->click({60, 60});
                s.frame();
                first.pause();
            } else {
                s.scene->harness->step(1.0 / 60);
                s.frame();
            }
            spent[i] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            used[i] += processMilliseconds() - processStart;
            shown[i] += 100 * progress();
        }
        state.PauseTiming();
        if (!s.session().state().expandedBlockID && !s.overlay()) return state.SkipWithError("nothing was open");
        s.run(1.5);
        if (s.overlay()) return state.SkipWithError("the block did not close");
        state.ResumeTiming();
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    for (int i = 0; i < frames; ++i) {
        state.counters["frame" + std::to_string(i + 1) + "_ms"] = spent[i] / n;
        state.counters["frame" + std::to_string(i + 1) + "_cpu"] = used[i] / n;
        state.counters["frame" + std::to_string(i + 1) + "_pct"] = shown[i] / n;
    }
    first.report(state, n, {"blurs", "cuts", "groupImages", "resamplings", "rasterizations"});
}
BENCHMARK(BM_ClosingFirstFrames28)->Unit(benchmark::kMillisecond);

// The manual clock's time running on as the system's does from where it stood, as in the
// program: the time a frame takes passes for the spring too, and a frame falling due while
// another was made comes at once.
class RunningClock final : public foundation::Clock {
public:
    explicit RunningClock(const foundation::ManualClock& from)
        : date_(from.now()), uptime_(from.uptime()), start_(std::chrono::steady_clock::now()) {}
    foundation::Date now() const override { return date_.addingTimeInterval(elapsed()); }
    double uptime() const override { return uptime_ + elapsed(); }
    double elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    foundation::Date date_;
    double uptime_;
    std::chrono::steady_clock::time_point start_;
};

// The closing by a click beside the opened panel run as the program's loop runs it, turn by
// turn on a running clock, until the first frame that shows the block move (the flight drawn
// a thousandth or more of the way home): the click to that frame in wall time (motion_ms)
// and processor time (motion_cpu), the progress it shows (motion_pct), and how many frames
// before it drew the flight without it having moved (still_flights: each is a whole flight
// frame the user waits for and sees nothing of).
void BM_ClosingFirstMotion28(benchmark::State& state) {
    OpeningScene s(28);
    const auto title = s.titleOf(s.manualBlock);
    if (!title) return state.SkipWithError("no block title on the first page");
    auto& manual = s.scene->harness->clock();
    const auto manualClock = ui::WindowTestHarness::installManualClock();
    double spent = 0, used = 0, shown = 0, still = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!s.open(*title)) return state.SkipWithError("the block did not open");
        s.run(1.5);
        const auto overlay = s.overlay();
        if (!overlay) return state.SkipWithError("the block did not open");
        state.ResumeTiming();
        const auto running = std::make_shared<RunningClock>(manual);
        foundation::Clock::setShared(running);
        const auto start = std::chrono::steady_clock::now();
        const double processStart = processMilliseconds();
        s.scene->harness->click({60, 60});
        bool moved = false;
        while (!moved && running->elapsed() < 1) {
            const auto groupsBefore = layers::Compositor::counters().groupImages;
            if (foundation::MainQueue::runTurn() == 0) {
                const double wait = foundation::MainQueue::secondsUntilNextDue();
                if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, 0.001)));
                continue;
            }
            const bool flightDrawn = layers::Compositor::counters().groupImages != groupsBefore &&
                                     !overlay->transitionLayer()->isHidden();
            moved = flightDrawn && overlay->transitionLayer()->progress() <= 0.999;
            if (flightDrawn && !moved) ++still;
        }
        spent += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        used += processMilliseconds() - processStart;
        shown += 100 * overlay->transitionLayer()->progress();
        manual.advance(running->elapsed());
        foundation::Clock::setShared(manualClock);
        state.PauseTiming();
        if (!moved) return state.SkipWithError("the closing showed no motion within a second");
        s.run(1.5);
        if (s.overlay()) return state.SkipWithError("the block did not close");
        state.ResumeTiming();
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["motion_ms"] = spent / n;
    state.counters["motion_cpu"] = used / n;
    state.counters["motion_pct"] = shown / n;
    state.counters["still_flights"] = still / n;
}
BENCHMARK(BM_ClosingFirstMotion28)->Unit(benchmark::kMillisecond);

// Frames of the manual block's flight near a progress (argument 0, in per cent), opening
// (argument 1: 0) or closing (1), the block holding `applications`. Each iteration is one frame
// of the screen (a 60th of a second); the slow animations are on, so a run of eight frames stays
// near its progress; then the block is brought there again. The counters say what a frame made
// afresh: pictures blurred for glass (and of those, how many cut what lay beneath from a kept
// picture of it), resampled, painted as groups; frame_cpu is a frame's processor time, the
// painting threads' with this one's.
void flightFrames(benchmark::State& state, int applications) {
    OpeningScene s(applications);
    foundation::UserDefaults::standard()->setBool("SlowBlockAnimations", true);
    const double target = double(state.range(0)) / 100;
    const bool closing = state.range(1) == 1;
    const auto title = s.titleOf(s.manualBlock);
    auto progress = [&] {
        const auto overlay = s.overlay();
        return overlay ? overlay->orchestration().progress() : -1.0;
    };
    auto closeFully = [&] {
        s.session().flows().dismissExpandedBlock(nullptr);
        for (int i = 0; i < 1200 && s.overlay(); ++i) s.run(1.0 / 60);
    };
    auto reach = [&] {
        if (!title || !s.open(*title)) return false;
        if (closing) {
            for (int i = 0; i < 1200 && progress() < 0.999; ++i) s.run(1.0 / 60);
            s.session().flows().dismissExpandedBlock(nullptr);
            s.frame();
        }
        for (int i = 0; i < 4000; ++i) {
            const double p = progress();
            if (p < 0) return false;
            if (closing ? p <= target : p >= target) return true;
            s.scene->harness->step(1.0 / 240);
            s.frame();
        }
        return false;
    };
    if (!reach()) return state.SkipWithError("the flight did not reach its progress");
    bench::CompositorSpend spend;
    int frames = 0;
    double used = 0;  // processor time of the whole process, its painting threads included
    for (auto _ : state) {
        if (++frames > 8) {
            state.PauseTiming();
            spend.pause();
            closeFully();
            if (!reach()) return state.SkipWithError("the flight did not reach its progress");
            frames = 1;
            spend.resume();
            state.ResumeTiming();
        }
        const double processStart = processMilliseconds();
        s.scene->harness->step(1.0 / 60);
        s.frame();
        used += processMilliseconds() - processStart;
    }
    spend.pause();
    state.counters["frame_cpu"] = used / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    spend.report(state, double(state.iterations()),
                 {"blurs", "cuts", "beneathPictures", "groupImages", "resamplings", "rasterizations"});
}

void BM_FlightFrame(benchmark::State& state) { flightFrames(state, 12); }
BENCHMARK(BM_FlightFrame)->Args({25, 0})->Args({50, 0})->Args({90, 0})->Args({50, 1})->Unit(benchmark::kMillisecond);

// The same for a block of 28 applications, which the panel shows in five rows: most of them
// are revealed by the flight rather than carried from the page. Run at scale 1 and 2
// (VINTREL_BENCH_SCALE); it should cost what the block of 12 costs.
void BM_FlightFrame28(benchmark::State& state) { flightFrames(state, 28); }
BENCHMARK(BM_FlightFrame28)->Args({10, 0})->Args({50, 0})->Args({90, 0})->Args({50, 1})->Unit(benchmark::kMillisecond);

// Frames of the spring that carries the 2,000 out of their block, a 60th of a second apart;
// after a quarter of a second the block closes and opens again.
void BM_OpeningSpringFrame2000(benchmark::State& state) {
    OpeningScene s;
    const auto title = s.titleOf(s.allApplicationsBlock);
    if (!title || !s.open(*title)) return state.SkipWithError("the block did not open");
    int frames = 0;
    for (auto _ : state) {
        if (++frames > 15) {
            state.PauseTiming();
            s.close();
            s.open(*title);
            frames = 1;
            state.ResumeTiming();
        }
        s.scene->harness->step(1.0 / 60);
        s.frame();
    }
}
BENCHMARK(BM_OpeningSpringFrame2000)->Unit(benchmark::kMillisecond);

// The opened 2,000 scrolled 24 points a frame, down through the first rows and back.
void BM_ScrollFrame2000(benchmark::State& state) {
    OpeningScene s;
    const auto title = s.titleOf(s.allApplicationsBlock);
    if (!title || !s.open(*title)) return state.SkipWithError("the block did not open");
    s.run(1.5);
    const auto scroll = s.scrollView();
    if (!scroll) return state.SkipWithError("no scroll view in the opened block");
    double y = 0, step = 24;
    for (auto _ : state) {
        if (y + step < 0 || y + step > 2400) step = -step;
        y += step;
        scroll->scrollToPoint({0, y});
        s.frame();
    }
}
BENCHMARK(BM_ScrollFrame2000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Frames of eight application captions morphing from a compact block's into an opened block's
// over a picture, as the application group of a block's flight draws them near a progress
// (argument, in per cent): each iteration moves them by a 60th of the flight and renders the
// window. Its frames hold the captions and what lies beneath them only.
void BM_MorphingCaptions8(benchmark::State& state) {
    setUpApplication();
    constexpr double width = 420, height = 400;
    auto window = ui::Window::create({0, 0, width, height});
    auto canvas = ui::View::create({0, 0, width, height});
    std::vector<std::uint8_t> bytes(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const auto x = std::uint8_t((i / 4) % std::size_t(width)), y = std::uint8_t((i / 4) / std::size_t(width));
        bytes[i] = x, bytes[i + 1] = y, bytes[i + 2] = std::uint8_t(x ^ y), bytes[i + 3] = 255;
    }
    canvas->layer()->setContents(graphics::Image::fromPremultipliedRGBA(int(width), int(height), bytes.data(),
                                                                        std::size_t(width) * 4));
    window->setContentView(canvas);
    ui::WindowTestHarness harness(window);
    const TransitionCanvas space{height};
    struct Caption {
        std::unique_ptr<SharedApplicationCaptionTransition> transition;
        BlockTransitionCaptionMorphInput input;
    };
    std::vector<Caption> captions;
    for (int i = 0; i < 8; ++i) {
        const std::string name = kNames[i];
        const auto compact = ApplicationIconRaster::titleImage(name, 11, {80, 20}, 2);
        const auto expanded = ApplicationIconRaster::titleImage(name, 13, {100, 28}, 2);
        if (!compact || !expanded) return state.SkipWithError("no caption bitmaps");
        BlockTransitionCaptionMorphInput input;
        input.sourceBox = {20.0 + 90 * (i % 2), 20.0 + 30 * (i / 2), 80, 20};
        input.destinationBox = {30.0 + 150 * (i % 2), 40.0 + 80 * (i / 2), 100, 28};
        input.sourceInk = {4, 3, 72, 14};
        input.destinationInk = {5, 4, 90, 18};
        input.sourceFontSize = 11;
        input.destinationFontSize = 13;
        input.sourceBaseline = 15;
        input.destinationBaseline = 21;
        auto transition = std::make_unique<SharedApplicationCaptionTransition>(
            SharedApplicationCaptionTransition::Options{*compact, *expanded, 1, 0.9}, space);
        canvas->layer()->addSublayer(transition->layer());
        captions.push_back({std::move(transition), input});
    }
    const double from = double(state.range(0)) / 100;
    int frame = 0;
    bench::CompositorSpend spend;
    for (auto _ : state) {
        const double progress = from + 0.02 * (frame++ % 8);
        for (auto& caption : captions) caption.transition->apply(blockTransitionCaptionMorph(caption.input, progress));
        benchmark::DoNotOptimize(harness.render());
    }
    spend.pause();
    spend.report(state, double(state.iterations()), {"groupImages", "resamplings"});
}
BENCHMARK(BM_MorphingCaptions8)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
