/*
 * Makes, crops, tints and resizes bitmaps whose pixels sit in a shared ImageStorage. Pixel buffers
 * are checked, copied into QImages and brought to the native format by imageFromQImage(). A
 * storage either holds its pixels for good or is remade: pixels() then calls a stored function
 * whenever the buffer is absent, and dropRemadePixels() lets the buffer go again. Readers
 * therefore take a QImage from pixels() and hold it while they work, which keeps the buffer alive.
 * Opacity and the RGBA copy are worked out at most once per storage.
 */
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/graphics/BandsPrivate.h"
#include "platform/graphics/ImagePrivate.h"
#include "platform/graphics/ImageScalingPrivate.h"
#include "platform/graphics/PixelBounds.h"
#include "platform/graphics/PixelMemoryPrivate.h"
#include "platform/graphics/QtConversionsPrivate.h"

namespace vintrel::graphics {

namespace {
constexpr int maxDimension = 32767;  // QImage's own limit

bool validSize(int w, int h) { return w > 0 && h > 0 && w <= maxDimension && h <= maxDimension; }

// Copies rows of premultiplied R, G, B, A bytes into a native-format image.
Image copyPremultipliedRows(int w, int h, const std::uint8_t* bytes, std::size_t bytesPerRow, double scale) {
    // Rows may be further apart than their pixels need, but not closer. The buffer's total length
    // is not known here, so the caller must provide h rows at that spacing.
    if (!validSize(w, h) || bytes == nullptr || bytesPerRow < std::size_t(w) * 4) return {};
    QImage image(w, h, nativeImageFormat);
    if (image.isNull()) return {};
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = bytes + std::size_t(y) * bytesPerRow;
        // A native pixel is one 32-bit word with alpha on top, then red, green and blue: the bytes
        // 10 20 30 ff (hex) become 0xff102030.
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < w; ++x, in += 4)
            out[x] = std::uint32_t(in[3]) << 24 | std::uint32_t(in[0]) << 16 | std::uint32_t(in[1]) << 8 | in[2];
    }
    return imageFromQImage(std::move(image), scale);
}

// The rows are copied as they are, under a straight-alpha format; the conversion in
// imageFromQImage() then does the premultiplying.
Image copyStraightRows(int w, int h, const std::uint8_t* bytes, std::size_t bytesPerRow, double scale) {
    if (!validSize(w, h) || bytes == nullptr || bytesPerRow < std::size_t(w) * 4) return {};
    QImage image(w, h, QImage::Format_RGBA8888);
    if (image.isNull()) return {};
    for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), bytes + std::size_t(y) * bytesPerRow, std::size_t(w) * 4);
    return imageFromQImage(std::move(image), scale);
}

// Zero, negative, infinite and NaN scales become 1, because Image::size() divides by the scale.
double sanitisedScale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1; }
}  // namespace

// Gives the finished pixel for each of the 256 source alphas. The tint is premultiplied first and
// then multiplied by the source alpha, so both transparencies count.
TintTable tintTable(const Color& tint) {
    const QColor c = toQColor(tint);
    // The premultiplied tint per channel.
    const std::uint32_t alpha = std::uint32_t(std::lround(c.alphaF() * 255));
    // Kept in the order alpha, red, green, blue, from the top byte down. Colours are scaled by the
    // rounded alpha, so none exceeds it: full red at alpha 128 is stored as 128.
    const std::uint32_t channels[4] = {alpha, std::uint32_t(std::lround(c.redF() * alpha)),
                                       std::uint32_t(std::lround(c.greenF() * alpha)),
                                       std::uint32_t(std::lround(c.blueF() * alpha))};
    TintTable byAlpha;
    for (std::uint32_t a = 0; a < 256; ++a) {
        auto times = [a](std::uint32_t v) {
            // Division by 255 without dividing: for v = 200 and a = 100, t is 20128, t >> 8 is 78,
            // and (20128 + 78) >> 8 is 78, the rounded value of 78.43.
            const std::uint32_t t = v * a + 128;
            return (t + (t >> 8)) >> 8;  // v × a ÷ 255, rounded
        };
        byAlpha[a] = times(channels[0]) << 24 | times(channels[1]) << 16 | times(channels[2]) << 8 | times(channels[3]);
    }
    return byAlpha;
}

