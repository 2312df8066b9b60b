#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/Layer.h"

namespace vintrel::layers::testing {

inline std::shared_ptr<Layer> box(const graphics::Rect& frame, graphics::Color color) {
    auto layer = Layer::create();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

// Opaque, with every pixel unlike its neighbours, so that a picture drawn a pixel off shows.
inline graphics::Image opaqueNoise(int w, int h) {
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    std::uint32_t seed = 17;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i % 4 == 3 ? 255 : std::uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    return graphics::Image::fromRGBA(w, h, bytes.data(), std::size_t(w) * 4);
}

// Pixels of `target` differing from the tree drawn afresh by more than `tolerance` in some
// channel.
inline int differingFromAfresh(const graphics::BitmapContext& target, const Layer& root, int tolerance = 0) {
    graphics::BitmapContext fresh(target.pixelWidth(), target.pixelHeight(), target.scale());
    Compositor::renderTree(*root.presentation(), fresh.painter());
    auto near = [tolerance](const graphics::PremultipliedPixel& a, const graphics::PremultipliedPixel& b) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
    };
    int differing = 0;
    for (int y = 0; y < target.pixelHeight(); ++y)
        for (int x = 0; x < target.pixelWidth(); ++x) differing += !near(target.pixel(x, y), fresh.pixel(x, y));
    return differing;
}

// How far `target` lies from `reference`, pixel by pixel: how many differ by more than
// `tolerance` in some channel, and the largest difference.
struct Apart {
    int pixels = 0;
    int largest = 0;
};
inline Apart apartFrom(const graphics::BitmapContext& target, const graphics::BitmapContext& reference, int tolerance) {
    Apart apart;
    for (int y = 0; y < target.pixelHeight(); ++y)
        for (int x = 0; x < target.pixelWidth(); ++x) {
            const auto a = target.pixel(x, y), b = reference.pixel(x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
            apart.largest = std::max(apart.largest, d);
            apart.pixels += d > tolerance;
        }
    return apart;
}

}  // namespace vintrel::layers::testing
