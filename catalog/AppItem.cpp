/*
 * Builds application items from a rendered tile and derives further images from it. The tile is
 * the source for the rest: the icon bounds, the icon crop and the raster scale all come from it,
 * so replacing the tile means cutting the crop again. The composing method works from the tile's
 * pixels alone and leaves the item unchanged.
 */
#include "catalog/AppItem.h"

#include <algorithm>
#include <cmath>

#include "catalog/ApplicationIconRaster.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/CompressedImages.h"
#include "platform/graphics/IdenticalImages.h"

namespace vintrel {

namespace {
// Widest raster, in pixels, that titledTileImage attempts; a wider caption yields no image.
constexpr double kMaxPixels = 16384;
}

AppItem AppItem::make(foundation::FileUrl url, std::string name, std::optional<std::string> bundleIdentifier,
                      std::optional<graphics::Image> tileImage, std::optional<graphics::Rect> bounds) {
    AppItem item;
    item.url = std::move(url);
    item.name = std::move(name);
    item.bundleIdentifier = std::move(bundleIdentifier);
    if (tileImage && !tileImage->isNull()) {
        // Many applications show the same picture (the generic icon, one theme icon name): each
        // keeps a reference to one shared image rather than pixels of its own, which is most of
        // what an application costs in memory.
        item.tileImage = graphics::IdenticalImages::shared(*tileImage);
        // Bounds handed in spare the measuring, as for a placeholder tile shared by many items.
        item.iconContentBounds = bounds ? bounds : ApplicationIconRaster::contentBounds(*item.tileImage);
        item.cachedIconImage = ApplicationIconRaster::iconImage(*item.tileImage, item.iconContentBounds);
        if (item.cachedIconImage) item.cachedIconImage = graphics::IdenticalImages::shared(*item.cachedIconImage);
    } else {
        // Without a tile there is nothing to measure; bounds handed in are kept as given.
        item.iconContentBounds = bounds;
    }
    return item;
}

void AppItem::keepTileCompressedWhileUnused() {
    if (!tileImage || graphics::CompressedImages::isKeptCompressed(*tileImage)) return;
    tileImage = graphics::CompressedImages::keptCompressed(*tileImage);
    // The old crop reads the inflated tile's pixels and would keep them in memory, so it is cut
    // again.
    cachedIconImage = ApplicationIconRaster::iconImage(*tileImage, iconContentBounds);
}

std::optional<double> AppItem::rasterScale() const {
    if (!tileImage) return std::nullopt;
    // Tile sides are rounded up to whole pixels, so this can slightly exceed the scale asked for:
    // 2.3 gives 290 pixels, about 2.302.
    return tileImage->pixelHeight() / ApplicationIconRaster::kTileHeight;
}

std::optional<graphics::Image> AppItem::titledTileImage(double fontSize, double iconTitleSpacing, double iconSize,
                                                        std::optional<double> captionWidth, bool showsCaption) const {
    using namespace ApplicationIconRaster;
    if (!tileImage || tileImage->isNull()) return std::nullopt;
    const int tileWidth = tileImage->pixelWidth();
    const int tileHeight = tileImage->pixelHeight();
    const double a = tileWidth / kTileWidth;   // pixels per point across
    const double b = tileHeight / kTileHeight;  // pixels per point down

    // The caption's height counts even when no caption is drawn, so the icon stays put. With a
    // 28-point caption, spacing 6 and icon 72, the margin is 10.
    const double margin = std::max(0.0, (kTileHeight - kCaptionRect.height() - iconTitleSpacing - iconSize) / 2);
    double caption = captionWidth && std::isfinite(*captionWidth) ? *captionWidth
                                                                 : std::min(kTileHeight - 2 * margin, kTileWidth);
    caption = std::max(caption, 1.0);

    // At 2 pixels a point, a 150-point caption on a 224-pixel tile needs 300 pixels: 38 extra on
    // each side.
    const double target = std::ceil(a * std::max(caption, kTileWidth));
    // Written negated so that NaN is refused too, before the conversion to int.
    if (!(target <= kMaxPixels)) return std::nullopt;
    const int extra = int(std::ceil(std::max(0.0, target - tileWidth) / 2));
    const int width = tileWidth + 2 * extra;

    auto icon = iconImage(*tileImage, std::nullopt);
    if (!icon) return std::nullopt;
    graphics::BitmapContext context(width, tileHeight);
    if (!context.isValid()) return std::nullopt;
    auto& painter = context.painter();
    painter.scale(a, b);
    painter.setInterpolation(graphics::InterpolationQuality::high);
    const double canvasWidth = width / a;  // in points
    // The y axis points up, so the icon's top edge lies `margin` below the canvas top.
    const graphics::Rect iconBox((kTileWidth - iconSize) / 2 + (canvasWidth - kTileWidth) / 2,
                                 kTileHeight - margin - iconSize, iconSize, iconSize);
    painter.drawImage(*icon, fittedIconFrame(icon, iconBox, true));
    if (showsCaption) {
        if (auto title = titleImage(name, fontSize, {caption, kCaptionRect.height()}, std::max(a, b)))
            painter.drawImage(*title, graphics::Rect((canvasWidth - caption) / 2, margin, caption, kCaptionRect.height()));
    }
    return context.makeImage().withScale(b);
}

}  // namespace vintrel
