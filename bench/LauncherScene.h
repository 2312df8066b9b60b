#pragma once
// Layer trees shaped like the launcher's, shared by the frame benchmarks: the screen is
// 1512 × 982 points at scale 2.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/layers/Layer.h"

namespace vintrel::bench {

inline constexpr double screenWidth = 1512, screenHeight = 982, screenScale = 2;

// A picture with some structure: gradients, and a round shape when not opaque.
inline graphics::Image pattern(int w, int h, std::uint8_t seed, bool opaque) {
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bytes[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x * 255 / w + seed);
            p[1] = std::uint8_t(y * 255 / h);
            p[2] = std::uint8_t((x + y) / 4 + seed * 3);
            const bool inside = opaque || ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < w * w / 5);
            p[3] = inside ? 255 : 0;
        }
    return graphics::Image::fromRGBA(w, h, bytes.data(), std::size_t(w) * 4);
}

// One page of the launcher as layers: a desktop picture, a strip of pages whose transform
// turns them, and on the first page 4 rounded blocks with shadows and 54 tiles (icon and
// caption images), under a glass bar with a backdrop blur.
struct PageScene {
    std::shared_ptr<layers::Layer> root = layers::Layer::create();
    std::shared_ptr<layers::Layer> backdrop = layers::Layer::create();
    std::shared_ptr<layers::Layer> strip = layers::Layer::create();
    std::shared_ptr<layers::Layer> page = layers::Layer::create();
    std::shared_ptr<layers::Layer> glass = layers::Layer::create();
    std::vector<graphics::Rect> blocks;
    struct Tile {
        graphics::Rect frame;  // in the page
        graphics::Image icon;
    };
    std::vector<Tile> tiles;
    graphics::Image caption = pattern(180, 32, 40, false);

    explicit PageScene(bool rasterizePage = false) {
        using namespace graphics;
        root->setFrame({0, 0, screenWidth, screenHeight});
        backdrop->setFrame({0, 0, screenWidth, screenHeight});
        backdrop->setContents(pattern(1200, 780, 10, true));
        backdrop->setContentsGravity(layers::ContentsGravity::resizeAspectFill);
        root->addSublayer(backdrop);

        strip->setFrame({0, 0, screenWidth * 3, screenHeight});
        root->addSublayer(strip);
        page->setFrame({0, 0, screenWidth, screenHeight});
        page->setShouldRasterize(rasterizePage);
        page->setRasterizationScale(screenScale);
        strip->addSublayer(page);

        // Four blocks of 2 × 2 cells on the left, tiles in the other cells.
        for (int i = 0; i < 4; ++i) {
            const Rect frame{80.0 + (i % 2) * 300, 120.0 + (i / 2) * 360, 270, 330};
            blocks.push_back(frame);
            auto block = layers::Layer::create();
            block->setFrame(frame);
            block->setCornerRadius(26);
            block->setCornerCurve(CornerStyle::continuous);
            block->setBackgroundColor(Color::white(1, 0.22));
            block->setShadowOpacity(0.28);
            block->setShadowRadius(24);
            block->setShadowOffset({0, -10});
            page->addSublayer(block);
        }
        for (int i = 0; i < 54; ++i) {
            const int column = i % 9, row = i / 9;
            const Rect frame{700.0 + column * 88, 90.0 + row * 135, 80, 110};
            tiles.push_back({frame, pattern(128, 128, std::uint8_t(i * 7), false)});
            auto tile = layers::Layer::create();
            tile->setFrame(frame);
            auto icon = layers::Layer::create();
            icon->setFrame({8, 40, 64, 64});
            icon->setContents(tiles.back().icon);
            icon->setContentsScale(screenScale);
            auto label = layers::Layer::create();
            label->setFrame({-5, 8, 90, 16});
            label->setContents(caption);
            label->setContentsScale(screenScale);
            tile->addSublayer(icon);
            tile->addSublayer(label);
            page->addSublayer(tile);
        }

        glass->setFrame({576, 910, 360, 44});
        glass->setCornerRadius(22);
        glass->setBackdropBlur(layers::BlurFilter{"gaussianBlur", 20});
        glass->setBackgroundColor(Color::white(1, 0.12));
        root->addSublayer(glass);
    }
};

}  // namespace vintrel::bench
