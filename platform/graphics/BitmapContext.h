#pragma once
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"

namespace vintrel::graphics {

// An offscreen bitmap of W × H pixels, 8 bits per component, premultiplied RGBA, cleared to
// transparent. Its painter works in points (pixels ÷ scale), bottom-up unless the context is
// made top-down. Usable on worker threads (text needs ensureGuiApplication() to have run once
// on the main thread; see Font.h).
// A size that is not positive or too large gives an invalid context: drawing does nothing
// and makeImage() returns a null image.
class BitmapContext {
public:
    enum class Orientation { bottomUp, topDown };

    BitmapContext(int pixelWidth, int pixelHeight, double scale = 1, Orientation orientation = Orientation::bottomUp);
    // Pixel size from a size in points, rounded up.
    static std::unique_ptr<BitmapContext> forSize(Size points, double scale, Orientation orientation = Orientation::bottomUp);
    // As forSize(), painting over the pixels of `spent` (cleared to transparent) when nothing
    // else holds them and they have the pixel size asked for: an image painted again every
    // frame keeps its memory instead of a fresh allocation, whose pages the system faults in
    // and zeroes each time. `spent` is null afterwards either way.
    static std::unique_ptr<BitmapContext> reusing(Image&& spent, Size points, double scale,
                                                  Orientation orientation = Orientation::bottomUp);
    ~BitmapContext();
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    bool isValid() const;
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    double scale() const { return scale_; }
    Size size() const { return {pixelWidth_ / scale_, pixelHeight_ / scale_}; }
    Orientation orientation() const { return orientation_; }

    Painter& painter();
    // A snapshot of the pixels so far; drawing may go on afterwards.
    Image makeImage() const;
    // The pixels as they are, without a copy, for a context that is done: afterwards the
    // context is invalid, like one of an unusable size, and its painter draws nowhere.
    Image takeImage();
    // Top-down pixel coordinates; transparent outside.
    PremultipliedPixel pixel(int x, int y) const;

    struct Storage;

private:
    BitmapContext(int pixelWidth, int pixelHeight, double scale, Orientation orientation, Image* spent);

    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    double scale_ = 1;
    Orientation orientation_ = Orientation::bottomUp;
    std::unique_ptr<Storage> storage_;
};

}  // namespace vintrel::graphics
