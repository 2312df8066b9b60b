// Composing one full-screen frame of the launcher's page: 1512 × 982 points at scale 2, a
// desktop picture, a page of 54 tiles (icon and caption images), 4 rounded blocks with
// shadows and a glass with a backdrop blur; in full and after the page transform moved.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/Layer.h"

using namespace vintrel;
using namespace vintrel::graphics;
using namespace vintrel::layers;

namespace {

constexpr double width = 1512, height = 982, scale = 2;

Image pattern(int w, int h, std::uint8_t seed, bool opaque) {
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bytes[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x * 255 / w + seed);
            p[1] = std::uint8_t(y * 255 / h);
            p[2] = std::uint8_t((x + y) / 4 + seed * 3);
            bool inside = opaque || ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < w * w / 5);
            p[3] = inside ? 255 : 0;
        }
    return Image::fromRGBA(w, h, bytes.data(), std::size_t(w) * 4);
}

struct Scene {
    std::shared_ptr<Layer> root = Layer::create();
    std::shared_ptr<Layer> strip = Layer::create();

    explicit Scene(bool rasterizePage) {
        root->setFrame({0, 0, width, height});
        auto backdrop = Layer::create();
        backdrop->setFrame({0, 0, width, height});
        backdrop->setContents(pattern(1200, 780, 10, true));
        backdrop->setContentsGravity(ContentsGravity::resizeAspectFill);
        root->addSublayer(backdrop);

        strip->setFrame({0, 0, width * 3, height});
        root->addSublayer(strip);
        auto page = Layer::create();
        page->setFrame({0, 0, width, height});
        page->setShouldRasterize(rasterizePage);
        page->setRasterizationScale(scale);
        strip->addSublayer(page);

        // Four blocks of 2 × 2 cells on the left, tiles in the other cells.
        for (int i = 0; i < 4; ++i) {
            auto block = Layer::create();
            block->setFrame({static_cast<double>(80 + (i % 2) * 300), static_cast<double>(120 + (i / 2) * 360), 270, 330});
            block->setCornerRadius(26);
            block->setCornerCurve(CornerStyle::continuous);
            block->setBackgroundColor(Color::white(1, 0.22));
            block->setShadowOpacity(0.28);
            block->setShadowRadius(24);
            block->setShadowOffset({0, -10});
            page->addSublayer(block);
        }
        Image caption = pattern(180, 32, 40, false);
        for (int i = 0; i < 54; ++i) {
            int column = i % 9, row = i / 9;
            auto tile = Layer::create();
            tile->setFrame({static_cast<double>(700 + column * 88), static_cast<double>(90 + row * 135), 80, 110});
            auto icon = Layer::create();
            icon->setFrame({8, 40, 64, 64});
            icon->setContents(pattern(128, 128, std::uint8_t(i * 7), false));
            icon->setContentsScale(scale);
            auto label = Layer::create();
            label->setFrame({-5, 8, 90, 16});
            label->setContents(caption);
            label->setContentsScale(scale);
            tile->addSublayer(icon);
            tile->addSublayer(label);
            page->addSublayer(tile);
        }

        auto glass = Layer::create();
        glass->setFrame({576, 910, 360, 44});
        glass->setCornerRadius(22);
        glass->setBackdropBlur(BlurFilter{"gaussianBlur", 20});
        glass->setBackgroundColor(Color::white(1, 0.12));
        root->addSublayer(glass);
    }
};

void fullFrame(benchmark::State& state) {
    Scene scene(state.range(0) != 0);
    BitmapContext target(int(width * scale), int(height * scale), scale);
    Compositor compositor;
    compositor.paint(*scene.root, target.painter(), {0, 0, width, height}, 0);  // warm caches
    for (auto _ : state) {
        compositor.invalidate();
        compositor.paint(*scene.root, target.painter(), {0, 0, width, height}, 0);
    }
}

void coldFrame(benchmark::State& state) {
    Scene scene(state.range(0) != 0);
    BitmapContext target(int(width * scale), int(height * scale), scale);
    for (auto _ : state) {
        Compositor compositor;
        compositor.paint(*scene.root, target.painter(), {0, 0, width, height}, 0);
    }
}

void pageTurnFrame(benchmark::State& state) {
    Scene scene(state.range(0) != 0);
    BitmapContext target(int(width * scale), int(height * scale), scale);
    Compositor compositor;
    compositor.paint(*scene.root, target.painter(), {0, 0, width, height}, 0);
    double offset = 0;
    for (auto _ : state) {
        offset = offset < -600 ? 0 : offset - 37.5;
        scene.strip->setTransform(Transform3D::translation(offset, 0));
        compositor.paint(*scene.root, target.painter(), {0, 0, width, height}, 0);
    }
}

}  // namespace

// CPU time is the whole process's: the drawing backend may hand parts of a fill to worker
// threads, and on one core their time is the frame's time.
BENCHMARK(coldFrame)->ArgName("rasterizedPage")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(fullFrame)->ArgName("rasterizedPage")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pageTurnFrame)->ArgName("rasterizedPage")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
