/*
 * Blurs 4-byte pixels in place, as a yardstick for comparing another blur. blurInPlace rejects
 * unusable input, picks the Gaussian or the box route by sigma, and hands each row and then each
 * column to a line function. A line function first copies its pixels into a padded scratch line,
 * so it can overwrite the image while still reading the original values. The scratch vector is
 * shared by all the calls of one blur and refilled by each.
 */
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// The straightforward separable blur the drawing layer's optimised one must match: three box
// passes (or one exact Gaussian below sigma 3) per direction, one column at a time through a
// padded line, a division per channel per pixel. Slow on purpose; for comparisons only.
namespace vintrel::test_support::reference_blur {

// What lies beyond the image: clamp repeats the nearest border pixel, transparent counts as zero
// in all four bytes, so borders fade.
enum class Edges { clamp, transparent };

// Picks three odd box widths whose combined variance approximates sigma squared. For sigma 3,
// ideal is about 6.08, lower becomes 5 and upper 7; m is 1.5, rounded to 2, so the widths 5, 5, 7
// give radii 2, 2, 3.
inline std::array<int, 3> boxRadii(double sigma) {
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    // An even width has no centre pixel and would shift the image.
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
                     (-4.0 * lower - 4);
    const int smaller = int(std::lround(m));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i) radii[i] = ((i < smaller ? lower : upper) - 1) / 2;
    return radii;
}

inline void boxLine(std::uint8_t* first, int count, std::size_t step, int radius, Edges edges, int firstChannel,
                    std::vector<std::uint8_t>& line) {
    if (radius <= 0 || count <= 0) return;
    const int padded = count + 2 * radius;
    line.resize(std::size_t(padded) * 4);
    for (int i = 0; i < padded; ++i) {
        int source = i - radius;
        std::uint8_t* out = &line[std::size_t(i) * 4];
        if (source < 0 || source >= count) {
            if (edges == Edges::transparent) { out[0] = out[1] = out[2] = out[3] = 0; continue; }
            source = std::clamp(source, 0, count - 1);
        }
        const std::uint8_t* in = first + std::size_t(source) * step;
        out[0] = in[0]; out[1] = in[1]; out[2] = in[2]; out[3] = in[3];
    }
    // The window is odd, so adding width / 2 before dividing rounds to the nearest value.
    const std::uint32_t width = 2 * radius + 1;
    std::uint32_t sum[4] = {0, 0, 0, 0};
    for (int i = 0; i < int(width); ++i)
        for (int c = firstChannel; c < 4; ++c) sum[c] += line[std::size_t(i) * 4 + c];
    for (int i = 0; i < count; ++i) {
        std::uint8_t* out = first + std::size_t(i) * step;
        for (int c = firstChannel; c < 4; ++c) out[c] = std::uint8_t((sum[c] + width / 2) / width);
        // After the last pixel the entering index would be count + 2 * radius, one past the padded
        // line.
        if (i + 1 < count)
            for (int c = firstChannel; c < 4; ++c)
                sum[c] += line[std::size_t(i + width) * 4 + c] - std::uint32_t(line[std::size_t(i) * 4 + c]);
    }
}

inline void gaussianLine(std::uint8_t* first, int count, std::size_t step, const std::vector<std::uint32_t>& kernel,
                         Edges edges, int firstChannel, std::vector<std::uint8_t>& line) {
    const int radius = int(kernel.size() / 2);
    const int padded = count + 2 * radius;
    // Clears what the previous line left behind; the transparent case below skips its padding and
    // relies on these zeros.
    line.assign(std::size_t(padded) * 4, 0);
    for (int i = 0; i < padded; ++i) {
        int source = i - radius;
        if (source < 0 || source >= count) {
            if (edges == Edges::transparent) continue;
            source = std::clamp(source, 0, count - 1);
        }
        const std::uint8_t* in = first + std::size_t(source) * step;
        for (int c = firstChannel; c < 4; ++c) line[std::size_t(i) * 4 + c] = in[c];
    }
    for (int c = firstChannel; c < 4; ++c)
        for (int i = 0; i < count; ++i) {
            // Half of 65536, so the shift by 16 rounds to nearest.
            std::uint32_t sum = 1u << 15;
            for (std::size_t k = 0; k < kernel.size(); ++k) sum += kernel[k] * line[(std::size_t(i) + k) * 4 + c];
            first[std::size_t(i) * step + c] = std::uint8_t(std::min<std::uint32_t>(sum >> 16, 255));
        }
}

inline std::vector<std::uint32_t> gaussianKernel(double sigma) {
    const int radius = std::max(1, int(std::ceil(3.5 * sigma)));
    std::vector<double> weights;
    double total = 0;
    for (int i = -radius; i <= radius; ++i) total += weights.emplace_back(std::exp(-i * i / (2 * sigma * sigma)));
    std::vector<std::uint32_t> kernel;
    std::uint32_t sum = 0;
    for (double w : weights) sum += kernel.emplace_back(std::uint32_t(std::lround(w / total * 65536)));
    // Rounding can leave the sum off 65536. The centre weight takes the difference, and unsigned
    // wraparound makes this work for a surplus too, so a flat area keeps its exact value.
    kernel[kernel.size() / 2] += 65536 - sum;
    return kernel;
}

// Blurs 4-byte pixels in place; `lastByteOnly` touches only the fourth byte of each pixel.
inline void blurInPlace(std::uint8_t* bits, int width, int height, std::size_t bytesPerRow, double sigma, Edges edges,
                        bool lastByteOnly = false) {
    const int firstChannel = lastByteOnly ? 3 : 0;
    // Written as !(sigma > 0) so that NaN is refused as well.
    if (bits == nullptr || width <= 0 || height <= 0 || !(sigma > 0) || !std::isfinite(sigma)) return;
    // Bounds the padding by the image size: a 100 x 50 image caps sigma at 404.
    sigma = std::min(sigma, 4.0 * std::max(width, height) + 4);
    std::vector<std::uint8_t> line;
    if (sigma < 3) {
        const auto kernel = gaussianKernel(sigma);
        for (int y = 0; y < height; ++y) gaussianLine(bits + std::size_t(y) * bytesPerRow, width, 4, kernel, edges, firstChannel, line);
        for (int x = 0; x < width; ++x) gaussianLine(bits + std::size_t(x) * 4, height, bytesPerRow, kernel, edges, firstChannel, line);
        return;
    }
    for (int radius : boxRadii(sigma)) {
        for (int y = 0; y < height; ++y) boxLine(bits + std::size_t(y) * bytesPerRow, width, 4, radius, edges, firstChannel, line);
        for (int x = 0; x < width; ++x) boxLine(bits + std::size_t(x) * 4, height, bytesPerRow, radius, edges, firstChannel, line);
    }
}

}  // namespace vintrel::test_support::reference_blur
