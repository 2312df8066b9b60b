#include "platform/graphics/GaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/graphics/GaussianBlurPrivate.h"
#include "platform/graphics/ImagePrivate.h"

namespace vintrel::graphics {

namespace detail {
namespace {

// A plane of `channels`-byte pixels. Rows are `stride` bytes apart.
struct Plane {
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;

    std::uint8_t* row(int y) const { return bits + std::size_t(y) * stride; }
};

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

// round(sum / width) for every window sum of bytes (sum ≤ 255 × width), as a multiply and a
// shift: a division per channel per pixel is what made blurring slow. Each reciprocal is
// rounded up and wide enough that the quotient is exact for every such sum; the 32-bit one
// (exact up to width 255) lets the compiler do several channels at once.
class NarrowDivision {
public:
    explicit NarrowDivision(std::uint32_t width) : half_(width / 2), reciprocal_((1u << 24) / width + 1) {}
    std::uint8_t operator()(std::uint32_t sum) const { return std::uint8_t(((sum + half_) * reciprocal_) >> 24); }

private:
    std::uint32_t half_, reciprocal_;
};

class WideDivision {
public:
    explicit WideDivision(std::uint32_t width) : half_(width / 2), reciprocal_((std::uint64_t(1) << 40) / width + 1) {}
    std::uint8_t operator()(std::uint32_t sum) const {
        return std::uint8_t((std::uint64_t(sum + half_) * reciprocal_) >> 40);
    }

private:
    std::uint32_t half_;
    std::uint64_t reciprocal_;
};

class PlainDivision {
public:
    explicit PlainDivision(std::uint32_t width) : width_(width) {}
    std::uint8_t operator()(std::uint32_t sum) const { return std::uint8_t((sum + width_ / 2) / width_); }

private:
    std::uint32_t width_;
};

// Calls `pass` with the cheapest exact division by `width`.
template <class Pass>
void withDivision(std::uint32_t width, Pass&& pass) {
    if (width <= 255) pass(NarrowDivision(width));
    else if (width <= 32767) pass(WideDivision(width));
    else pass(PlainDivision(width));
}

// Horizontal box pass from `source` into `target` (same geometry), one row at a time
// through a padded copy of the row, so the window never needs an edge test.
template <int C, class Divide>
void boxRows(const Plane& source, const Plane& target, int radius, BlurEdges edges, Divide divide,
             std::vector<std::uint8_t>& line) {
    const int count = source.width;
    const int padded = count + 2 * radius;
    line.resize(std::size_t(padded) * C);
    const std::uint32_t width = 2 * radius + 1;
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* in = source.row(y);
        std::uint8_t* out = target.row(y);
        std::uint8_t* pad = line.data();
        for (int i = 0; i < radius; ++i)
            for (int c = 0; c < C; ++c) {
                const int before = std::max(0, std::min(count - 1, i - radius));
                const int after = std::min(count - 1, std::max(0, count + i));
                pad[std::size_t(i) * C + c] = edges == BlurEdges::transparent ? 0 : in[std::size_t(before) * C + c];
                pad[std::size_t(radius + count + i) * C + c] =
                    edges == BlurEdges::transparent ? 0 : in[std::size_t(after) * C + c];
            }
        std::copy(in, in + std::size_t(count) * C, pad + std::size_t(radius) * C);
        std::uint32_t sum[C] = {};
        for (std::size_t i = 0; i < width; ++i)
            for (int c = 0; c < C; ++c) sum[c] += pad[i * C + c];
        for (int x = 0; x < count; ++x) {
            for (int c = 0; c < C; ++c) out[std::size_t(x) * C + c] = divide(sum[c]);
            const std::uint8_t* leaving = pad + std::size_t(x) * C;
            const std::uint8_t* entering = leaving + std::size_t(width) * C;
            for (int c = 0; c < C; ++c) sum[c] += std::uint32_t(entering[c]) - leaving[c];
        }
    }
}

// Vertical box pass: one running sum per byte of a row, moved down a row at a time, so every
// access walks memory in order.
template <int C, class Divide>
void boxColumns(const Plane& source, const Plane& target, int radius, BlurEdges edges, Divide divide,
                std::vector<std::uint32_t>& sums) {
    const std::size_t rowBytes = std::size_t(source.width) * C;
    sums.assign(rowBytes, 0);
    const int last = source.height - 1;
    // The source row at y, or nothing where the edge is transparent.
    auto rowAt = [&](int y) -> const std::uint8_t* {
        if (y < 0 || y > last) return edges == BlurEdges::transparent ? nullptr : source.row(std::clamp(y, 0, last));
        return source.row(y);
    };
    std::uint32_t* sum = sums.data();
    for (int y = -radius; y <= radius; ++y)
        if (const std::uint8_t* in = rowAt(y))
            for (std::size_t i = 0; i < rowBytes; ++i) sum[i] += in[i];
    for (int y = 0; y <= last; ++y) {
        std::uint8_t* out = target.row(y);
        for (std::size_t i = 0; i < rowBytes; ++i) out[i] = divide(sum[i]);
        if (y == last) break;
        if (const std::uint8_t* entering = rowAt(y + radius + 1))
            for (std::size_t i = 0; i < rowBytes; ++i) sum[i] += entering[i];
        if (const std::uint8_t* leaving = rowAt(y - radius))
            for (std::size_t i = 0; i < rowBytes; ++i) sum[i] -= leaving[i];
    }
}

// Three boxes each way. Passes alternate between the plane and a scratch copy, six in all,
// so the result ends where it started.
template <int C>
void boxBlur(const Plane& plane, double sigma, BlurEdges edges) {
    std::vector<std::uint8_t> scratchBytes(std::size_t(plane.width) * C * std::size_t(plane.height));
    const Plane scratch{scratchBytes.data(), plane.width, plane.height, std::size_t(plane.width) * C};
    std::vector<std::uint8_t> line;
    std::vector<std::uint32_t> sums;
    for (int radius : boxRadii(sigma)) {
        if (radius <= 0) continue;
        withDivision(2 * radius + 1, [&](auto divide) {
            boxRows<C>(plane, scratch, radius, edges, divide, line);
            boxColumns<C>(scratch, plane, radius, edges, divide, sums);
        });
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

std::uint8_t fixedPointByte(std::uint32_t sum) { return std::uint8_t(std::min<std::uint32_t>(sum >> 16, 255)); }

// One exact Gaussian each way (for small sigmas, where three boxes are too coarse). Weights
// are 16-bit fixed point summing to 65536.
template <int C>
void exactBlur(const Plane& plane, double sigma, BlurEdges edges) {
    const std::vector<std::uint32_t> kernel = gaussianKernel(sigma);
    const int radius = int(kernel.size() / 2);
    const std::size_t taps = kernel.size();
    const std::size_t rowBytes = std::size_t(plane.width) * C;
    std::vector<std::uint8_t> scratchBytes(rowBytes * std::size_t(plane.height));
    const Plane scratch{scratchBytes.data(), plane.width, plane.height, rowBytes};

    std::vector<std::uint8_t> line(std::size_t(plane.width + 2 * radius) * C);
    for (int y = 0; y < plane.height; ++y) {
        const std::uint8_t* in = plane.row(y);
        for (int i = 0; i < plane.width + 2 * radius; ++i) {
            int source = i - radius;
            if (source < 0 || source >= plane.width) {
                if (edges == BlurEdges::transparent) {
                    for (int c = 0; c < C; ++c) line[std::size_t(i) * C + c] = 0;
                    continue;
                }
                source = std::clamp(source, 0, plane.width - 1);
            }
            for (int c = 0; c < C; ++c) line[std::size_t(i) * C + c] = in[std::size_t(source) * C + c];
        }
        std::uint8_t* out = scratch.row(y);
        for (int x = 0; x < plane.width; ++x)
            for (int c = 0; c < C; ++c) {
                std::uint32_t sum = 1u << 15;
                const std::uint8_t* window = line.data() + std::size_t(x) * C + c;
                for (std::size_t k = 0; k < taps; ++k) sum += kernel[k] * window[k * C];
                out[std::size_t(x) * C + c] = fixedPointByte(sum);
            }
    }

    std::vector<std::uint32_t> sums(rowBytes);
    const int last = plane.height - 1;
    for (int y = 0; y <= last; ++y) {
        std::fill(sums.begin(), sums.end(), 1u << 15);
        for (std::size_t k = 0; k < taps; ++k) {
            int source = y + int(k) - radius;
            if (source < 0 || source > last) {
                if (edges == BlurEdges::transparent) continue;
                source = std::clamp(source, 0, last);
            }
            const std::uint8_t* in = scratch.row(source);
            const std::uint32_t weight = kernel[k];
            for (std::size_t i = 0; i < rowBytes; ++i) sums[i] += weight * in[i];
        }
        std::uint8_t* out = plane.row(y);
        for (std::size_t i = 0; i < rowBytes; ++i) out[i] = fixedPointByte(sums[i]);
    }
}

// Below this sigma the exact kernel is both cheap and noticeably more faithful.
constexpr double exactBelowSigma = 3;

template <int C>
void blurPlane(const Plane& plane, double sigma, BlurEdges edges) {
    if (sigma < exactBelowSigma) exactBlur<C>(plane, sigma, edges);
    else boxBlur<C>(plane, sigma, edges);
}

// How far, in pixels, a pixel's value reaches each way through all of blurPlane's passes in
// one direction.
int blurReach(double sigma) {
    if (sigma < exactBelowSigma) return int(gaussianKernel(sigma).size() / 2);
    int reach = 0;
    for (int radius : boxRadii(sigma)) reach += std::max(radius, 0);
    return reach;
}

// The longest run of identical lines among `count`, where `same(i)` tells whether line i
// equals line i − 1: its first line and its length (0 when no two neighbours are equal).
template <class Same>
std::pair<int, int> longestRun(int count, Same same) {
    std::pair<int, int> best{0, 0};
    int start = 0;
    for (int i = 1; i <= count; ++i)
        if (i == count || !same(i)) {
            if (i - start > best.second && i - start > 1) best = {start, i - start};
            start = i;
        }
    return best;
}

// Where each of `count` lines of the full plane finds its value in the collapsed one, when a
// run of `length` lines from `start` keeps only `kept` of them: before the run's middle the
// same line, after it the line as many lines earlier as were dropped, and in between the one
// middle line, whose blurred value every line of the run's middle shares.
std::vector<int> collapsedIndex(int count, int start, int length, int kept, int reach) {
    std::vector<int> index(static_cast<std::size_t>(count));
    const int dropped = length - kept;
    for (int i = 0; i < count; ++i) {
        if (dropped <= 0 || i <= start + reach) index[std::size_t(i)] = i;
        else if (i <= start + reach + dropped) index[std::size_t(i)] = start + reach;
        else index[std::size_t(i)] = i - dropped;
    }
    return index;
}

// The lines of the full plane that make up the collapsed one: all but the dropped middle of
// the run.
std::vector<int> keptLines(int count, int start, int length, int kept) {
    std::vector<int> lines;
    for (int i = 0; i < count; ++i)
        if (i < start + kept || i >= start + length) lines.push_back(i);
    return lines;
}

// Blurs a one-byte plane whose long runs of identical rows and columns (a rounded rectangle's
// straight sides) are first cut down to as many lines as the blur needs to reach a constant
// middle, and widened again afterwards. Exact: each pass of the blur sees, at every pixel it
// keeps, the same neighbourhood as in the full plane, so the bytes are the same.
void blurCollapsingRepeats(const Plane& alpha, double sigma, BlurEdges edges) {
    const int reach = blurReach(sigma);
    const int kept = 2 * reach + 1;
    const int width = alpha.width, height = alpha.height;
    const auto rows = longestRun(height, [&](int y) {
        return std::equal(alpha.row(y), alpha.row(y) + width, alpha.row(y - 1));
    });
    std::vector<std::uint8_t> sameColumn(std::size_t(width), 1);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = alpha.row(y);
        for (int x = 1; x < width; ++x) sameColumn[std::size_t(x)] &= std::uint8_t(line[x] == line[x - 1]);
    }
    const auto columns = longestRun(width, [&](int x) { return sameColumn[std::size_t(x)] != 0; });
    if (rows.second <= kept && columns.second <= kept) {
        blurPlane<1>(alpha, sigma, edges);
        return;
    }
    const std::vector<int> keptRows = keptLines(height, rows.first, rows.second, kept);
    const std::vector<int> keptColumns = keptLines(width, columns.first, columns.second, kept);
    const int smallWidth = int(keptColumns.size()), smallHeight = int(keptRows.size());
    std::vector<std::uint8_t> smallBytes(std::size_t(smallWidth) * std::size_t(smallHeight));
    const Plane small{smallBytes.data(), smallWidth, smallHeight, std::size_t(smallWidth)};
    for (int y = 0; y < smallHeight; ++y) {
        const std::uint8_t* in = alpha.row(keptRows[std::size_t(y)]);
        std::uint8_t* out = small.row(y);
        for (int x = 0; x < smallWidth; ++x) out[x] = in[keptColumns[std::size_t(x)]];
    }
    blurPlane<1>(small, sigma, edges);
    const std::vector<int> rowIndex = collapsedIndex(height, rows.first, rows.second, kept, reach);
    const std::vector<int> columnIndex = collapsedIndex(width, columns.first, columns.second, kept, reach);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = small.row(rowIndex[std::size_t(y)]);
        std::uint8_t* out = alpha.row(y);
        for (int x = 0; x < width; ++x) out[x] = in[columnIndex[std::size_t(x)]];
    }
}

}  // namespace

void blurInPlace(std::uint8_t* bits, int width, int height, std::size_t bytesPerRow, double sigma, BlurEdges edges,
                 bool lastByteOnly, RepeatedLines repeated) {
    if (bits == nullptr || width <= 0 || height <= 0 || !(sigma > 0) || !std::isfinite(sigma)) return;
    // Beyond a few image sizes more blur changes nothing visible; this keeps buffers bounded.
    sigma = std::min(sigma, 4.0 * std::max(width, height) + 4);
    const Plane pixels{bits, width, height, bytesPerRow};
    if (!lastByteOnly) {
        blurPlane<4>(pixels, sigma, edges);
        return;
    }
    // One byte per pixel is a quarter of the work and of the memory traffic.
    std::vector<std::uint8_t> alphaBytes(std::size_t(width) * std::size_t(height));
    const Plane alpha{alphaBytes.data(), width, height, std::size_t(width)};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = pixels.row(y) + 3;
        std::uint8_t* out = alpha.row(y);
        for (int x = 0; x < width; ++x) out[x] = in[std::size_t(x) * 4];
    }
    if (repeated == RepeatedLines::collapse) blurCollapsingRepeats(alpha, sigma, edges);
    else blurPlane<1>(alpha, sigma, edges);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = alpha.row(y);
        std::uint8_t* out = pixels.row(y) + 3;
        for (int x = 0; x < width; ++x) out[std::size_t(x) * 4] = in[x];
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

Image gaussianBlurredAlpha(const Image& image, double sigma) {
    if (image.isNull()) return {};
    const QImage& source = qImageOf(image);
    QImage pixels(source.size(), nativeImageFormat);
    if (pixels.isNull()) return {};
    // Black with the image's coverage: colour is the tint's business, not the blur's.
    const int width = source.width(), height = source.height();
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
        auto* out = reinterpret_cast<std::uint32_t*>(pixels.scanLine(y));
        for (int x = 0; x < width; ++x) out[x] = in[x] & 0xff000000u;
    }
    if (sigma > 0 && std::isfinite(sigma))
        detail::blurInPlace(pixels.bits(), pixels.width(), pixels.height(), std::size_t(pixels.bytesPerLine()), sigma,
                            detail::BlurEdges::transparent, QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    return imageFromQImage(std::move(pixels), image.scale());
}

}  // namespace vintrel::graphics
