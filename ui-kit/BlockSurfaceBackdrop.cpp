/*
 * Blurs the desktop picture and keeps the result in a cache, so later requests for the same image
 * skip the blur.
 */
#include "ui-kit/BlockSurfaceBackdrop.h"

#include "platform/graphics/GaussianBlur.h"

namespace vintrel {

graphics::Image BlockSurfaceBackdrop::renderFrosted(const graphics::Image& image) {
    if (image.isNull()) return {};
    return graphics::gaussianBlur(image, frostSigma);
}

BlockSurfaceBackdrop::Cache& BlockSurfaceBackdrop::cache() {
    // Never deleted, so it remains usable while the process shuts down.
    static auto* shared = new Cache(cacheCostLimit);
    return *shared;
}

graphics::Image BlockSurfaceBackdrop::frostedImage(const graphics::Image& image) {
    if (image.isNull()) return {};
    if (auto hit = cache().object(image)) return hit->image;
    graphics::Image frosted = renderFrosted(image);
    // A failed blur is not cached; the next call tries again.
    if (frosted.isNull()) return {};
    cache().setObject(image, Raster{frosted}, cost(frosted));
    return frosted;
}

}  // namespace vintrel