// Covers only the area both images share; target pixels beyond it keep what they had.
void tintAlpha(const QImage& source, QImage& target, const Color& tint) {
    // A pixel depends on its alpha alone: its 256 possible results, made once, make the pass
    // a look-up per pixel.
    const TintTable byAlpha = tintTable(tint);
    // QImage's accessors are calls into the library: asked once, not per pixel.
    const int width = std::min(source.width(), target.width()), height = std::min(source.height(), target.height());
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
        auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
        for (int x = 0; x < width; ++x) out[x] = byAlpha[in[x] >> 24];
    }
}

// Takes any QImage format and gives null if the conversion fails. The pixel ratio is set to 1
// because the scale is kept in Image, and widths and heights here are all in pixels.
Image imageFromQImage(QImage image, double scale) {
    if (image.isNull()) return {};
    if (image.format() != nativeImageFormat) image = image.convertToFormat(nativeImageFormat);
    if (image.isNull()) return {};
    image.setDevicePixelRatio(1);
    return Image(std::make_shared<ImageStorage>(std::move(image)), scale);
}

QImage qImageOf(const Image& image) { return image.isNull() ? QImage() : image.storage()->pixels(); }

// Makes a storage that has a size but no pixels yet; the first pixels() call runs `remake`. The
// function must give an image of exactly `size` in the native format, or pixels() replaces it with
// a transparent one. Passing `opaque` saves the scan in isOpaque().
std::shared_ptr<ImageStorage> ImageStorage::remade(QSize size, std::function<QImage()> remake,
                                                   std::optional<bool> opaque) {
    auto storage = std::make_shared<ImageStorage>();
    storage->remade_ = std::make_unique<Remade>();
    storage->remade_->size = size;
    storage->remade_->remake = std::move(remake);
    if (opaque) storage->setKnownOpacity(*opaque);
    return storage;
}

std::shared_ptr<ImageStorage> ImageStorage::remadePart(const std::shared_ptr<const ImageStorage>& whole, QRect part) {
    std::shared_ptr<const ImageStorage> source = whole;
    // A part of a part is tied straight to the first whole, so chains never grow longer than one
    // step. If `whole` starts at (10, 20) in that first whole, a part at (3, 4) becomes one at
    // (13, 24).
    if (whole->remade_ && whole->remade_->partOf) {
        source = whole->remade_->partOf;
        part.translate(whole->remade_->partOrigin);
    }
    // A part of an opaque whole is opaque; any other is scanned when asked. The first whole's
    // opacity is known from when it was compressed.
    const std::optional<bool> opaque = source->isOpaque() ? std::optional<bool>(true) : std::nullopt;
    // The function holds `source` by shared pointer, so the whole's storage lives as long as the
    // part can still be remade.
    auto storage = remade(part.size(), [source, part] { return source->pixels().copy(part); }, opaque);
    storage->remade_->partOf = source;
    storage->remade_->partOrigin = part.topLeft();
    return storage;
}

ImageStorage::~ImageStorage() {
    // Only remade storages are reported to residentPixelsUsed(), so only they need to be signed
    // off.
    if (remade_) detail::residentPixelsGone(this);
}

