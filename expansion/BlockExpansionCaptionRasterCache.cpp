/*
 * Keeps rendered captions in one shared map with a queue of insertion records beside it, so that
 * the oldest can be evicted in batches. The list and grid lookups try the map first, draw on a
 * miss and store the result through insert. List ink is measured before storing and grid ink
 * afterwards, so a grid entry without ink can be completed by a later call. Both containers are
 * reached through stores(), which asserts the main thread.
 */
#include "expansion/BlockExpansionCaptionRasterCache.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <unordered_map>

#include "blocks/BlockTextRaster.h"
#include "catalog/ApplicationIconRaster.h"
#include "platform/foundation/MainQueue.h"

namespace vintrel::BlockExpansionCaptionRasterCache {

namespace {

constexpr double kScale = 2;

struct Stores {
    std::unordered_map<Key, Raster> rasters;
    // One record per insertion, oldest first; never shorter than `rasters`.
    std::deque<Key> insertionOrder;
};

// Allocated once and never freed, so the cached images are not torn down during static destruction
// at exit.
Stores& stores() {
    assert(foundation::MainQueue::isMainThread());
    static auto* shared = new Stores();
    return *shared;
}

// Pixels per point come from the bitmap itself: 200 by 40 pixels in a 100 by 20 box give 2 on both
// axes. Neither side of the box may be 0, since both are divisors.
std::optional<graphics::Rect> measuredInk(const graphics::Image& image, graphics::Size box) {
    return BlockTextRaster::inkBounds(image, {image.pixelWidth() / box.width, image.pixelHeight() / box.height});
}

}  // namespace

Raster insert(Raster raster, const Key& key) {
    Stores& s = stores();
    // Evicting before storing keeps the new entry out of the batch. With 512 keys inserted once
    // each, 128 go, 384 remain and the new one makes 385.
    if (s.rasters.size() >= kEntryLimit) {
        const std::size_t batch = std::min(kEvictionBatch, s.insertionOrder.size());
        for (std::size_t i = 0; i < batch; ++i) s.rasters.erase(s.insertionOrder[i]);
        s.insertionOrder.erase(s.insertionOrder.begin(), s.insertionOrder.begin() + static_cast<std::ptrdiff_t>(batch));
    }
    s.rasters.insert_or_assign(key, raster);
    s.insertionOrder.push_back(key);
    return raster;
}

std::optional<Raster> lookup(const Key& key) {
    const Stores& s = stores();
    auto it = s.rasters.find(key);
    if (it == s.rasters.end()) return std::nullopt;
    return it->second;
}

std::optional<Raster> list(const std::string& text, double fontSize, graphics::Size size) {
    const Key key{Style::list, text, fontSize, size.width, size.height, kScale};
    if (auto hit = lookup(key)) return hit;
    // The negated comparisons also refuse a NaN size.
    if (!(size.width > 0) || !(size.height > 0)) return std::nullopt;
    // The shared block-text raster of the same line: drawn by whoever asked first.
    auto shared = BlockTextRaster::raster(
        {text, fontSize, graphics::FontWeight::medium(), size, kScale, graphics::TextAlignment::left});
    if (!shared) return std::nullopt;
    return insert({shared->image, measuredInk(shared->image, size)}, key);
}

std::optional<Raster> grid(const std::string& text, double fontSize, graphics::Size size) {
    const Key key{Style::grid, text, fontSize, size.width, size.height, kScale};
    auto stored = lookup(key);
    if (!stored) {
        if (!(size.width > 0) || !(size.height > 0)) return std::nullopt;
        auto image = ApplicationIconRaster::titleImage(text, fontSize, size, kScale);
        if (!image || image->isNull()) return std::nullopt;
        stored = insert({*image, std::nullopt}, key);
    }
    if (stored->inkBounds) return stored;
    // The stored value is a copy, so the ink measured here reaches the cache only by being written
    // back.
    stored->inkBounds = measuredInk(stored->image, size);
    // Completing an entry is no insertion: no record, no eviction.
    stores().rasters.insert_or_assign(key, *stored);
    return stored;
}

std::size_t count() { return stores().rasters.size(); }
std::size_t insertionRecordCount() { return stores().insertionOrder.size(); }

void removeAllForTesting() {
    stores().rasters.clear();
    stores().insertionOrder.clear();
}

}  // namespace vintrel::BlockExpansionCaptionRasterCache

std::size_t std::hash<vintrel::BlockExpansionCaptionRasterCache::Key>::operator()(
    const vintrel::BlockExpansionCaptionRasterCache::Key& key) const noexcept {
    std::size_t h = std::hash<std::string>()(key.text);
    // Each step depends on the hash so far, so swapping width and height normally changes the
    // result.
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(key.style));
    for (double v : {key.fontSize, key.width, key.height, key.scale}) mix(std::hash<double>()(v));
    return h;
}
