#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace vintrel {

// Raster routines shared by everything that shows an application: the tile the catalog draws
// once per application (icon and caption, 112 × 126 points) is the only place icons come
// from, and the views cut what they need out of it. Drawing geometry is in points, bottom-up;
// pixel rectangles count rows from the top of the image. No routine throws, logs or keeps
// state, except the caption-width cache. Every routine may run on any thread.
namespace ApplicationIconRaster {

// Tile geometry in the tile's own bottom-up points.
inline constexpr double kTileWidth = 112;
inline constexpr double kTileHeight = 126;
inline constexpr graphics::Rect kIconSquare{12, 38, 88, 88};  // its top edge is the tile's
inline constexpr graphics::Rect kCaptionRect{0, 4, 112, 28};
inline constexpr double kIconUnits = 88;
// The caption-width cache is emptied whole once it holds this many entries.
inline constexpr std::size_t kTitleWidthCacheLimit = 2048;

// The icon square of a W × H pixel tile in pixels, rows from the top: (12a, 0, 88a, 88H/126)
// made integral, with a = W / 112.
graphics::Rect iconSquarePixelRect(int pixelWidth, int pixelHeight);

// The bounding box of the icon square's pixels whose alpha is not zero, in 88-point icon
// units from the square's top-left corner, y downward. nullopt when the square cannot be cut
// out or holds nothing visible.
std::optional<graphics::Rect> contentBounds(const graphics::Image& tile);

// The icon cut out of the tile and cropped to `bounds` (measured as contentBounds() does when
// not given). The whole square when measuring finds nothing or the crop fails; nullopt only
// when the square itself cannot be cut out.
std::optional<graphics::Image> iconImage(const graphics::Image& tile, std::optional<graphics::Rect> bounds);

// A square raster, as tall as the tile, holding only the icon: aspect-fitted into a centred
// box of iconSize / 126 of the side. nullopt without an icon.
std::optional<graphics::Image> withoutTitle(const graphics::Image& tile, double iconSize);

// The caption of a tile as its own raster of `size` points at `scale`: one line in the medium
// system font, white with its shadow, truncated with "…", ink centred, baseline one descender
// above the bottom. Blank when nothing of the text can be drawn; nullopt for an empty size.
std::optional<graphics::Image> titleImage(std::string_view text, double fontSize, graphics::Size size, double scale);

// The width a caption needs in points: the wider of its typographic and ink widths, plus 2,
// rounded up to whole points.
double titleWidth(std::string_view text, double fontSize);

// Key of the caption-width cache.
struct TitleWidthKey {
    std::string text;
    double fontSize = 0;
    friend bool operator==(const TitleWidthKey&, const TitleWidthKey&) = default;
};

// titleWidth() through the process-wide cache, which holds at most kTitleWidthCacheLimit
// widths: a miss that finds the cache full empties it whole before storing the new width
// (cheapest possible eviction; captions are cheap to measure again). Thread-safe.
double cachedTitleWidth(const std::string& text, double fontSize);
std::size_t titleWidthCacheCount();

// The height of a one-line caption in compact layouts, aligned to device pixels.
double compactTitleHeight(double fontSize, double layoutScale, double displayScale);

// Where to draw `image` aspect-fitted into `rect`: centred, or against the rectangle's upper
// edge with `alignsToTop`. The rectangle itself without an image.
graphics::Rect fittedIconFrame(const std::optional<graphics::Image>& image, const graphics::Rect& rect, bool alignsToTop);

}  // namespace ApplicationIconRaster
}  // namespace vintrel

template <>
struct std::hash<vintrel::ApplicationIconRaster::TitleWidthKey> {
    std::size_t operator()(const vintrel::ApplicationIconRaster::TitleWidthKey& key) const noexcept {
        return vintrel::graphics::detail::hashCombine(std::hash<std::string>()(key.text), key.fontSize);
    }
};
