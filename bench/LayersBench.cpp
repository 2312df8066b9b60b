// Composing full-screen frames of the launcher's page (1512 × 982 points at scale 2, a
// desktop picture, a page of 54 tiles, 4 rounded blocks with shadows and a glass with a
// backdrop blur): the cold first frame, a full frame, a page turn, and the page turn against
// a naive redraw of the same page with live text in the same run; and a faded full-screen
// group painted again every frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/LauncherScene.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLine.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/Layer.h"

using namespace vintrel;
using namespace vintrel::graphics;
using namespace vintrel::layers;
using bench::screenHeight;
using bench::screenScale;
using bench::screenWidth;

namespace {

const Rect canvas{0, 0, screenWidth, screenHeight};

BitmapContext target() { return BitmapContext(int(screenWidth * screenScale), int(screenHeight * screenScale), screenScale); }

// The first frame a new compositor paints: every shadow, backdrop and resampled picture is
// made on the way (the tree and its images exist already, as they do when the panel opens).
void coldFrame(benchmark::State& state) {
    bench::PageScene scene(state.range(0) != 0);
    BitmapContext pixels = target();
    for (auto _ : state) {
        Compositor compositor;
        compositor.paint(*scene.root, pixels.painter(), canvas, 0);
    }
}

void fullFrame(benchmark::State& state) {
    bench::PageScene scene(state.range(0) != 0);
    BitmapContext pixels = target();
    Compositor compositor;
    compositor.paint(*scene.root, pixels.painter(), canvas, 0);  // warm caches
    for (auto _ : state) {
        compositor.invalidate();
        compositor.paint(*scene.root, pixels.painter(), canvas, 0);
    }
}

double pageTurnStep(bench::PageScene& scene, double offset) {
    offset = offset < -600 ? 0 : offset - 37.5;
    scene.strip->setTransform(Transform3D::translation(offset, 0));
    return offset;
}

void pageTurnFrame(benchmark::State& state) {
    bench::PageScene scene(state.range(0) != 0);
    BitmapContext pixels = target();
    Compositor compositor;
    compositor.paint(*scene.root, pixels.painter(), canvas, 0);
    double offset = 0;
    for (auto _ : state) {
        offset = pageTurnStep(scene, offset);
        compositor.paint(*scene.root, pixels.painter(), canvas, 0);
    }
}

// The same page drawn the plain way, every frame from scratch: picture, block shadows and
// fills, icons and captions laid out and drawn as text. No glass blur.
void naiveRedraw(const bench::PageScene& scene, Painter& painter, double offset, const std::vector<TextLine>& captions) {
    painter.save();
    painter.setInterpolation(InterpolationQuality::medium);
    painter.drawImage(scene.backdrop->contents(), canvas);
    painter.translate(offset, 0);
    for (const Rect& block : scene.blocks) {
        painter.save();
        Shadow shadow;
        shadow.offset = {0, -10};
        shadow.blur = 24;
        shadow.color = Color::black(0.28);
        painter.setShadow(shadow);
        painter.fill(Path::roundedRect(block, 26, CornerStyle::continuous), Color::white(1, 0.22));
        painter.restore();
    }
    for (std::size_t i = 0; i < scene.tiles.size(); ++i) {
        const Rect& tile = scene.tiles[i].frame;
        painter.drawImage(scene.tiles[i].icon, {tile.minX() + 8, tile.minY() + 40, 64, 64});
        captions[i].draw(painter, Rect{tile.minX() - 5, tile.minY() + 8, 90, 16}, TextAlignment::center);
    }
    painter.fill(Path::roundedRect({576, 910, 360, 44}, 22), Color::white(1, 0.12));
    painter.restore();
}

// The compositor's page-turn frame against the naive redraw, alternating in one run; the
// counters give each one's mean time and their ratio (compositor ÷ redraw).
void pageTurnAgainstNaiveRedraw(benchmark::State& state) {
    bench::PageScene scene;
    BitmapContext composited = target(), redrawn = target();
    Compositor compositor;
    compositor.paint(*scene.root, composited.painter(), canvas, 0);
    std::vector<TextLine> captions;
    for (std::size_t i = 0; i < scene.tiles.size(); ++i)
        captions.emplace_back("Application " + std::to_string(i), Font::system(12), Color::white());
    using Clock = std::chrono::steady_clock;
    Clock::duration compositorTime{}, redrawTime{};
    double offset = 0;
    for (auto _ : state) {
        offset = pageTurnStep(scene, offset);
        const auto start = Clock::now();
        compositor.paint(*scene.root, composited.painter(), canvas, 0);
        const auto middle = Clock::now();
        // Live text: the captions are laid out again, as a redraw from scratch does.
        std::vector<TextLine> live;
        for (const auto& caption : captions) live.emplace_back(caption.text(), caption.font(), caption.color());
        naiveRedraw(scene, redrawn.painter(), offset, live);
        const auto end = Clock::now();
        compositorTime += middle - start;
        redrawTime += end - middle;
    }
    const auto ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / double(state.iterations());
    };
    state.counters["compositorMs"] = ms(compositorTime);
    state.counters["redrawMs"] = ms(redrawTime);
    state.counters["ratio"] = ms(compositorTime) / ms(redrawTime);
}

// A full-screen layer faded over its sublayers while what it holds moves (a backdrop fading in
// over a moving picture): its group image is painted again on every frame.
void groupRepaintFrame(benchmark::State& state) {
    auto root = Layer::create();
    root->setFrame(canvas);
    root->setBackgroundColor(Color::black());
    auto group = Layer::create();
    group->setFrame(canvas);
    group->setOpacity(0.5);
    root->addSublayer(group);
    auto picture = Layer::create();
    picture->setFrame(canvas);
    picture->setContents(bench::pattern(1200, 780, 10, true));
    picture->setContentsGravity(ContentsGravity::resizeAspectFill);
    group->addSublayer(picture);
    BitmapContext pixels = target();
    Compositor compositor;
    compositor.paint(*root, pixels.painter(), canvas, 0);
    double offset = 0;
    for (auto _ : state) {
        offset = offset >= 40 ? 0 : offset + 1;
        picture->setTransform(Transform3D::translation(offset, 0));
        compositor.paint(*root, pixels.painter(), canvas, 0);
    }
}

}  // namespace

// CPU time is the whole process's: the drawing backend may hand parts of a fill to worker
// threads, and on one core their time is the frame's time.
BENCHMARK(coldFrame)->ArgName("rasterizedPage")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(fullFrame)->ArgName("rasterizedPage")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pageTurnFrame)->ArgName("rasterizedPage")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(groupRepaintFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pageTurnAgainstNaiveRedraw)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
