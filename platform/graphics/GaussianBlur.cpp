#include "platform/graphics/GaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/graphics/GaussianBlurPrivate.h"
#include "platform/graphics/ImagePrivate.h"

namespace vintrel::graphics {

namespace detail {
namespace {

// Radii of three boxes whose succession has the variance of a Gaussian of `sigma`.
std::array<int, 3> boxRadii(double sigma) {
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
                     (-4.0 * lower - 4);
    const int smaller = int(std::lround(m));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i) radii[i] = ((i < smaller ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass over `count` pixels spaced `step` bytes apart, through a padded line buffer.
void boxLine(std::uint8_t* first, int count, std::size_t step, int radius, BlurEdges edges, int firstChannel,
             std::vector<std::uint8_t>& line) {
    if (radius <= 0 || count <= 0) return;
    const int padded = count + 2 * radius;
    line.resize(std::size_t(padded) * 4);
    for (int i = 0; i < padded; ++i) {
        int source = i - radius;
        std::uint8_t* out = &line[std::size_t(i) * 4];
        if (source < 0 || source >= count) {
            if (edges == BlurEdges::transparent) { out[0] = out[1] = out[2] = out[3] = 0; continue; }
            source = std::clamp(source, 0, count - 1);
        }
        const std::uint8_t* in = first + std::size_t(source) * step;
        out[0] = in[0]; out[1] = in[1]; out[2] = in[2]; out[3] = in[3];
    }
    const std::uint32_t width = 2 * radius + 1;
    std::uint32_t sum[4] = {0, 0, 0, 0};
    for (int i = 0; i < int(width); ++i)
        for (int c = firstChannel; c < 4; ++c) sum[c] += line[std::size_t(i) * 4 + c];
    for (int i = 0; i < count; ++i) {
        std::uint8_t* out = first + std::size_t(i) * step;
        for (int c = firstChannel; c < 4; ++c) out[c] = std::uint8_t((sum[c] + width / 2) / width);
        if (i + 1 < count)
            for (int c = firstChannel; c < 4; ++c)
                sum[c] += line[std::size_t(i + width) * 4 + c] - std::uint32_t(line[std::size_t(i) * 4 + c]);
    }
}
// One exact Gaussian pass (for small sigmas, where three boxes are too coarse). Weights are
// 16-bit fixed point summing to 65536.
void gaussianLine(std::uint8_t* first, int count, std::size_t step, const std::vector<std::uint32_t>& kernel,
                  BlurEdges edges, int firstChannel, std::vector<std::uint8_t>& line) {
    const int radius = int(kernel.size() / 2);
    const int padded = count + 2 * radius;
    line.assign(std::size_t(padded) * 4, 0);
    for (int i = 0; i < padded; ++i) {
        int source = i - radius;
        if (source < 0 || source >= count) {
            if (edges == BlurEdges::transparent) continue;
            source = std::clamp(source, 0, count - 1);
        }
        const std::uint8_t* in = first + std::size_t(source) * step;
        for (int c = firstChannel; c < 4; ++c) line[std::size_t(i) * 4 + c] = in[c];
    }
    const std::size_t taps = kernel.size();
    for (int c = firstChannel; c < 4; ++c) {
        const std::uint8_t* src = line.data() + c;
        for (int i = 0; i < count; ++i) {
            std::uint32_t sum = 1u << 15;
            const std::uint8_t* window = src + std::size_t(i) * 4;
            for (std::size_t k = 0; k < taps; ++k) sum += kernel[k] * window[k * 4];
            first[std::size_t(i) * step + c] = std::uint8_t(std::min<std::uint32_t>(sum >> 16, 255));
        }
    }
}

std::vector<std::uint32_t> gaussianKernel(double sigma) {
    const int radius = std::max(1, int(std::ceil(3.5 * sigma)));
    std::vector<double> weights;
    double total = 0;
    for (int i = -radius; i <= radius; ++i) total += weights.emplace_back(std::exp(-i * i / (2 * sigma * sigma)));
    std::vector<std::uint32_t> kernel;
    std::uint32_t sum = 0;
    for (double w : weights) sum += kernel.emplace_back(std::uint32_t(std::lround(w / total * 65536)));
    kernel[kernel.size() / 2] += 65536 - sum;  // rounding remainder to the centre, so flat stays flat
    return kernel;
}

// Below this sigma the exact kernel is both cheap and noticeably more faithful.
constexpr double exactBelowSigma = 3;
}  // namespace

void blurInPlace(std::uint8_t* bits, int width, int height, std::size_t bytesPerRow, double sigma, BlurEdges edges,
                 bool lastByteOnly) {
    const int firstChannel = lastByteOnly ? 3 : 0;
    if (bits == nullptr || width <= 0 || height <= 0 || !(sigma > 0) || !std::isfinite(sigma)) return;
    // Beyond a few image sizes more blur changes nothing visible; this keeps buffers bounded.
    sigma = std::min(sigma, 4.0 * std::max(width, height) + 4);
    if (sigma < exactBelowSigma) {
        const std::vector<std::uint32_t> kernel = gaussianKernel(sigma);
        std::vector<std::uint8_t> line;
        for (int y = 0; y < height; ++y) gaussianLine(bits + std::size_t(y) * bytesPerRow, width, 4, kernel, edges, firstChannel, line);
        for (int x = 0; x < width; ++x) gaussianLine(bits + std::size_t(x) * 4, height, bytesPerRow, kernel, edges, firstChannel, line);
        return;
    }
    std::vector<std::uint8_t> line;
    for (int radius : boxRadii(sigma)) {
        for (int y = 0; y < height; ++y) boxLine(bits + std::size_t(y) * bytesPerRow, width, 4, radius, edges, firstChannel, line);
        for (int x = 0; x < width; ++x) boxLine(bits + std::size_t(x) * 4, height, bytesPerRow, radius, edges, firstChannel, line);
    }
}

}  // namespace detail

Image gaussianBlur(const Image& image, double sigma) {
    if (image.isNull() || !(sigma > 0) || !std::isfinite(sigma)) return image;
    QImage pixels = qImageOf(image).copy();
    if (pixels.isNull()) return {};
    detail::blurInPlace(pixels.bits(), pixels.width(), pixels.height(), std::size_t(pixels.bytesPerLine()), sigma,
                        detail::BlurEdges::clamp);
    return imageFromQImage(std::move(pixels), image.scale());
}

}  // namespace vintrel::graphics