// For a remade storage, the buffer is made under the lock, so threads asking together get one
// remaking between them. The returned QImage shares the buffer and keeps it alive even if the
// storage drops its own hold straight after.
QImage ImageStorage::pixels() const {
    if (!remade_) return pixels_;
    QImage result;
    {
        const std::lock_guard lock(remade_->mutex);
        if (pixels_.isNull()) {
            pixels_ = remade_->remake();
            if (pixels_.size() != remade_->size || pixels_.format() != nativeImageFormat) {
                // Callers index rows and columns by the size they were told: never hand them
                // fewer pixels, whatever went wrong in the remaking.
                pixels_ = QImage(remade_->size, nativeImageFormat);
                // A new QImage has unset contents; zero makes each pixel transparent black.
                pixels_.fill(0);
            }
        }
        result = pixels_;
    }
    // Called once the lock is released, since dropRemadePixels() takes the same one.
    detail::residentPixelsUsed(*this, std::size_t(result.sizeInBytes()));
    return result;
}

// Does nothing for a storage that has no function to make its pixels again. QImages already handed
// out keep the old buffer, and the next pixels() call makes a new one.
void ImageStorage::dropRemadePixels() const {
    if (!remade_) return;
    const std::lock_guard lock(remade_->mutex);
    pixels_ = QImage();
}

// The copy is made once, and other threads asking meanwhile wait for it. If its allocation fails,
// the empty result is kept and not tried again, and Image::bytes() then gives null.
const QImage& ImageStorage::rgbaPixels() const {
    std::call_once(rgbaOnce_, [this] {
        const QImage pixels = this->pixels();
        QImage rgba(pixels.size(), QImage::Format_RGBA8888_Premultiplied);
        if (rgba.isNull()) return;
        // QImage's accessors are calls into the library: asked once, not per pixel.
        const int width = pixels.width(), height = pixels.height();
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(y));
            std::uint8_t* out = rgba.scanLine(y);
            for (int x = 0; x < width; ++x, out += 4) {
                const PremultipliedPixel p = premultipliedPixelOf(in[x]);
                out[0] = p.r; out[1] = p.g; out[2] = p.b; out[3] = p.a;
            }
        }
        rgba_ = std::move(rgba);
    });
    return rgba_;
}

bool ImageStorage::isOpaque() const {
    std::call_once(opaqueOnce_, [this] {
        const QImage pixels = this->pixels();
        bool opaque = !pixels.isNull();
        const int width = pixels.width(), height = pixels.height();
        for (int y = 0; y < height && opaque; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(y));
            // Alphas are joined with AND over a whole row, without a branch per pixel: one alpha
            // of 0xfe among 0xff leaves 0xfe, and the scan stops after that row.
            std::uint32_t all = 0xff000000u;
            for (int x = 0; x < width; ++x) all &= row[x];
            opaque = (all >> 24) == 0xff;
        }
        opaque_ = opaque;
    });
    return opaque_;
}

// Uses the same once-flag as isOpaque(), so a value given first spares the scan, and one given
// after the scan is ignored. Call it before the storage is shared.
void ImageStorage::setKnownOpacity(bool opaque) {
    std::call_once(opaqueOnce_, [this, opaque] { opaque_ = opaque; });
}

Image::Image(std::shared_ptr<const ImageStorage> storage, double scale)
    : storage_(std::move(storage)), scale_(sanitisedScale(scale)) {}

Image Image::fromPremultipliedRGBA(int w, int h, const std::uint8_t* bytes, std::size_t bytesPerRow, double scale) {
    return copyPremultipliedRows(w, h, bytes, bytesPerRow, scale);
}

Image Image::fromRGBA(int w, int h, const std::uint8_t* bytes, std::size_t bytesPerRow, double scale) {
    return copyStraightRows(w, h, bytes, bytesPerRow, scale);
}

bool Image::isOpaque() const { return storage_ && storage_->isOpaque(); }

