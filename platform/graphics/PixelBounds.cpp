#include "platform/graphics/PixelBounds.h"

#include <algorithm>

namespace vintrel::graphics {

Rect opaquePixelBounds(const Image& image, std::uint8_t minimumAlpha) {
    const std::uint8_t* bytes = image.bytes();
    if (bytes == nullptr) return Rect::null();
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    const std::size_t stride = image.bytesPerRow();
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bytes + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            if (row[std::size_t(x) * 4 + 3] < minimumAlpha) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return Rect::null();
    return {double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1)};
}

}  // namespace vintrel::graphics
