#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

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

// A blurred plane of one byte a pixel, its repeated lines perhaps kept once: row y of the
// whole plane is row rowOf[y] of `bytes`, and its pixel x that row's byte columnOf[x].
struct BlurredPlane {
    std::vector<std::uint8_t> bytes;
    int width = 0, height = 0;  // of `bytes`
    std::size_t stride = 0;
    std::vector<int> rowOf, columnOf;

    // Row y of the whole plane, read through columnOf.
    const std::uint8_t* row(int y) const { return bytes.data() + std::size_t(rowOf[std::size_t(y)]) * stride; }
};

// Blurs the alpha of a plane, as blurInPlace blurs the fourth byte: the fourth byte of each
// pixel for `bytesPerPixel` 4, every byte for 1 (rows `bytesPerRow` apart; the plane is only
// read). Long runs of identical rows and columns are blurred and kept once (unless `repeated`
// says otherwise), so that a caller widens them again as it reads the result.
BlurredPlane blurredAlpha(const std::uint8_t* bits, int width, int height, std::size_t bytesPerRow, int bytesPerPixel,
                          double sigma, BlurEdges edges, RepeatedLines repeated = RepeatedLines::collapse);

}  // namespace vintrel::graphics::detail