int Image::pixelWidth() const { return storage_ ? storage_->size().width() : 0; }
int Image::pixelHeight() const { return storage_ ? storage_->size().height() : 0; }
Size Image::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }
// Widened before multiplying: the largest size, 32767 by 32767, takes 4,294,705,156 bytes, more
// than an int holds.
std::size_t Image::byteCount() const { return std::size_t(pixelWidth()) * std::size_t(pixelHeight()) * 4; }
// Asking for this makes the RGBA copy, because the spacing belongs to that copy's rows and not to
// the stored pixels.
std::size_t Image::bytesPerRow() const { return storage_ ? std::size_t(storage_->rgbaPixels().bytesPerLine()) : 0; }
const std::uint8_t* Image::bytes() const {
    if (!storage_) return nullptr;
    const QImage& rgba = storage_->rgbaPixels();
    return rgba.isNull() ? nullptr : rgba.constBits();
}

PremultipliedPixel Image::pixel(int x, int y) const {
    if (!storage_ || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return {};
    return nativePixelAt(storage_->pixels(), x, y);
}

// The result is the same image to isSameImage(), but not to ==, which compares the scale too.
Image Image::withScale(double scale) const {
    if (!storage_) return {};
    return Image(storage_, scale);
}

namespace {
// `pixelRect` in whole pixels within `bounds`; nullopt when nothing is left.
std::optional<QRect> wholePixelsWithin(const Rect& pixelRect, int width, int height) {
    if (pixelRect.isNull()) return std::nullopt;
    // Tested before the conversion to int below, which has no defined result for NaN or infinity.
    if (!std::isfinite(pixelRect.origin.x) || !std::isfinite(pixelRect.origin.y) ||
        !std::isfinite(pixelRect.size.width) || !std::isfinite(pixelRect.size.height))
        return std::nullopt;
    // Whole pixels only: a fractional edge takes the pixel it touches.
    const Rect r = pixelRect.standardized().integral().intersection(Rect(0, 0, width, height));
    if (r.isEmpty()) return std::nullopt;
    return QRect(int(r.minX()), int(r.minY()), int(r.width()), int(r.height()));
}

// QImage calls this when the last image reading the borrowed buffer goes; it frees the heap-held
// pointer and with it that hold on the whole.
void releaseSharedStorage(void* info) { delete static_cast<std::shared_ptr<const ImageStorage>*>(info); }
}  // namespace

Image Image::cropped(const Rect& pixelRect) const {
    if (!storage_) return {};
    const auto r = wholePixelsWithin(pixelRect, pixelWidth(), pixelHeight());
    if (!r) return {};
    return imageFromQImage(storage_->pixels().copy(*r), scale_);
}

Image Image::croppedSharingPixels(const Rect& pixelRect) const {
    if (!storage_) return {};
    const auto r = wholePixelsWithin(pixelRect, pixelWidth(), pixelHeight());
    if (!r) return {};
    // A part that covers everything is the image itself, so its identity, opacity and RGBA copy
    // stay shared.
    if (*r == QRect(QPoint(0, 0), storage_->size())) return *this;
    if (storage_->isRemade()) {
        // The whole's buffer may be dropped at any time, so the part cannot read it: it is
        // remade from the whole in its turn.
        return Image(ImageStorage::remadePart(storage_, *r), scale_);
    }
    const QImage whole = storage_->pixels();
    const uchar* first = whole.constScanLine(r->y()) + std::size_t(r->x()) * 4;
    // The part reads the whole's buffer (read-only: QImage copies before any write) and holds
    // the whole's storage until it goes.
    auto* keepAlive = new std::shared_ptr<const ImageStorage>(storage_);
    // The part starts inside the whole's first row, four bytes per pixel (x = 3 is 12 bytes in),
    // and steps by the whole's row length, not by its own width.
    QImage part(first, r->width(), r->height(), whole.bytesPerLine(), nativeImageFormat, releaseSharedStorage, keepAlive);
    if (part.isNull()) {
        // No image took over the pointer, so it is released here before falling back to a real
        // copy.
        delete keepAlive;
        return cropped(pixelRect);
    }
    return Image(std::make_shared<ImageStorage>(std::move(part)), scale_);
}

Rect Image::visiblePixelBounds() const { return opaquePixelBounds(*this, 1); }

Image Image::tinted(const Color& tint) const {
    if (!storage_) return {};
    const QImage pixels = storage_->pixels();
    // Left unset on purpose: it has the source's size, so tintAlpha() writes each pixel.
    QImage result(pixels.size(), nativeImageFormat);
    if (result.isNull()) return {};
    tintAlpha(pixels, result, tint);
    return imageFromQImage(std::move(result), scale_);
}

Image Image::resized(int w, int h) const { return resizedWith(w, h, {}, Image()); }

Image Image::resizedInBackground(int w, int h, std::stop_token stop) const {
    return resizedInBackground(w, h, std::move(stop), Image());
}

Image Image::resizedInBackground(int w, int h, std::stop_token stop, Image&& memory) const {
    return resizedWith(w, h, {1, std::move(stop)}, std::move(memory));
}

// The contents must be written before they are read. The scale of 1 does not matter to
// resizedInBackground(), whose result takes the scale of the image being resized.
Image Image::unwritten(int w, int h) {
    if (!validSize(w, h)) return {};
    QImage pixels = detail::newImage(w, h, detail::NewPixels::unwritten);
    if (pixels.isNull()) return {};
    return Image(std::make_shared<ImageStorage>(std::move(pixels)), 1);
}

Image Image::resizedWith(int w, int h, const detail::EnlargementOptions& options, Image&& memory) const {
    // Taken from `memory` while it is the only holder, so that writing does not detach a copy.
    QImage pixels;
    // Remade storages are passed over, since their pixels belong to a buffer that can be dropped
    // and made again.
    if (memory.storage_ && memory.storage_.use_count() == 1 && !memory.storage_->isRemade()) pixels = qImageOf(memory);
    // Must follow the line above: letting the storage go leaves `pixels` as the one holder of the
    // buffer, so writing needs no copy. The caller's image is emptied even when the call then
    // returns early.
    memory = Image();
    if (!storage_ || !validSize(w, h) || options.stop.stop_requested()) return {};
    if (w == pixelWidth() && h == pixelHeight()) return *this;
    // Both sides must be at least as large as before. Going from 64 by 64 to 128 by 32 shrinks one
    // side, so it takes the general scaling at the end.
    if (w >= pixelWidth() && h >= pixelHeight()) {
        bool opaque = false;
        QImage enlarged = detail::smoothlyEnlarged(storage_->pixels(), w, h, opaque, options, std::move(pixels));
        if (!enlarged.isNull()) {
            auto storage = std::make_shared<ImageStorage>(std::move(enlarged));
            // The enlargement reports opacity as it goes, which spares a scan of the larger
            // result.
            storage->setKnownOpacity(opaque);
            return Image(std::move(storage), scale_);
        }
        // A null enlargement can mean a stop or a failure. After a stop the result is null;
        // otherwise the general scaling below is tried.
        if (options.stop.stop_requested()) return {};
    }
    return imageFromQImage(storage_->pixels().scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), scale_);
}

std::vector<Image> resizedTogether(const std::vector<ImageResize>& resizes) {
    // Sized before the work starts, so that each picture is written to its own slot, needs no lock
    // and keeps the order asked for.
    std::vector<Image> resized(resizes.size());
    const int count = int(resizes.size());
    detail::runInBands(count, count, [&](int, int from, int to) {
        for (int i = from; i < to; ++i) {
            const ImageResize& resize = resizes[std::size_t(i)];
            // Nothing may leave a kept thread by a throw: a picture that could not be made is
            // left null, and made again where it is drawn.
            try {
                resized[std::size_t(i)] = resize.image.resized(resize.pixelWidth, resize.pixelHeight);
            } catch (...) {
            }
        }
    }, 1);
    return resized;
}

}  // namespace vintrel::graphics
