#pragma once
#include <optional>
#include <string>

#include "platform/foundation/FileUrl.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace vintrel {

// One installed application with its rendered tile. Identified by its URL (`id()`); there is
// deliberately no equality: code that must know whether the catalog changed compares URL,
// name and bundle identifier itself, since tiles are redrawn without the application changing.
// Images are immutable and shared between copies, so an item is cheap to copy and may be
// handed between threads.
struct AppItem {
    using ID = foundation::FileUrl;

    foundation::FileUrl url;
    std::string name;                             // drawn as the tile's caption
    std::optional<std::string> bundleIdentifier;
    // The 112 × 126-point tile with the caption drawn in, ceil(112 s) × ceil(126 s) pixels at
    // raster scale s; absent when it could not be rendered. Never a null image.
    std::optional<graphics::Image> tileImage;
    // Where the icon's visible pixels lie in the tile's icon square: 88-point units from the
    // square's top-left corner, y downward. Absent without a tile or visible pixels.
    std::optional<graphics::Rect> iconContentBounds;
    // The icon cut out of the tile and cropped to iconContentBounds; absent without a tile. It
    // reads the tile's own pixels, so it costs no memory of its own.
    std::optional<graphics::Image> cachedIconImage;
    // The tile is the catalog's shared placeholder; the application's own is being rendered
    // and replaces it when done.
    bool isTilePending = false;

    const ID& id() const { return url; }

    // Keeps the tile, and the icon cut from it, compressed while unused: the pages show rasters
    // of their own made from it, so an application's tile is read rarely, and thousands of them
    // held inflated were most of what the launcher kept in memory.
    void keepTileCompressedWhileUnused();

    // An item from its parts, with the icon bounds and crop derived from the tile: `bounds`
    // when given, else those measured on the tile. A null tile counts as none.
    static AppItem make(foundation::FileUrl url, std::string name, std::optional<std::string> bundleIdentifier,
                        std::optional<graphics::Image> tileImage,
                        std::optional<graphics::Rect> bounds = std::nullopt);

    // The tile's raster scale: its pixel height ÷ 126; absent without a tile.
    std::optional<double> rasterScale() const;

    // The tile composed anew: the icon (cropped to its content) aspect-fitted into an
    // iconSize square against the top, and, with `showsCaption`, the name drawn as a caption
    // `captionWidth` points wide (the tile's own caption width when not given) at `fontSize`.
    // Icon, spacing and caption stand as one block centred in the 126 points. The raster
    // widens symmetrically when the caption is wider than the tile. Absent without a tile or
    // when no bitmap can be made.
    std::optional<graphics::Image> titledTileImage(double fontSize, double iconTitleSpacing, double iconSize,
                                                   std::optional<double> captionWidth, bool showsCaption) const;
};

}  // namespace vintrel
