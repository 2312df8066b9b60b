#pragma once
#include <cstdint>
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

namespace vintrel::graphics {

// Gaussian blur of `sigma` pixels with the image's edge pixels extended outward, cropped back
// to the image's own extent (so edges do not fade to transparent). Same size and scale as the
// input; sigma 0 or less gives the input itself; a null image gives a null image.
// Safe on worker threads.
Image gaussianBlur(const Image& image, double sigma);

// `image` laid over nothing at `alpha` (0…1) with `tint` filled over it at that alpha, as one
// picture of the same pixels and scale: what a glass with a tint shows where its shape covers
// its blur whole, made in one pass over the blur's pixels. A null image gives a null image.
// Safe on worker threads.
Image laidWithTint(const Image& image, const Color& tint, double alpha);

// The image's coverage alone, blurred: black pixels carrying the blurred alpha, with nothing
// (transparency) beyond the image's edges. What a shadow needs, at a quarter of the work of
// gaussianBlur(); tint it when drawing. Sigma 0 or less gives the unblurred coverage; a null
// image gives a null image. Safe on worker threads.
Image gaussianBlurredAlpha(const Image& image, double sigma);

// A shape's coverage, blurred: what a shadow is made of. Kept as one byte of alpha a pixel, and
// a run of identical rows or columns (a rounded rectangle's straight sides) as one, so it
// costs a fraction of an image's bytes; tinted() makes the image a shadow draws, as often as
// its colour changes, without blurring again. Immutable and shared by copies; safe to use on
// several threads.
class BlurredCoverage {
public:
    BlurredCoverage() = default;

    bool isNull() const { return storage_ == nullptr; }
    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const;
    // The blurred alpha at a pixel (top-down); 0 outside.
    std::uint8_t alpha(int x, int y) const;
    // The coverage filled with `tint`: the pixels of gaussianBlurredAlpha()'s image drawn as
    // a template in `tint` at its own size, made in one pass (scale kept; null for a null
    // coverage, or when the image cannot be allocated).
    Image tinted(const Color& tint) const;

    struct Storage;
    explicit BlurredCoverage(std::shared_ptr<const Storage> storage) : storage_(std::move(storage)) {}

private:
    std::shared_ptr<const Storage> storage_;
};

// The alpha of `image`, blurred: the alpha of gaussianBlurredAlpha()'s image.
BlurredCoverage blurredCoverage(const Image& image, double sigma);

// A shape's shadow: its blurred coverage, and that coverage tinted.
struct BlurredShadow {
    BlurredCoverage coverage;
    Image image;
};

// `shape` filled (antialiased, by its winding) into a bitmap covering `area` at `scale`
// pixels per point, as a BitmapContext::forSize(area.size, scale) translated to the area's
// origin fills it, blurred by `sigma` pixels and tinted: the coverage blurredCoverage() makes
// of that bitmap, and its tinted() image, made in one bitmap's memory. Null parts when the
// area cannot have a bitmap.
BlurredShadow blurredShadow(const Path& shape, const Rect& area, double scale, double sigma, const Color& tint);

}  // namespace vintrel::graphics
