#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace vintrel::graphics {

struct ImageStorage;
namespace detail {
struct EnlargementOptions;
}

// One pixel as stored: premultiplied alpha, 8 bits per component.
struct PremultipliedPixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const PremultipliedPixel&, const PremultipliedPixel&) = default;
};

// An immutable bitmap shared by every copy, so copying is cheap and two copies are
// "the very same image". Pixels are 8-bit R, G, B, A with premultiplied alpha, rows from the
// top down. `scale` is pixels per point, so `size()` is the image's extent in points.
// A default-constructed image is null: no pixels, zero size.
class Image {
public:
    Image() = default;

    // Copies `bytes` (rows of premultiplied RGBA, `bytesPerRow` apart, top row first).
    // Gives a null image when the size is not positive or the buffer is too short.
    static Image fromPremultipliedRGBA(int pixelWidth, int pixelHeight, const std::uint8_t* bytes,
                                       std::size_t bytesPerRow, double scale = 1);
    // Straight-alpha input, premultiplied on the way in.
    static Image fromRGBA(int pixelWidth, int pixelHeight, const std::uint8_t* bytes,
                          std::size_t bytesPerRow, double scale = 1);

    bool isNull() const { return storage_ == nullptr; }
    explicit operator bool() const { return !isNull(); }

    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const { return scale_; }
    Size size() const;  // in points: pixels ÷ scale
    // What the pixels take in memory, four bytes each: the cost of keeping the image.
    std::size_t byteCount() const;
    // The pixels as rows of premultiplied R, G, B, A bytes, made on first request and kept
    // with the image as long as it lives: a second copy of its pixels, for code that must
    // scan bytes in that order.
    std::size_t bytesPerRow() const;
    // First byte of the top row; rows are `bytesPerRow()` apart. Null for a null image.
    const std::uint8_t* bytes() const;
    // Whether every pixel is fully opaque (false for a null image); scanned once per image.
    bool isOpaque() const;
    // Transparent black outside the image.
    PremultipliedPixel pixel(int x, int y) const;

    // Same pixels, another pixels-per-point factor; shares the storage.
    Image withScale(double scale) const;
    // The part inside `pixelRect` (top-down pixel coordinates), clipped to the image;
    // null when nothing is left.
    Image cropped(const Rect& pixelRect) const;
    // The same part without copying: the result reads this image's own pixels and keeps them
    // alive, so keep it only where the whole image is kept anyway (an icon inside its tile).
    Image croppedSharingPixels(const Rect& pixelRect) const;
    // The smallest pixel rectangle (top-down) holding every pixel whose alpha is not zero;
    // null when there is none. Reads the pixels as stored, without a converted copy.
    Rect visiblePixelBounds() const;
    // The image's alpha filled with `tint` (premultiplied), the colour bytes ignored: what
    // drawing it as a template draws, made once (scale kept; null for a null image).
    Image tinted(const Color& tint) const;
    // Resampled to the given pixel size with smooth interpolation (scale kept).
    Image resized(int pixelWidth, int pixelHeight) const;
    // For work off the painting thread: the pixels of resized(), made on the calling thread
    // alone; null once `stop` is requested. An enlargement is written over the pixels of
    // `memory` when it has the result's size and nothing else holds it (see unwritten()).
    Image resizedInBackground(int pixelWidth, int pixelHeight, std::stop_token stop) const;
    Image resizedInBackground(int pixelWidth, int pixelHeight, std::stop_token stop, Image&& memory) const;
    // Pixels of that size whose values are not yet set, for resizedInBackground() to write.
    // Taken on the painting thread, they go back where that thread's next pictures are made
    // when the result is dropped; a worker's own allocation goes back to the worker's heap,
    // which the painting thread never draws from, so every large copy made there stayed in the
    // process. Null when the size is not positive.
    static Image unwritten(int pixelWidth, int pixelHeight);

    // Identity: copies of one image are equal, two decodes of the same file are not.
    bool isSameImage(const Image& other) const { return storage_ == other.storage_; }
    friend bool operator==(const Image& a, const Image& b) { return a.storage_ == b.storage_ && a.scale_ == b.scale_; }
    const void* identity() const { return storage_.get(); }

    // For the drawing backend (see ImagePrivate.h).
    explicit Image(std::shared_ptr<const ImageStorage> storage, double scale = 1);
    const std::shared_ptr<const ImageStorage>& storage() const { return storage_; }

private:
    Image resizedWith(int pixelWidth, int pixelHeight, const detail::EnlargementOptions& options,
                      Image&& memory) const;
    std::shared_ptr<const ImageStorage> storage_;
    double scale_ = 1;
};

// One picture for resizedTogether() to resize, to a pixel size.
struct ImageResize {
    Image image;
    int pixelWidth = 0;
    int pixelHeight = 0;
};
// Each picture resized as Image::resized() resizes it, side by side on the painting threads
// (see PaintingThreads.h): what a frame needs of several pictures at new sizes (the bitmaps of
// a motion that scales them), made together before it draws them, not one after another as it
// does. In the order asked; a null image where one could not be made. Painting thread.
std::vector<Image> resizedTogether(const std::vector<ImageResize>& resizes);

}  // namespace vintrel::graphics

template <>
struct std::hash<vintrel::graphics::Image> {
    std::size_t operator()(const vintrel::graphics::Image& image) const noexcept {
        return std::hash<const void*>()(image.identity());
    }
};
