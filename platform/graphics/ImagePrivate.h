#pragma once
// Backend side of Image: for platform/**/*.cpp only (it brings in Qt).
#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace vintrel::graphics {

// The raster engine's own format: drawing, scaling and blending from and into it take Qt's
// direct paths, where any other format goes through per-span conversions.
constexpr QImage::Format nativeImageFormat = QImage::Format_ARGB32_Premultiplied;

// The pixels of an image, always in `nativeImageFormat`. Callers that scan bytes expect
// R, G, B, A order, so that view is made on first request and kept (images are immutable).
// A storage made by CompressedImages::keptCompressed() holds its pixels compressed and
// inflates them on demand; they stay among the recently used ones (the resident set, bounded
// in bytes) until newer ones push them out. Copies handed out of pixels() outlive such a drop.
struct ImageStorage : std::enable_shared_from_this<ImageStorage> {
    ImageStorage() = default;
    explicit ImageStorage(QImage image) : pixels_(std::move(image)) {}
    // Pixels remade by `remake` whenever they are asked for and not resident; it must give the
    // very same pixels, of `size`, each time, on any thread. `opaque` when already known.
    static std::shared_ptr<ImageStorage> remade(QSize size, std::function<QImage()> remake, std::optional<bool> opaque);
    // A part of a remade storage, remade from the whole it was first cut from (a part of a
    // part reads the original whole, without inflating the part in between).
    static std::shared_ptr<ImageStorage> remadePart(const std::shared_ptr<const ImageStorage>& whole, QRect part);
    ~ImageStorage();
    ImageStorage(const ImageStorage&) = delete;
    ImageStorage& operator=(const ImageStorage&) = delete;

    // The pixels, shared with the storage (read-only use).
    QImage pixels() const;
    QSize size() const { return remade_ ? remade_->size : pixels_.size(); }
    bool isRemade() const { return remade_ != nullptr; }
    // For the resident set: forgets pixels that can be remade.
    void dropRemadePixels() const;

    const QImage& rgbaPixels() const;
    // Whether that copy has been made (it doubles what the image holds).
    bool hasRgbaPixels() const { return !rgba_.isNull(); }
    bool isOpaque() const;
    // Records what isOpaque() answers, for pixels whose maker already knows, so that no scan
    // is made; call before the image is shared.
    void setKnownOpacity(bool opaque);

private:
    struct Remade {
        QSize size;
        std::function<QImage()> remake;
        std::shared_ptr<const ImageStorage> partOf;  // the whole a part is remade from
        QPoint partOrigin;
        std::mutex mutex;  // guards pixels_ of a remade storage
    };
    mutable QImage pixels_;
    std::unique_ptr<Remade> remade_;
    mutable std::once_flag rgbaOnce_;
    mutable QImage rgba_;
    mutable std::once_flag opaqueOnce_;
    mutable bool opaque_ = false;
};

namespace detail {
// The resident set's side (CompressedImages.cpp): a remade storage's pixels were used, or the
// storage goes.
void residentPixelsUsed(const ImageStorage& storage, std::size_t bytes);
void residentPixelsGone(const ImageStorage* storage);
}  // namespace detail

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
