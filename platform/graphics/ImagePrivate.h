#pragma once
// Backend side of Image: for platform/**/*.cpp only (it brings in Qt).
#include <QImage>
#include <array>
#include <cstdint>
#include <mutex>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace vintrel::graphics {

// The raster engine's own format: drawing, scaling and blending from and into it take Qt's
// direct paths, where any other format goes through per-span conversions.
constexpr QImage::Format nativeImageFormat = QImage::Format_ARGB32_Premultiplied;

// The pixels of an image, always in `nativeImageFormat`. Callers that scan bytes expect
// R, G, B, A order, so that view is made on first request and kept (images are immutable).
struct ImageStorage {
    QImage pixels;

    const QImage& rgbaPixels() const;
    // Whether that copy has been made (it doubles what the image holds).
    bool hasRgbaPixels() const { return !rgba_.isNull(); }
    bool isOpaque() const;
    // Records what isOpaque() answers, for pixels whose maker already knows, so that no scan
    // is made; call before the image is shared.
    void setKnownOpacity(bool opaque);

private:
    mutable std::once_flag rgbaOnce_;
    mutable QImage rgba_;
    mutable std::once_flag opaqueOnce_;
    mutable bool opaque_ = false;
};

// A native pixel (0xAARRGGBB, premultiplied) split into its components.
inline PremultipliedPixel premultipliedPixelOf(std::uint32_t argb) {
    return {std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb), std::uint8_t(argb >> 24)};
}
// The component at (x, y) of a native-format QImage; the caller checks the bounds.
inline PremultipliedPixel nativePixelAt(const QImage& image, int x, int y) {
    return premultipliedPixelOf(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x]);
}

// The native pixel `tint` (premultiplied) gives at each of the 256 alphas: tinting a coverage
// is then a look-up per pixel.
using TintTable = std::array<std::uint32_t, 256>;
TintTable tintTable(const Color& tint);

// Writes into `target` (native format, the size of `source`; it may be `source` itself) every
// pixel of `source` replaced by `tint` times its alpha, premultiplied: a template image or a
// shadow's coverage in its colour.
void tintAlpha(const QImage& source, QImage& target, const Color& tint);

// Wraps a QImage without copying when it is already in the native format; null for a null
// QImage.
Image imageFromQImage(QImage image, double scale = 1);
// The image's pixels as a QImage sharing the same buffer (read-only use).
QImage qImageOf(const Image& image);

}  // namespace vintrel::graphics
