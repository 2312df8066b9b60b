#pragma once
#include <cstddef>
#include <cstdint>

namespace vintrel::graphics::detail {

enum class BlurEdges {
    clamp,        // pixels beyond the edge repeat the edge pixel
    transparent,  // pixels beyond the edge are zero
};

// Blurs 4-byte pixels in place with three successive box blurs, which approximate a Gaussian
// of the given sigma (in pixels) closely. Channels are blurred independently, so pass
// premultiplied pixels. `lastByteOnly` blurs only the fourth byte of each pixel (the alpha of
// ARGB32 on little-endian machines), which is all a shadow needs.
void blurInPlace(std::uint8_t* bits, int width, int height, std::size_t bytesPerRow, double sigma, BlurEdges edges,
                 bool lastByteOnly = false);

}  // namespace vintrel::graphics::detail
