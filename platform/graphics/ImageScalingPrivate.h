#pragma once
// Backend side of Image::resized: for platform/**/*.cpp only (it brings in Qt).
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>

#include "platform/graphics/PaintingThreads.h"

namespace vintrel::graphics::detail {

struct EnlargementOptions {
    int threads = defaultPaintingThreads();  // at most, for a screen-sized enlargement
    std::stop_token stop;   // looked at between rows: the work ends unfinished
};

// `source` (native format) enlarged to `width` × `height`, neither smaller than the source's
// own size, with exactly the pixels of Qt's smooth scaling (`QImage::scaled` with
// `Qt::SmoothTransformation`), which for an enlargement interpolates each pixel from its
// four nearest source pixels. Qt spreads that work over its thread pool and wakes it for
// every image; this interpolates each source row across once (not once per output row) and
// blends whole rows, in bands on a few threads of its own for a screen-sized result.
// `opaque` is set to whether every pixel of the result is opaque. Null when the sizes do not
// enlarge, the result cannot be allocated or the work was stopped. The result is written over
// `memory` when it has that size and format and is detached.
QImage smoothlyEnlarged(const QImage& source, int width, int height, bool& opaque,
                        const EnlargementOptions& options = {}, QImage memory = QImage());

// Where an enlargement is written: `area`, a part of the `size` enlargement, lands at
// `pixels` (its top-left pixel), rows `bytesPerLine` apart, in the native format.
struct Enlargement {
    QSize size;
    QRect area;
    std::uint8_t* pixels = nullptr;
    std::size_t bytesPerLine = 0;
    EnlargementOptions options;
    // Unset, the enlargement replaces what is there; set (0–255), it is laid over it with
    // that alpha (premultiplied source over).
    std::optional<int> blendAlpha;
};
// The pixels of `area` exactly as in smoothlyEnlarged(source, size), computed for that area
// alone and written in place. False, with the area left unfinished, when the sizes do not
// enlarge, the area is not inside the enlargement or a stop was requested; else `opaque`
// tells whether every pixel of the area enlarged is (before any blending).
bool enlarge(const QImage& source, const Enlargement& into, bool& opaque);

}  // namespace vintrel::graphics::detail
