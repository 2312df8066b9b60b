/*
 * Scans an image row by row and grows one box around the pixels whose alpha reaches a threshold,
 * looking in each row only as far as its outermost such pixels, from both ends.
 */
#include "platform/graphics/PixelBounds.h"

#include <algorithm>

#include "platform/graphics/ImagePrivate.h"

namespace vintrel::graphics {

// Read in the pixels' own format: asking for bytes() would make and keep a second copy of
// every tile measured.
Rect opaquePixelBounds(const Image& image, std::uint8_t minimumAlpha) {
    if (image.isNull()) return Rect::null();
    const QImage pixels = qImageOf(image);
    const int width = pixels.width(), height = pixels.height();
    const auto counts = [minimumAlpha](std::uint32_t pixel) { return (pixel >> 24) >= minimumAlpha; };
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(y));
        int first = 0;
        while (first < width && !counts(row[first])) ++first;
        if (first == width) continue;
        // Needs no lower bound: the pixel at `first` counts, so the loop stops there at the
        // latest.
        int last = width - 1;
        while (!counts(row[last])) --last;
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = y;
    }
    if (maxX < 0) return Rect::null();
    // Both edges are inclusive, hence the + 1: columns 3 to 5 are 3 wide.
    return {double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1)};
}

}  // namespace vintrel::graphics
