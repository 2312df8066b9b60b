// Costs of the drawing layer's heaviest routine jobs: blurring the desktop picture, glass
// backdrops and block shadows, and rasterising a page of captions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/GaussianBlur.h"
#include "platform/graphics/PaintingThreads.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLine.h"
#include "tests/support/ReferenceBlur.h"

using namespace vintrel::graphics;

namespace {
Image picture(int w, int h) {
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bytes[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x * 255 / w);
            p[1] = std::uint8_t(y * 255 / h);
            p[2] = std::uint8_t((x ^ y) & 0xff);
            p[3] = 255;
        }
    return Image::fromPremultipliedRGBA(w, h, bytes.data(), std::size_t(w) * 4);
}
}  // namespace

// The desktop picture: a 1,200-pixel thumbnail blurred with sigma 30.
static void BM_GaussianBlurDesktopPicture(benchmark::State& state) {
    const Image input = picture(1200, 750);
    for (auto _ : state) benchmark::DoNotOptimize(gaussianBlur(input, 30));
}
BENCHMARK(BM_GaussianBlurDesktopPicture)->Unit(benchmark::kMillisecond);

// The same picture through the plain separable blur (a division per channel per pixel,
// columns walked one at a time): the reference the running sums are measured against.
static void BM_GaussianBlurDesktopPictureReference(benchmark::State& state) {
    const Image input = picture(1200, 750);
    std::vector<std::uint8_t> bytes(std::size_t(1200) * 750 * 4);
    for (auto _ : state) {
        std::copy_n(input.bytes(), bytes.size(), bytes.begin());
        vintrel::test_support::reference_blur::blurInPlace(bytes.data(), 1200, 750, 1200 * 4, 30,
                                                           vintrel::test_support::reference_blur::Edges::clamp);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_GaussianBlurDesktopPictureReference)->Unit(benchmark::kMillisecond);

// Glass backdrops as the compositor re-blurs them every frame while the launcher opens and
// closes: a large one (506 × 507 pixels, sigma 6.5) and a small one (408 × 276, sigma 5).
static void BM_GaussianBlurGlassBackdrop(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const Image input = picture(width, height);
    for (auto _ : state) benchmark::DoNotOptimize(gaussianBlur(input, double(state.range(2)) / 10));
}
BENCHMARK(BM_GaussianBlurGlassBackdrop)->Args({506, 507, 65})->Args({408, 276, 50})->Unit(benchmark::kMicrosecond);

// A block's shadow as the first frame draws it: a 340-point rounded square at scale 2 with a
// 20-point blur, margins of three sigmas around it. The shadow needs only the coverage.
static Image blockShape() {
    constexpr double sigma = 40, side = 680;
    const int extent = int(side + 2 * (3 * sigma + 1));
    BitmapContext context(extent, extent);
    context.painter().fill(Path::roundedRect(Rect(3 * sigma + 1, 3 * sigma + 1, side, side), 56), Color::black());
    return context.makeImage();
}

static void BM_BlockShadowBlurAlphaOnly(benchmark::State& state) {
    const Image shape = blockShape();
    for (auto _ : state) benchmark::DoNotOptimize(gaussianBlurredAlpha(shape, 40));
    state.counters["pixels"] = double(shape.pixelWidth()) * shape.pixelHeight();
}
BENCHMARK(BM_BlockShadowBlurAlphaOnly)->Unit(benchmark::kMillisecond);

static void BM_BlockShadowBlurAllChannels(benchmark::State& state) {
    const Image shape = blockShape();
    for (auto _ : state) benchmark::DoNotOptimize(gaussianBlur(shape, 40));
}
BENCHMARK(BM_BlockShadowBlurAllChannels)->Unit(benchmark::kMillisecond);

static void BM_BlockShadowBlurReference(benchmark::State& state) {
    const Image shape = blockShape();
    const int w = shape.pixelWidth(), h = shape.pixelHeight();
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    for (auto _ : state) {
        std::copy_n(shape.bytes(), bytes.size(), bytes.begin());
        vintrel::test_support::reference_blur::blurInPlace(bytes.data(), w, h, std::size_t(w) * 4, 40,
                                                           vintrel::test_support::reference_blur::Edges::clamp);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_BlockShadowBlurReference)->Unit(benchmark::kMillisecond);

// A launcher block's shadow as the cold first frame makes it: a 270 × 330-point block with
// 26-point continuous corners at scale 2, blurred 12 points, tinted black at 0.28. Through a
// bitmap of four bytes a pixel (fill, blurred alpha image, tinted copy), and straight from the
// one bitmap, its alpha blurred a byte a pixel and the tint written back.
namespace {
const Path blockPath = Path::roundedRect(Rect(0, 0, 270, 330), 26, CornerStyle::continuous);
const Rect blockShadowArea(-37, -37, 344, 404);
constexpr Color blockShadowTint = Color::black(0.28);
}  // namespace

static void BM_BlockShadowThroughBitmap(benchmark::State& state) {
    for (auto _ : state) {
        auto bitmap = BitmapContext::forSize(blockShadowArea.size, 2);
        bitmap->painter().translate(-blockShadowArea.origin.x, -blockShadowArea.origin.y);
        bitmap->painter().fill(blockPath, Color::black());
        benchmark::DoNotOptimize(gaussianBlurredAlpha(bitmap->takeImage(), 24).tinted(blockShadowTint));
    }
}
BENCHMARK(BM_BlockShadowThroughBitmap)->Unit(benchmark::kMillisecond);

static void BM_BlockShadowFromShape(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(blurredShadow(blockPath, blockShadowArea, 2, 24, blockShadowTint));
}
BENCHMARK(BM_BlockShadowFromShape)->Unit(benchmark::kMillisecond);

// A large shadow with no straight side to keep once: a 480 × 460-point ellipse at scale 2,
// over a million pixels, every one blurred. Wall time.
static void BM_LargeEllipseShadowFromShape(benchmark::State& state) {
    const Path ellipse = Path::ellipse(Rect(0, 0, 480, 460));
    for (auto _ : state)
        benchmark::DoNotOptimize(blurredShadow(ellipse, Rect(-37, -37, 554, 534), 2, 24, blockShadowTint));
}
BENCHMARK(BM_LargeEllipseShadowFromShape)->Unit(benchmark::kMillisecond)->UseRealTime();

// A grid's worth of captions: measure, truncate to the tile, raster at scale 2 with the
// caption shadow. Timed per 500 captions.
static void BM_Captions500(benchmark::State& state) {
    ensureGuiApplication();
    const Font font = Font::system(13, FontWeight::medium());
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i) names.push_back("Application Number " + std::to_string(i) + (i % 3 ? " Studio Pro" : ""));
    for (auto _ : state) {
        for (const std::string& name : names) {
            const TextLine line(name, font, Color::white());
            const auto cut = line.truncated(112);
            if (!cut) continue;
            BitmapContext context(224, 40, 2);
            context.painter().setShadow({Color::black(), {0, -1}, 2});
            cut->draw(context.painter(), Rect(0, 0, 112, 20), TextAlignment::center);
            benchmark::DoNotOptimize(context.makeImage());
        }
    }
}
BENCHMARK(BM_Captions500)->Unit(benchmark::kMillisecond);

// A screen-sized picture at scale 2 drawn over a screen-sized target as a spring frame draws
// the launcher's content: scaled a little and faded, then laid 1:1 at an alpha, then a
// translucent fill. The argument is how many threads the draws share their rows among.
static void BM_ScreenPassesAtScale2(benchmark::State& state) {
    setPaintingThreads(int(state.range(0)));
    const Image content = picture(3024, 1964);
    BitmapContext target(3024, 1964, 2);
    for (auto _ : state) {
        Painter& p = target.painter();
        p.save();
        p.setAlpha(0.7);
        p.setInterpolation(InterpolationQuality::medium);
        p.drawImage(content, Rect(40, 25, 1432, 932));
        p.setInterpolation(InterpolationQuality::none);
        p.setAlpha(0.5);
        p.drawImage(content, Rect(0, 0, 1512, 982));
        p.setAlpha(1);
        p.fill(Rect(0, 0, 1512, 982), Color::black(0.3));
        p.restore();
    }
    setPaintingThreads(defaultPaintingThreads());
}
BENCHMARK(BM_ScreenPassesAtScale2)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The window blur between two of its levels as a spring frame draws it at scale 2: the lower
// level (an eighth of the screen's size) enlarged over the whole screen in place, the upper one
// (a sixteenth) enlarged and laid over it at part alpha in the same walk. The argument is how
// many threads share the rows.
static void BM_BlurLevelsCrossFadedAtScale2(benchmark::State& state) {
    setPaintingThreads(int(state.range(0)));
    const Image lower = picture(378, 246), upper = picture(189, 123);
    BitmapContext target(3024, 1964, 2);
    for (auto _ : state) {
        Painter& p = target.painter();
        p.save();
        p.setInterpolation(InterpolationQuality::medium);
        p.drawEnlargedInPlace(lower, Rect(0, 0, 1512, 982));
        p.setAlpha(0.4);
        p.drawEnlargedInPlace(upper, Rect(0, 0, 1512, 982));
        p.restore();
    }
    setPaintingThreads(defaultPaintingThreads());
}
BENCHMARK(BM_BlurLevelsCrossFadedAtScale2)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The tint of a block's glass as it grows during a flight: a large translucent rounded fill
// at a fractional frame, over a screen. Arguments: the scale, and how many threads the fill's
// rows are shared among.
static void BM_GrowingGlassTint(benchmark::State& state) {
    const int scale = int(state.range(0));
    setPaintingThreads(int(state.range(1)));
    BitmapContext target(1512 * scale, 982 * scale, scale);
    double grow = 0;
    for (auto _ : state) {
        grow = grow > 40 ? 0 : grow + 0.37;
        target.painter().fill(Path::roundedRect(Rect(240.3 - grow, 150.6 - grow, 1000.2 + 2 * grow, 640.7 + 2 * grow), 26,
                                                CornerStyle::continuous),
                              Color::white(1, 0.22));
    }
    setPaintingThreads(defaultPaintingThreads());
}
BENCHMARK(BM_GrowingGlassTint)->Args({1, 1})->Args({1, 4})->Args({2, 1})->Args({2, 4})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A block's flight, one frame of its two large fills over the canvas (1386 x 900 points), the
// panel grown to near its full size at a fractional frame that moves every frame, so no kept
// fill serves it. Arguments: the scale, and how many threads the fill's rows are shared among.
namespace {
constexpr Size flightCanvas{1386, 900};
Rect flightPanel(double& grow) {
    grow = grow > 8 ? 0 : grow + 0.37;
    return Rect(172.3 - grow, 66.6 - grow, 1040.2 + 2 * grow, 766.7 + 2 * grow);
}
}  // namespace

// The panel's tint: a translucent white rounded rectangle with continuous corners of 30 points.
static void BM_FlightPanelTint(benchmark::State& state) {
    const int scale = int(state.range(0));
    setPaintingThreads(int(state.range(1)));
    BitmapContext target(int(flightCanvas.width) * scale, int(flightCanvas.height) * scale, scale);
    double grow = 0;
    for (auto _ : state)
        target.painter().fill(Path::roundedRect(flightPanel(grow), 30, CornerStyle::continuous), Color::white(1, 0.22));
    setPaintingThreads(defaultPaintingThreads());
}
BENCHMARK(BM_FlightPanelTint)->Args({1, 1})->Args({1, 4})->Args({2, 1})->Args({2, 4})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The dimmer: the whole canvas in black, faded, with the panel's rounded rectangle as a hole
// (even-odd).
static void BM_FlightDimmer(benchmark::State& state) {
    const int scale = int(state.range(0));
    setPaintingThreads(int(state.range(1)));
    BitmapContext target(int(flightCanvas.width) * scale, int(flightCanvas.height) * scale, scale);
    double grow = 0;
    for (auto _ : state) {
        Path dimmer = Path::rect(Rect({0, 0}, flightCanvas));
        dimmer.addRoundedRect(flightPanel(grow), 30, CornerStyle::continuous);
        Painter& p = target.painter();
        p.save();
        p.setAlpha(0.35);
        p.fill(dimmer, Color::black(), FillRule::evenOdd);
        p.restore();
    }
    setPaintingThreads(defaultPaintingThreads());
}
BENCHMARK(BM_FlightDimmer)->Args({1, 1})->Args({1, 4})->Args({2, 1})->Args({2, 4})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
