#pragma once
#include <cstddef>
#include <cstdint>

namespace vintrel::graphics::detail {

enum class BlurEdges {
    clamp,        // pixels beyond the edge repeat the edge pixel
    transparent,  // pixels beyond the edge are zero
};

// How blurInPlace treats a long run of identical rows (or columns), such as the straight
// sides of a rounded rectangle's shadow.
enum class RepeatedLines {
    // Blurred as a run just long enough to give the blur's own value in its middle, which is
    // then repeated: the same bytes, for a fraction of the work.
    collapse,
    // Every line blurred: the plain way, which the collapsed one must match.
    blurEach,
};

// Blurs 4-byte pixels in place with three successive box blurs, which approximate a Gaussian
// of the given sigma (in pixels) closely. Channels are blurred independently, so pass
// premultiplied pixels. `lastByteOnly` blurs only the fourth byte of each pixel (the alpha of
// ARGB32 on little-endian machines), which is all a shadow needs; `repeated` applies to it.
void blurInPlace(std::uint8_t* bits, int width, int height, std::size_t bytesPerRow, double sigma, BlurEdges edges,
                 bool lastByteOnly = false, RepeatedLines repeated = RepeatedLines::collapse);

}  // namespace vintrel::graphics::detail
