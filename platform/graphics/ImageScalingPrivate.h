#pragma once
// Backend side of Image::resized: for platform/**/*.cpp only (it brings in Qt).
#include <QImage>

namespace vintrel::graphics::detail {

// `source` (native format) enlarged to `width` × `height`, neither smaller than the source's
// own size, with exactly the pixels of Qt's smooth scaling (`QImage::scaled` with
// `Qt::SmoothTransformation`), which for an enlargement interpolates each pixel from its
// four nearest source pixels. Qt spreads that work over its thread pool and wakes it for
// every image; this stays on the calling thread, interpolates each source row across once
// (not once per output row) and blends whole rows, so it costs less in all than Qt's threads
// do together. `opaque` is set to whether every pixel of the result is opaque. Null when the
// sizes do not enlarge or the result cannot be allocated.
QImage smoothlyEnlarged(const QImage& source, int width, int height, bool& opaque);

}  // namespace vintrel::graphics::detail
