/*
 * Keeps rasters in two hash maps and stamps each entry with the build that last asked for it. A
 * lookup draws just for a key not yet in its map. Starting a build advances the stamp and sweeps
 * entries that are too old, while releaseUnshown goes by the image's reference count, whatever the
 * stamp.
 */
#include "pager/TileRasterCache.h"

#include "platform/graphics/IdenticalImages.h"

namespace vintrel {

namespace {
// Folds one more field's hash into the seed; the shifts make the result depend on the order of the
// fields.
std::size_t mix(std::size_t seed, std::size_t value) { return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

template <typename Map>
void sweep(Map& map, std::uint64_t oldest) {
    std::erase_if(map, [oldest](const auto& entry) { return entry.second.generation < oldest; });
}

template <typename Map, typename Key>
std::optional<graphics::Image> lookup(Map& map, const Key& key, std::uint64_t generation,
                                      const std::function<std::optional<graphics::Image>()>& draw) {
    auto [it, inserted] = map.try_emplace(key);
    // A draw that gives no image is remembered too: the key is not drawn again until its entry has
    // been swept.
    if (inserted) it->second.image = draw();
    it->second.generation = generation;
    return it->second.image;
}
}  // namespace

std::size_t TileRasterCache::TileHash::operator()(const TileKey& k) const {
    // Hashes the image's identity because operator== compares that; keys that are equal must hash
    // alike.
    std::size_t h = std::hash<const void*>()(k.source.identity());
    h = mix(h, std::hash<bool>()(k.hidesTitles));
    h = mix(h, std::hash<double>()(k.fontSize));
    h = mix(h, std::hash<double>()(k.spacing));
    return mix(h, std::hash<double>()(k.iconSize));
}

std::size_t TileRasterCache::CaptionHash::operator()(const CaptionKey& k) const {
    std::size_t h = std::hash<std::string>()(k.text);
    h = mix(h, std::hash<double>()(k.fontSize));
    h = mix(h, std::hash<double>()(k.width));
    h = mix(h, std::hash<double>()(k.height));
    return mix(h, std::hash<double>()(k.scale));
}

void TileRasterCache::releaseUnshown() {
    // An entry whose image nothing but this cache holds is shown nowhere.
    auto unshown = [](const auto& entry) {
        const auto& image = entry.second.image;
        return image && image->storage().use_count() == 1;
    };
    std::erase_if(tiles_, unshown);
    std::erase_if(captions_, unshown);
}

void TileRasterCache::beginBuild() {
    ++generation_;
    // Kept: what this build and the one before used.
    if (generation_ >= 2) {
        // Build 5 sweeps with 4: entries stamped 4 stay, those stamped 3 or lower go.
        sweep(tiles_, generation_ - 1);
        sweep(captions_, generation_ - 1);
    }
}

std::optional<graphics::Image> TileRasterCache::tile(const TileKey& key,
                                                     const std::function<std::optional<graphics::Image>()>& draw) {
    // Applications showing the same icon (the generic one, one theme icon) draw the same
    // pixels: they share one raster instead of holding one each.
    return lookup(tiles_, key, generation_, [&]() -> std::optional<graphics::Image> {
        auto image = draw();
        if (image) image = graphics::IdenticalImages::shared(*image);
        return image;
    });
}

std::optional<graphics::Image> TileRasterCache::caption(const CaptionKey& key,
                                                        const std::function<std::optional<graphics::Image>()>& draw) {
    return lookup(captions_, key, generation_, draw);
}

}  // namespace vintrel
