#pragma once
#include <cstdint>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace vintrel::graphics {

// The smallest pixel rectangle (top-down pixel coordinates) holding every pixel whose alpha
// is at least `minimumAlpha`; null when no pixel is, or the image is null.
Rect opaquePixelBounds(const Image& image, std::uint8_t minimumAlpha);

}  // namespace vintrel::graphics
