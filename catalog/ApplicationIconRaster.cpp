/*
 * Cuts the icon out of a tile image that also has room for a title, and draws and measures titles
 * as separate images. The cutting functions start from the same square of the tile, then narrow it
 * to the visible pixels or to bounds measured earlier. Drawing, width and height all take their
 * font from one helper, so measurements agree with what is drawn. The only state shared between
 * calls is a cache of title widths, guarded by a mutex.
 */
#include "catalog/ApplicationIconRaster.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/PixelBounds.h"
#include "platform/graphics/TextLine.h"

namespace vintrel::ApplicationIconRaster {

namespace {

// Bitmaps larger than this are refused before any double is turned into a pixel count.
constexpr double kMaxRasterPixels = 16384;

// The size check also protects the callers that later divide by the pixel width or height.
bool usable(const graphics::Image& image) { return !image.isNull() && image.pixelWidth() > 0 && image.pixelHeight() > 0; }

std::optional<graphics::Image> iconSquare(const graphics::Image& tile) {
    if (!usable(tile)) return std::nullopt;
    // The square and the icon cut from it read the tile's own pixels: an item keeps its tile
    // anyway, so its icon costs no second copy.
    graphics::Image square = tile.croppedSharingPixels(iconSquarePixelRect(tile.pixelWidth(), tile.pixelHeight()));
    if (square.isNull()) return std::nullopt;
    return square;
}

graphics::Font captionFont(double fontSize) { return graphics::Font::system(fontSize, graphics::FontWeight::medium()); }

}  // namespace

// Horizontal values scale with the tile's width and the height with its own height, so the
// rectangle follows a bitmap of any resolution. It is then brought to whole pixels for cropping.
graphics::Rect iconSquarePixelRect(int pixelWidth, int pixelHeight) {
    const double a = pixelWidth / kTileWidth;
    return graphics::Rect(kIconSquare.origin.x * a, 0, kIconUnits * a, kIconUnits * pixelHeight / kTileHeight).integral();
}

// The result is in icon units relative to the square, not in tile pixels, so iconImage can apply
// it to a bitmap of another resolution. If the square has two pixels per unit, a left edge at
// pixel 20 becomes 10. Nothing visible gives nullopt.
std::optional<graphics::Rect> contentBounds(const graphics::Image& tile) {
    auto square = iconSquare(tile);
    if (!square) return std::nullopt;
    const graphics::Rect pixels = square->visiblePixelBounds();
    if (pixels.isNull()) return std::nullopt;
    const double unit = kIconUnits / square->pixelWidth();
    return graphics::Rect(pixels.origin.x * unit, pixels.origin.y * unit, pixels.size.width * unit, pixels.size.height * unit);
}

// Given bounds are converted from units back to pixels, which spares the scan for visible pixels.
// Without them the pixels are scanned. When there is nothing to crop to, or the crop fails, the
// whole square is returned; nullopt means the tile itself gave no square.
std::optional<graphics::Image> iconImage(const graphics::Image& tile, std::optional<graphics::Rect> bounds) {
    auto square = iconSquare(tile);
    if (!square) return std::nullopt;
    graphics::Rect crop;
    if (bounds) {
        const double perUnit = square->pixelWidth() / kIconUnits;
        crop = graphics::Rect(bounds->origin.x * perUnit, bounds->origin.y * perUnit, bounds->size.width * perUnit,
                              bounds->size.height * perUnit)
                   .integral();
    } else {
        crop = square->visiblePixelBounds();
        if (crop.isNull()) return square;
    }
    graphics::Image icon = square->croppedSharingPixels(crop);
    if (icon.isNull()) return square;
    return icon;
}

std::optional<graphics::Image> withoutTitle(const graphics::Image& tile, double iconSize) {
    auto icon = iconImage(tile, std::nullopt);
    if (!icon) return std::nullopt;
    const int side = tile.pixelHeight();
    graphics::BitmapContext context(side, side);
    if (!context.isValid()) return std::nullopt;
    const double box = iconSize * side / kTileHeight;
    // The smaller ratio keeps the proportions and fits both sides, enlarging small icons too. A
    // 200 by 100 icon in a box of 100 gets 0.5, so it is drawn 100 by 50; on a canvas of 300 it
    // starts at (100, 125).
    const double factor = std::min(box / icon->pixelWidth(), box / icon->pixelHeight());
    // A zero, negative or non-finite size draws nothing and yields an empty canvas rather than a
    // failure.
    if (std::isfinite(factor) && factor > 0) {
        const double w = icon->pixelWidth() * factor;
        const double h = icon->pixelHeight() * factor;
        auto& painter = context.painter();
        painter.setInterpolation(graphics::InterpolationQuality::high);
        painter.drawImage(*icon, graphics::Rect((side - w) / 2, (side - h) / 2, w, h));
    }
    // With this scale the image measures kTileHeight units on each side, whatever the tile's
    // resolution.
    return context.makeImage().withScale(side / kTileHeight);
}

std::optional<graphics::Image> titleImage(std::string_view text, double fontSize, graphics::Size size, double scale) {
    // Written as negated comparisons so that NaN is refused as well.
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return std::nullopt;
    // Rounding up keeps a partly covered last pixel, and the minimum of one avoids an empty
    // bitmap.
    const double pixelWidth = std::max(1.0, std::ceil(size.width * scale));
    const double pixelHeight = std::max(1.0, std::ceil(size.height * scale));
    if (!(pixelWidth <= kMaxRasterPixels) || !(pixelHeight <= kMaxRasterPixels)) return std::nullopt;
    graphics::BitmapContext context(int(pixelWidth), int(pixelHeight), scale);
    if (!context.isValid()) return std::nullopt;
    graphics::ensureGuiApplication();
    const graphics::Font font = captionFont(fontSize);
    const graphics::TextLine line(std::string(text), font, graphics::Color::white());
    auto truncated = line.truncated(size.width);
    // Text that cannot be fitted, or that leaves no ink, still gives a blank image of the
    // requested size.
    if (!truncated) return context.makeImage();
    const graphics::Rect ink = truncated->inkBounds();
    if (ink.isEmpty()) return context.makeImage();
    const double k = std::max(context.scale(), 1.0);
    // Centres the visible ink rather than the advance width. With a width of 100 and ink 40 wide
    // starting at 3, x is 27, so the ink begins at 30 and leaves 30 on each side.
    const double x = (size.width - ink.width()) / 2 - ink.minX();
    // Leaves room for descenders and puts the baseline on a whole device pixel. At scale 2 a
    // descender of -3.2 gives ceil(6.4) / 2 = 3.5.
    const double y = std::ceil(k * std::max(0.0, -font.metrics().descender)) / k;
    auto& painter = context.painter();
    painter.setShadow({graphics::Color::black(0.45), {0, -1}, 2});
    truncated->draw(painter, {x, y});
    return context.makeImage();
}

double titleWidth(std::string_view text, double fontSize) {
    graphics::ensureGuiApplication();
    const graphics::TextLine line(std::string(text), captionFont(fontSize));
    const double typographic = line.width();
    const graphics::Rect ink = line.inkBounds();
    if (ink.isNull()) return std::ceil(std::max(typographic, 0.0) + 2);
    // Ink can overhang the advance width, so the larger counts. For 40.3 and 42.1 the result is
    // ceil(44.1) = 45.
    return std::ceil(std::max(typographic, ink.width()) + 2);
}

namespace {
std::mutex titleWidthMutex;
std::unordered_map<TitleWidthKey, double>& titleWidths() {
    // Created on first use. Hold titleWidthMutex for as long as the returned reference is used.
    static std::unordered_map<TitleWidthKey, double> widths;
    return widths;
}
}  // namespace

double cachedTitleWidth(const std::string& text, double fontSize) {
    TitleWidthKey key{text, fontSize};
    {
        std::lock_guard lock(titleWidthMutex);
        auto found = titleWidths().find(key);
        if (found != titleWidths().end()) return found->second;
    }
    // Measured without the lock so other threads are not held up. Two threads may measure the same
    // title at once; the second simply stores the same width again.
    const double width = titleWidth(text, fontSize);
    std::lock_guard lock(titleWidthMutex);
    auto& widths = titleWidths();
    // A full cache is emptied as a whole, so no record of use is kept; dropped titles are measured
    // again when next asked for.
    if (widths.size() >= kTitleWidthCacheLimit) widths.clear();
    widths.insert_or_assign(std::move(key), width);
    return width;
}

std::size_t titleWidthCacheCount() {
    std::lock_guard lock(titleWidthMutex);
    return titleWidths().size();
}

double compactTitleHeight(double fontSize, double layoutScale, double displayScale) {
    const graphics::FontMetrics metrics = captionFont(fontSize * layoutScale).metrics();
    const double k = std::max(displayScale, 1.0);
    // Rounds the descent as titleImage does, so the height matches the baseline used there. At
    // display scale 2, an ascender of 11.1, no leading and a descender of -3.2 give 11.1 + 3.5 =
    // 14.6, rounded up to 15.
    const double descent = std::ceil(k * std::max(0.0, -metrics.descender)) / k;
    return std::ceil(k * (metrics.ascender + metrics.leading + descent)) / k;
}

graphics::Rect fittedIconFrame(const std::optional<graphics::Image>& image, const graphics::Rect& rect, bool alignsToTop) {
    if (!image || !usable(*image)) return rect;
    // Fits the image inside the frame without distortion. A 200 by 100 image in a 50 by 50 frame
    // gets 0.25 and becomes 50 by 12.5.
    const double factor = std::min(rect.width() / image->pixelWidth(), rect.height() / image->pixelHeight());
    const double w = factor * image->pixelWidth();
    const double h = factor * image->pixelHeight();
    // The y axis points up here, so the top edge is maxY and the height is subtracted from it.
    const double y = alignsToTop ? rect.maxY() - h : rect.midY() - h / 2;
    return graphics::Rect(rect.midX() - w / 2, y, w, h);
}

}  // namespace vintrel::ApplicationIconRaster
