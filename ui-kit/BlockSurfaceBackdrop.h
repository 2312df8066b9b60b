#pragma once
#include <cstddef>

#include "platform/graphics/CostCache.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace vintrel {

// The frosted desktop picture behind block surfaces: the picture as large as the whole
// canvas, and the surface's frame in canvas coordinates (origin top-left). A plain value.
struct BlockSurfaceBackdrop {
    graphics::Image image;  // null: no picture
    graphics::Size canvasSize;
    graphics::Rect frame;

    friend bool operator==(const BlockSurfaceBackdrop&, const BlockSurfaceBackdrop&) = default;

    // One frosted picture, as the cache keeps it.
    struct Raster {
        graphics::Image image;
    };
    // Frosted pictures by the blurred desktop picture they were made from (the very same
    // image object, not equal pixels), bounded by their bytes.
    using Cache = graphics::CostCache<graphics::Image, Raster>;
    static constexpr std::size_t cacheCostLimit = 16 * 1024 * 1024;
    static constexpr double frostSigma = 55;

    // The image blurred with a Gaussian of sigma 55 pixels, its edges extended outward and
    // cropped back to its own extent; null for a null image. Touches nothing shared, so it
    // may run on a worker thread.
    static graphics::Image renderFrosted(const graphics::Image& image);
    // The frosted picture of `image` from the cache, else rendered and kept there; null for a
    // null image. The process-wide cache is safe to reach from any thread.
    static graphics::Image frostedImage(const graphics::Image& image);
    static Cache& cache();
    // What a frosted raster costs in the cache: its bytes.
    static std::size_t cost(const graphics::Image& image) {
        return image.byteCount();
    }
};

}  // namespace vintrel
