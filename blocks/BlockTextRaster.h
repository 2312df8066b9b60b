#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/CostCache.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLine.h"

namespace vintrel {

// One line of block text (titles, counts, the disclosure mark, names, the empty label) as a
// bitmap from one process-wide cache, so the compact block, the transition and the expanded
// block show the very same pixels and can align them by their ink. Main thread only.
namespace BlockTextRaster {

// A cached text bitmap. Shared: whoever measures its ink first stores the result here, and
// everyone holding the raster sees it.
struct Raster {
    graphics::Image image;
    // The visible pixels in points from the top-left corner; absent until measured.
    std::optional<graphics::Rect> inkBounds;
};

// What a raster shows: one line of white text in the system font, in a box of points drawn
// at `scale` pixels per point.
struct TextSpec {
    std::string text;
    double fontSize = 13;
    graphics::FontWeight weight;
    graphics::Size box;
    double scale = 2;
    graphics::TextAlignment alignment = graphics::TextAlignment::left;
};

inline constexpr std::size_t kCacheTotalCostLimit = 8'388'608;

// The cache key: text, font size, weight, box width, box height, scale and alignment joined
// by "|", numbers in their shortest exact form with at least one fraction digit
// ("H|12.0|0.0|9.0|15.0|2.0|left"). Public so that every producer of block text makes the
// same key.
std::string textKey(const TextSpec& spec);

// The shared raster of `spec`: from the cache, or drawn now through a text layer (truncated
// at the end, aligned as asked) and cached at a cost of bytes per row × pixel height. None for
// a box width of 0 or less, or when no bitmap can be made; nothing is cached then.
std::shared_ptr<Raster> raster(const TextSpec& spec);

// The bounding box of the pixels whose alpha is at least 65, in points (pixels ÷ `scale`)
// from the image's top-left corner; none when no pixel is that opaque.
std::optional<graphics::Rect> inkBounds(const graphics::Image& image, graphics::Size scale);

// The raster's ink bounds at its own scale, measured once and stored in the raster.
std::optional<graphics::Rect> inkBounds(Raster& raster, double scale);

// Pixels per point for rasters that follow the screen: the main screen's backing scale, at
// least 2 (2 without a screen).
double screenScale();

// The process-wide cache, for inspection.
graphics::CostCache<std::string, std::shared_ptr<Raster>>& cache();

inline constexpr std::size_t kBaselineCacheCountLimit = 64;
// Ours never gives entries up under memory pressure, so it is bounded by count instead.
inline constexpr std::size_t kListCenterCacheCountLimit = 4096;

// Points from the top of a text box of the system font to its baseline: the top of the ink
// of a drawn "H" plus the font's cap height; the ascender when "H" leaves no ink (nothing is
// cached then). Cached per size, weight and screen scale.
double baselineOffset(double fontSize, graphics::FontWeight weight);

// Where a list row's title goes: at `x`, at most `width` wide, its visible letters centred on
// the icon's middle (`iconMidY`, bottom-up), drawn at `scale` pixels per point (at least 2).
struct ListTitleRequest {
    std::string text;
    double x = 0;
    double width = 0;
    double iconMidY = 0;
    double fontSize = 13;
    double scale = 2;
};

// The title's frame, 28 points high: the raster of the text in the medium system font is
// shared with every other user of the same text key; its ink centre is cached per text, size,
// label width and scale. Without ink the box is centred on the icon and nothing is cached.
graphics::Rect listTitleFrame(const ListTitleRequest& request);

// A list title's centre is looked up on every frame of a transition: its key is hashed
// directly rather than joined into text.
struct ListCenterKey {
    std::string text;
    double fontSize = 0;
    double width = 0;
    double scale = 0;
    friend bool operator==(const ListCenterKey&, const ListCenterKey&) = default;
};
struct ListCenterKeyHash {
    std::size_t operator()(const ListCenterKey& key) const noexcept;
};

// The metric caches, for inspection.
graphics::CostCache<std::string, double>& baselineCache();
graphics::CostCache<ListCenterKey, double, ListCenterKeyHash>& listCenterCache();

}  // namespace BlockTextRaster
}  // namespace vintrel
