#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace vintrel {

// Application captions as bitmaps with their visible pixels, for the transition and the
// expanded block's cells, so that a caption is drawn once per text, size and scale rather than
// once per frame. At most 512 entries: a full cache drops the keys of its 128 oldest
// insertions in one pass. Reading refreshes nothing. Main thread only.
namespace BlockExpansionCaptionRasterCache {

inline constexpr std::size_t kEntryLimit = 512;
inline constexpr std::size_t kEvictionBatch = 128;

enum class Style : int { grid = 0, list = 1 };

struct Key {
    Style style = Style::grid;
    std::string text;
    double fontSize = 0;
    double width = 0;
    double height = 0;
    double scale = 2;  // pixels per point; the ready-made lookups use 2
    friend bool operator==(const Key&, const Key&) = default;
};

struct Raster {
    graphics::Image image;
    // The caption's visible pixels in points of its box; none until measured, or when blank.
    std::optional<graphics::Rect> inkBounds;
};

// Stores `raster` under `key` (evicting first when full) and records the insertion; a key
// inserted again keeps one entry and gains a second record.
Raster insert(Raster raster, const Key& key);
// The entry of `key`, without touching its age.
std::optional<Raster> lookup(const Key& key);

// A list-style caption: one left-aligned medium line, white, at scale 2, sharing its bitmap
// with every other user of the same block text. None for a box width of 0 or less or a box
// too low for one pixel row; nothing is cached then.
std::optional<Raster> list(const std::string& text, double fontSize, graphics::Size size);
// A grid-style caption drawn as a tile's caption, at scale 2, its ink measured once and kept
// with it (a blank bitmap is measured again on the next call).
std::optional<Raster> grid(const std::string& text, double fontSize, graphics::Size size);

std::size_t count();
std::size_t insertionRecordCount();
// Tests start from an empty cache.
void removeAllForTesting();

}  // namespace BlockExpansionCaptionRasterCache
}  // namespace vintrel

template <>
struct std::hash<vintrel::BlockExpansionCaptionRasterCache::Key> {
    std::size_t operator()(const vintrel::BlockExpansionCaptionRasterCache::Key& key) const noexcept;
};
