/*
 * Draws offscreen into a QImage through a QPainter, which a Painter wraps for callers.
 * Construction settles on reused pixels, a new image or a 1 × 1 scratch, and opens the QPainter on
 * it before the Painter is made. A pixel width of 0 marks the context invalid; a failed
 * construction and takeImage() both end in that state, with the scratch as target.
 */
#include "platform/graphics/BitmapContext.h"

#include <cmath>

#include "platform/graphics/ImagePrivate.h"
#include "platform/graphics/PainterPrivate.h"
#include "platform/graphics/PixelMemoryPrivate.h"

namespace vintrel::graphics {

namespace {
constexpr int maxContextDimension = 16384;
// Tighter than the side limit alone: 16384 × 16384 passes on each side but holds twice this many
// pixels, so it is refused.
constexpr long long maxPixels = 16384LL * 8192;  // 512 MiB at 4 bytes a pixel
}  // namespace

// Members are destroyed in reverse order, so the image outlives the QPainter that is open on it.
struct BitmapContext::Storage {
    QImage image;
    QPainter qpainter;
    std::unique_ptr<Painter> painter;
};

namespace {
// Drawing still needs somewhere to go; a 1 × 1 scratch keeps every call harmless.
void beginOnScratch(BitmapContext::Storage& storage) {
    storage.image = QImage(1, 1, nativeImageFormat);
    storage.image.fill(Qt::transparent);
    storage.qpainter.begin(&storage.image);
}
}  // namespace

BitmapContext::BitmapContext(int pixelWidth, int pixelHeight, double scale, Orientation orientation)
    : BitmapContext(pixelWidth, pixelHeight, scale, orientation, nullptr) {}

BitmapContext::BitmapContext(int pixelWidth, int pixelHeight, double scale, Orientation orientation, Image* spent)
    : pixelWidth_(pixelWidth), pixelHeight_(pixelHeight), scale_(std::isfinite(scale) && scale > 0 ? scale : 1),
      orientation_(orientation), storage_(std::make_unique<Storage>()) {
    const bool sizeOK = pixelWidth > 0 && pixelHeight > 0 && pixelWidth <= maxContextDimension &&
                        pixelHeight <= maxContextDimension && (long long)pixelWidth * pixelHeight <= maxPixels;
    if (sizeOK && spent) {
        // Held elsewhere (a copy, a part sharing its pixels), painting would either change
        // pixels someone still shows or detach into a copy; a fresh image is cheaper than that.
        const bool onlyHolder = spent->storage().use_count() == 1;
        QImage pixels = onlyHolder ? qImageOf(*spent) : QImage();
        *spent = Image();
        // Tested after `spent` is reset, because its own reference would otherwise count as
        // sharing. An image held elsewhere left `pixels` null, which fails the size test here.
        if (pixels.width() == pixelWidth && pixels.height() == pixelHeight && pixels.format() == nativeImageFormat &&
            pixels.isDetached()) {
            detail::clearPixels(pixels);
            // Moved to its final place before begin(), since the QPainter keeps a pointer to the
            // QImage it is given.
            storage_->image = std::move(pixels);
            storage_->qpainter.begin(&storage_->image);
        }
    }
    if (sizeOK && storage_->image.isNull()) {
        storage_->image = detail::newImage(pixelWidth, pixelHeight, detail::NewPixels::transparent);
        if (!storage_->image.isNull()) storage_->qpainter.begin(&storage_->image);
    }
    // Reached for a refused size and for a failed allocation alike.
    if (storage_->image.isNull()) {
        pixelWidth_ = pixelHeight_ = 0;
        beginOnScratch(*storage_);
    }
    storage_->painter = makePainter(storage_->qpainter, storage_->image.size(), scale_, orientation == Orientation::topDown);
}

std::unique_ptr<BitmapContext> BitmapContext::forSize(Size points, double scale, Orientation orientation) {
    const double s = std::isfinite(scale) && scale > 0 ? scale : 1;
    auto pixels = [&](double v) {
        // Rounds up so a partly covered pixel is kept: 100.5 points at scale 1.5 give 150.75, so
        // 151. The range is checked before the cast, as int cannot hold every double; 0 makes the
        // context invalid.
        const double p = std::ceil(v * s);
        return std::isfinite(p) && p > 0 && p <= maxContextDimension ? int(p) : 0;
    };
    return std::make_unique<BitmapContext>(pixels(points.width), pixels(points.height), s, orientation);
}

std::unique_ptr<BitmapContext> BitmapContext::reusing(Image&& spent, Size points, double scale, Orientation orientation) {
    const double s = std::isfinite(scale) && scale > 0 ? scale : 1;
    auto pixels = [&](double v) {
        const double p = std::ceil(v * s);
        return std::isfinite(p) && p > 0 && p <= maxContextDimension ? int(p) : 0;
    };
    // Leaves `held` as the one reference this call owns, so the constructor's holder count sees
    // only outside copies besides it.
    Image held = std::move(spent);
    spent = Image();
    return std::unique_ptr<BitmapContext>(
        new BitmapContext(pixels(points.width), pixels(points.height), s, orientation, &held));
}

BitmapContext::~BitmapContext() {
    storage_->painter.reset();
    storage_->qpainter.end();
}

bool BitmapContext::isValid() const { return pixelWidth_ > 0; }

Painter& BitmapContext::painter() { return *storage_->painter; }

Image BitmapContext::makeImage() const {
    if (!isValid()) return {};
    // A deep copy, so later drawing cannot reach the snapshot.
    return imageFromQImage(storage_->image.copy(), scale_);
}

Image BitmapContext::takeImage() {
    if (!isValid()) return {};
    // The painter object stays (callers may hold it); only its target changes.
    while (!storage_->painter->impl().groups.empty()) storage_->painter->endTransparencyLayer();
    // The QPainter must let go of the image before it is moved out, and begin() on the scratch
    // fails while it is still active.
    storage_->qpainter.end();
    Image image = imageFromQImage(std::move(storage_->image), scale_);
    pixelWidth_ = pixelHeight_ = 0;
    beginOnScratch(*storage_);
    auto& impl = storage_->painter->impl();
    // The Painter outlives its old target, so its size and saved states must not carry over.
    impl.devicePixels = storage_->image.size();
    impl.saved.clear();
    return image;
}

PremultipliedPixel BitmapContext::pixel(int x, int y) const {
    if (!isValid() || x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) return {};
    return nativePixelAt(storage_->image, x, y);
}

}  // namespace vintrel::graphics
