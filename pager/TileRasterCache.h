#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/graphics/Image.h"

namespace vintrel {

// The tile and caption rasters of a pager, kept by the inputs they are drawn from, so that a
// rebuild draws only what changed; tile rasters with the same pixels are one image, whichever
// application drew them. An entry not used during a whole build is dropped at the next one.
// Main thread only.
class TileRasterCache {
public:
    // The icon raster of a tile from its catalog image and the page's icon settings.
    struct TileKey {
        graphics::Image source;
        bool hidesTitles = false;
        double fontSize = 0, spacing = 0, iconSize = 0;
        bool operator==(const TileKey& o) const {
            return source.identity() == o.source.identity() && hidesTitles == o.hidesTitles &&
                   fontSize == o.fontSize && spacing == o.spacing && iconSize == o.iconSize;
        }
    };
    // A caption raster: the text at a size and pixel density.
    struct CaptionKey {
        std::string text;
        double fontSize = 0, width = 0, height = 0, scale = 0;
        bool operator==(const CaptionKey&) const = default;
    };

    // Starts a build: entries left unused since the build before are dropped.
    void beginBuild();
    std::optional<graphics::Image> tile(const TileKey& key,
                                        const std::function<std::optional<graphics::Image>()>& draw);
    std::optional<graphics::Image> caption(const CaptionKey& key,
                                           const std::function<std::optional<graphics::Image>()>& draw);
    // Drops the rasters no layer shows any longer (their pages went far from the one shown),
    // so that their memory goes back at once instead of at the next build.
    void releaseUnshown();
    std::size_t count() const { return tiles_.size() + captions_.size(); }

private:
    struct TileHash {
        std::size_t operator()(const TileKey& k) const;
    };
    struct CaptionHash {
        std::size_t operator()(const CaptionKey& k) const;
    };
    struct Entry {
        std::optional<graphics::Image> image;
        std::uint64_t generation = 0;
    };
    std::unordered_map<TileKey, Entry, TileHash> tiles_;
    std::unordered_map<CaptionKey, Entry, CaptionHash> captions_;
    std::uint64_t generation_ = 0;
};

}  // namespace vintrel
