#include "platform/graphics/GaussianBlur.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/GaussianBlurPrivate.h"
#include "platform/graphics/ImagePrivate.h"
#include "platform/graphics/PixelMemoryPrivate.h"

namespace vintrel::graphics {

namespace detail {
namespace {

// A plane of pixels of one or four bytes. Rows are `stride` bytes apart.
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
            if (x + 1 == count) break;  // no window after the last: its entering pixel lies past the line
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
    const ScratchBytes scratchBytes(std::size_t(plane.width) * C * std::size_t(plane.height));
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

// round(sum / width) in 16-bit lanes, for box widths up to 127, whose window sums (at most
// 255 × width, plus half the width) fit in 16 bits: the high half of a 16-bit product, shifted.
// With 2^(16 + shift) ≥ 256 × width² and the multiplier rounded up, the error of the product
// stays below what could move any such sum across a multiple of the width, so the quotient
// is exact.
struct HalfWordDivision {
    static constexpr int widest = 127;
    std::uint16_t half, multiplier;
    int shift = 0;

    explicit HalfWordDivision(std::uint32_t width) : half(std::uint16_t(width / 2)) {
        int bits = 16;
        while ((std::uint64_t(1) << bits) < std::uint64_t(256) * width * width) ++bits;
        multiplier = std::uint16_t(((std::uint64_t(1) << bits) + width - 1) / width);
        shift = bits - 16;
    }
    std::uint8_t operator()(std::uint16_t sum) const {
        return std::uint8_t(((std::uint32_t(std::uint16_t(sum + half)) * multiplier) >> 16) >> shift);
    }
};

// The pixel (of `P` bytes) at (x, y) of a block of up to 16 rows goes to (y, x) of `target`:
// `rows` rows of `width` pixels, `stride` bytes apart, written into columns `firstColumn`… of
// `target`'s first `width` rows.
template <int P>
void transposeBlock(const std::uint8_t* block, std::size_t stride, int rows, int width, const Plane& target,
                    int firstColumn) {
    static_assert(P == 1 || P == 4);
    // Held in locals: every byte stored could otherwise alias the plane's fields, and they
    // would be read from memory again after each store.
    std::uint8_t* const targetBits = target.bits + std::size_t(firstColumn) * P;
    const std::size_t targetStride = target.stride;
    auto into = [=](int x, int y) { return targetBits + std::size_t(x) * targetStride + std::size_t(y) * P; };
    auto from = [=](int x, int y) { return block + std::size_t(y) * stride + std::size_t(x) * P; };
    int x = 0;
#if defined(__SSE2__)
    if constexpr (P == 1) {
        if (rows == 16)
            for (; x + 16 <= width; x += 16) {
                // Sixteen rows of sixteen bytes turned in four rounds of interleaving: bytes of
                // row pairs, then pairs of pairs, and so on, until each register holds one column.
                __m128i r[16], t[16], u[16];
                for (int i = 0; i < 16; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from(x, i)));
                for (int k = 0; k < 8; ++k) {
                    t[k] = _mm_unpacklo_epi8(r[2 * k], r[2 * k + 1]);      // rows 2k, 2k+1; columns 0–7
                    t[k + 8] = _mm_unpackhi_epi8(r[2 * k], r[2 * k + 1]);  // columns 8–15
                }
                for (int h = 0; h < 2; ++h)
                    for (int k = 0; k < 4; ++k) {
                        // rows 4k…4k+3 of columns 8h…8h+3, and of 8h+4…8h+7
                        u[h * 8 + k] = _mm_unpacklo_epi16(t[h * 8 + 2 * k], t[h * 8 + 2 * k + 1]);
                        u[h * 8 + 4 + k] = _mm_unpackhi_epi16(t[h * 8 + 2 * k], t[h * 8 + 2 * k + 1]);
                    }
                for (int q = 0; q < 4; ++q) {
                    const __m128i* g = u + q * 4;  // rows 4k…4k+3 (k = 0…3) of columns 4q…4q+3
                    const __m128i upperNear = _mm_unpacklo_epi32(g[0], g[1]), upperFar = _mm_unpackhi_epi32(g[0], g[1]);
                    const __m128i lowerNear = _mm_unpacklo_epi32(g[2], g[3]), lowerFar = _mm_unpackhi_epi32(g[2], g[3]);
                    auto out = [&](int column) { return reinterpret_cast<__m128i*>(into(x + column, 0)); };
                    _mm_storeu_si128(out(4 * q), _mm_unpacklo_epi64(upperNear, lowerNear));
                    _mm_storeu_si128(out(4 * q + 1), _mm_unpackhi_epi64(upperNear, lowerNear));
                    _mm_storeu_si128(out(4 * q + 2), _mm_unpacklo_epi64(upperFar, lowerFar));
                    _mm_storeu_si128(out(4 * q + 3), _mm_unpackhi_epi64(upperFar, lowerFar));
                }
            }
    } else {
        // Four rows of four pixels at a time, turned in two rounds: pixels of row pairs
        // interleaved, then halves of those, until each register holds one column's four.
        const int fullRows = rows - rows % 4;
        for (; x + 4 <= width; x += 4) {
            for (int y = 0; y < fullRows; y += 4) {
                __m128i r[4];
                for (int i = 0; i < 4; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from(x, y + i)));
                const __m128i upperNear = _mm_unpacklo_epi32(r[0], r[1]), upperFar = _mm_unpackhi_epi32(r[0], r[1]);
                const __m128i lowerNear = _mm_unpacklo_epi32(r[2], r[3]), lowerFar = _mm_unpackhi_epi32(r[2], r[3]);
                auto out = [&](int column) { return reinterpret_cast<__m128i*>(into(x + column, y)); };
                _mm_storeu_si128(out(0), _mm_unpacklo_epi64(upperNear, lowerNear));
                _mm_storeu_si128(out(1), _mm_unpackhi_epi64(upperNear, lowerNear));
                _mm_storeu_si128(out(2), _mm_unpacklo_epi64(upperFar, lowerFar));
                _mm_storeu_si128(out(3), _mm_unpackhi_epi64(upperFar, lowerFar));
            }
            for (int column = x; column < x + 4; ++column)
                for (int y = fullRows; y < rows; ++y) std::memcpy(into(column, y), from(column, y), P);
        }
    }
#endif
    for (; x < width; ++x)
        for (int y = 0; y < rows; ++y) std::memcpy(into(x, y), from(x, y), P);
}

// `source` turned on its diagonal into `target` (target.width == source.height).
template <int P>
void transpose(const Plane& source, const Plane& target) {
    for (int y = 0; y < source.height; y += 16)
        transposeBlock<P>(source.row(y), source.stride, std::min(16, source.height - y), source.width, target, y);
}

// One row of a pass down, as many bytes at a time as the processor takes: each sum's quotient
// into `out`, then each sum moved a row on (`entering` added, `leaving` taken away). Returns
// how many of the `bytes` it did; the caller does the rest one by one.
#if defined(__SSE2__)
std::size_t downRowSSE2(const HalfWordDivision& divide, std::uint16_t* sums, std::uint8_t* out,
                        const std::uint8_t* entering, const std::uint8_t* leaving, std::size_t bytes) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(short(divide.half));
    const __m128i multiplier = _mm_set1_epi16(short(divide.multiplier)), shift = _mm_cvtsi32_si128(divide.shift);
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 8));
        const __m128i lowQuotient = _mm_srl_epi16(_mm_mulhi_epu16(_mm_add_epi16(low, half), multiplier), shift);
        const __m128i highQuotient = _mm_srl_epi16(_mm_mulhi_epu16(_mm_add_epi16(high, half), multiplier), shift);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lowQuotient, highQuotient));
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + i));
        const __m128i away = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + i));
        low = _mm_add_epi16(low, _mm_sub_epi16(_mm_unpacklo_epi8(in, zero), _mm_unpacklo_epi8(away, zero)));
        high = _mm_add_epi16(high, _mm_sub_epi16(_mm_unpackhi_epi8(in, zero), _mm_unpackhi_epi8(away, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i + 8), high);
    }
    return i;
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// The same, thirty-two bytes at a time, on processors that have the wider registers.
__attribute__((target("avx2"))) std::size_t downRowAVX2(const HalfWordDivision& divide, std::uint16_t* sums,
                                                        std::uint8_t* out, const std::uint8_t* entering,
                                                        const std::uint8_t* leaving, std::size_t bytes) {
    const __m256i half = _mm256_set1_epi16(short(divide.half)), multiplier = _mm256_set1_epi16(short(divide.multiplier));
    const __m128i shift = _mm_cvtsi32_si128(divide.shift);
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
        __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i + 16));
        const __m256i lowQuotient = _mm256_srl_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(low, half), multiplier), shift);
        const __m256i highQuotient = _mm256_srl_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(high, half), multiplier), shift);
        // Packing works within each half of the register: put the quarters back in order.
        const __m256i quotients = _mm256_permute4x64_epi64(_mm256_packus_epi16(lowQuotient, highQuotient), 0xd8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), quotients);
        const __m128i inLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + i));
        const __m128i inHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + i + 16));
        const __m128i awayLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + i));
        const __m128i awayHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + i + 16));
        low = _mm256_add_epi16(low, _mm256_sub_epi16(_mm256_cvtepu8_epi16(inLow), _mm256_cvtepu8_epi16(awayLow)));
        high = _mm256_add_epi16(high, _mm256_sub_epi16(_mm256_cvtepu8_epi16(inHigh), _mm256_cvtepu8_epi16(awayHigh)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i + 16), high);
    }
    return i + downRowSSE2(divide, sums + i, out + i, entering + i, leaving + i, bytes - i);
}
#endif

std::size_t wideDownRow(const HalfWordDivision& divide, std::uint16_t* sums, std::uint8_t* out,
                        const std::uint8_t* entering, const std::uint8_t* leaving, std::size_t bytes) {
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    if (avx2) return downRowAVX2(divide, sums, out, entering, leaving, bytes);
#endif
#if defined(__SSE2__)
    return downRowSSE2(divide, sums, out, entering, leaving, bytes);
#else
    return 0;
#endif
}

// Buffers for boxDownTransposed over rows up to `bytes` long, made once per blur.
struct DownScratch {
    explicit DownScratch(std::size_t bytes) : sums(bytes), zeros(bytes), block(bytes * 16) {}
    std::vector<std::uint16_t> sums;
    std::vector<std::uint8_t> zeros, block;
};

// A box pass down the columns of a plane of `P`-byte pixels, a whole row of 16-bit sums at a
// time (one per byte: each byte column is one channel of one pixel column), written transposed
// into `target` (target.width == source.height): a horizontal pass over the transposed plane,
// which is how the horizontal passes are made too, since a pass along a row cannot work on
// many pixels at once.
template <int P>
void boxDownTransposed(const Plane& source, const Plane& target, int radius, BlurEdges edges, DownScratch& scratch) {
    const int last = source.height - 1;
    const std::size_t bytes = std::size_t(source.width) * P;
    std::fill_n(scratch.sums.begin(), bytes, 0);
    auto rowAt = [&](int y) -> const std::uint8_t* {
        if (y >= 0 && y <= last) return source.row(y);
        return edges == BlurEdges::transparent ? scratch.zeros.data() : source.row(std::clamp(y, 0, last));
    };
    std::uint16_t* sums = scratch.sums.data();
    for (int y = -radius; y <= radius; ++y) {
        const std::uint8_t* in = rowAt(y);
        for (std::size_t i = 0; i < bytes; ++i) sums[i] = std::uint16_t(sums[i] + in[i]);
    }
    const HalfWordDivision divide(std::uint32_t(2 * radius + 1));
    // Rows gathered before they are turned: sixteen one-byte rows make whole 16 × 16 turns;
    // four-byte rows are four times as long, and eight of them stay in the nearest cache.
    constexpr int blockRows = P == 1 ? 16 : 8;
    for (int y = 0; y <= last; ++y) {
        std::uint8_t* out = scratch.block.data() + std::size_t(y % blockRows) * bytes;
        const std::uint8_t *entering = rowAt(y + radius + 1), *leaving = rowAt(y - radius);
        std::size_t i = wideDownRow(divide, sums, out, entering, leaving, bytes);
        for (; i < bytes; ++i) {
            out[i] = divide(sums[i]);
            sums[i] = std::uint16_t(sums[i] + entering[i] - leaving[i]);
        }
        if (y % blockRows == blockRows - 1 || y == last)
            transposeBlock<P>(scratch.block.data(), bytes, y % blockRows + 1, source.width, target, y - y % blockRows);
    }
}

// Three boxes each way over pixels of `P` bytes, every pass a pass down (see
// boxDownTransposed), the plane turned once before and once after. The same sums and the same
// rounding as boxBlur, so the same bytes. Only for radii whose boxes fit HalfWordDivision. All
// on the calling thread: passes this fast cost less than starting threads for them (a shadow
// of a million pixels took twice as long with its passes in bands on four threads).
template <int P>
void boxBlurDownward(const Plane& plane, double sigma, BlurEdges edges) {
    const std::size_t turnedStride = std::size_t(plane.height) * P;
    const ScratchBytes turnedBytes(turnedStride * std::size_t(plane.width));
    const Plane turned{turnedBytes.data(), plane.height, plane.width, turnedStride};
    DownScratch scratch(std::size_t(std::max(plane.width, plane.height)) * P);
    transpose<P>(plane, turned);
    for (int radius : boxRadii(sigma)) {
        if (radius <= 0) continue;
        boxDownTransposed<P>(turned, plane, radius, edges, scratch);  // along the rows
        boxDownTransposed<P>(plane, turned, radius, edges, scratch);  // down the columns
    }
    transpose<P>(turned, plane);
}

bool boxesFitHalfWords(double sigma) {
    for (int radius : boxRadii(sigma))
        if (2 * radius + 1 > HalfWordDivision::widest) return false;
    return true;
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
    const ScratchBytes scratchBytes(rowBytes * std::size_t(plane.height));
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
    else if (boxesFitHalfWords(sigma)) boxBlurDownward<C>(plane, sigma, edges);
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

std::vector<int> everyLine(int count) {
    std::vector<int> lines(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) lines[std::size_t(i)] = i;
    return lines;
}

// One byte of every `Step` along a plane's rows: the fourth byte of four-byte pixels (their
// alpha), or every byte of a one-byte plane.
template <int Step>
struct ByteView {
    const std::uint8_t* bits = nullptr;
    int width = 0, height = 0;
    std::size_t stride = 0;

    const std::uint8_t* row(int y) const { return bits + std::size_t(y) * stride; }
    // The pixel with everything but that byte masked off: compared a whole word at a time,
    // which the compiler does several pixels at once.
    static std::uint32_t masked(const std::uint8_t* row, int x) {
        if constexpr (Step == 1) {
            return row[x];
        } else {
            std::uint32_t word;
            std::memcpy(&word, row + std::size_t(x) * 4, 4);
            return word & (std::endian::native == std::endian::little ? 0xff000000u : 0x000000ffu);
        }
    }
    // Whether two rows hold the same bytes where it matters. Rows identical in every byte
    // (a shadow's shape is black) are told by the library's comparison, many times faster.
    bool sameRows(const std::uint8_t* a, const std::uint8_t* b) const {
        if (std::memcmp(a, b, std::size_t(width) * Step) == 0) return true;
        if constexpr (Step == 1) return false;
        for (int start = 0; start < width; start += 64) {
            std::uint32_t differ = 0;
            for (int x = start, end = std::min(width, start + 64); x < end; ++x) differ |= masked(a, x) ^ masked(b, x);
            if (differ != 0) return false;
        }
        return true;
    }
    // `count` of the bytes, from pixel `first` of a row, into `out`.
    static void copy(const std::uint8_t* row, int first, int count, std::uint8_t* out) {
        const std::uint8_t* in = row + std::size_t(first) * Step;
        if constexpr (Step == 1) {
            std::memcpy(out, in, std::size_t(count));
        } else {
            int x = 0;
#if defined(__SSE2__)
            // Sixteen pixels at a time: each alpha shifted to the bottom of its word, the words
            // packed to bytes (x86 is little-endian: the fourth byte is the word's top).
            for (; x + 16 <= count; x += 16) {
                __m128i words[4];
                for (int i = 0; i < 4; ++i)
                    words[i] = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + std::size_t(x + 4 * i) * 4)), 24);
                const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words[0], words[1]), _mm_packs_epi32(words[2], words[3]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), bytes);
            }
#endif
            for (; x < count; ++x) out[x] = in[std::size_t(x) * 4 + 3];
        }
    }
};

// The runs of consecutive numbers in an ascending list, as (first, count).
std::vector<std::pair<int, int>> runsOf(const std::vector<int>& lines) {
    std::vector<std::pair<int, int>> runs;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (i > 0 && lines[i] == lines[i - 1] + 1) ++runs.back().second;
        else runs.emplace_back(lines[i], 1);
    return runs;
}

// A plane's longest runs of identical rows and columns (a rounded rectangle's straight
// sides) cut down to as many lines as the blur needs to reach a constant middle: the lines
// kept, and for every line of the full plane the kept line that holds its blurred value.
// Exact: each pass of the blur sees, at every pixel it keeps, the same neighbourhood as in
// the full plane, so the bytes are the same.
struct Collapse {
    std::vector<int> keptRows, keptColumns, rowOf, columnOf;
};

Collapse noCollapse(int width, int height) {
    return {everyLine(height), everyLine(width), everyLine(height), everyLine(width)};
}

template <int Step>
Collapse repeatsToCollapse(const ByteView<Step>& plane, double sigma) {
    const int reach = blurReach(sigma);
    const int kept = 2 * reach + 1;
    const int width = plane.width, height = plane.height;
    // One walk down the plane: a row is compared with the one above, and only a row unlike it
    // is compared along itself, since a repeated row repeats its neighbours' comparisons.
    // Columns stop being compared once no run of them long enough to keep once is left.
    std::vector<std::uint8_t> sameAsAbove(std::size_t(height), 0), sameColumn(std::size_t(width), 1);
    const auto columnRun = [&] { return longestRun(width, [&](int x) { return sameColumn[std::size_t(x)] != 0; }); };
    bool columnsMayRepeat = true;
    for (int y = 0, compared = 0; y < height; ++y) {
        const std::uint8_t* line = plane.row(y);
        if (y > 0 && plane.sameRows(line, plane.row(y - 1))) {
            sameAsAbove[std::size_t(y)] = 1;
            continue;
        }
        if (!columnsMayRepeat) continue;
        for (int x = 1; x < width; ++x)
            sameColumn[std::size_t(x)] &= std::uint8_t(plane.masked(line, x) == plane.masked(line, x - 1));
        if (++compared % 16 == 0 && columnRun().second <= kept) columnsMayRepeat = false;
    }
    const auto rows = longestRun(height, [&](int y) { return sameAsAbove[std::size_t(y)] != 0; });
    const auto columns = columnsMayRepeat ? columnRun() : std::pair<int, int>{0, 0};
    if (rows.second <= kept && columns.second <= kept) return noCollapse(width, height);
    return Collapse{keptLines(height, rows.first, rows.second, kept), keptLines(width, columns.first, columns.second, kept),
                    collapsedIndex(height, rows.first, rows.second, kept, reach),
                    collapsedIndex(width, columns.first, columns.second, kept, reach)};
}

template <int Step>
BlurredPlane blurredBytes(const ByteView<Step>& source, double sigma, BlurEdges edges, RepeatedLines repeated) {
    const bool blurring = sigma > 0 && std::isfinite(sigma);
    // Beyond a few image sizes more blur changes nothing visible; this keeps buffers bounded.
    if (blurring) sigma = std::min(sigma, 4.0 * std::max(source.width, source.height) + 4);
    Collapse collapse = blurring && repeated == RepeatedLines::collapse ? repeatsToCollapse(source, sigma)
                                                                       : noCollapse(source.width, source.height);
    // The kept lines, copied into a plane of their own: the blur's working copy.
    const int width = int(collapse.keptColumns.size()), height = int(collapse.keptRows.size());
    BlurredPlane result{std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height)), width, height,
                        std::size_t(width), std::move(collapse.rowOf), std::move(collapse.columnOf)};
    const Plane plane{result.bytes.data(), width, height, std::size_t(width)};
    const auto columnRuns = runsOf(collapse.keptColumns);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = source.row(collapse.keptRows[std::size_t(y)]);
        std::uint8_t* out = plane.row(y);
        for (const auto& [first, count] : columnRuns) {
            source.copy(in, first, count, out);
            out += count;
        }
    }
    if (blurring) blurPlane<1>(plane, sigma, edges);
    return result;
}

}  // namespace

BlurredPlane blurredAlpha(const std::uint8_t* bits, int width, int height, std::size_t bytesPerRow, int bytesPerPixel,
                          double sigma, BlurEdges edges, RepeatedLines repeated) {
    if (bits == nullptr || width <= 0 || height <= 0) return {};
    if (bytesPerPixel == 4) return blurredBytes(ByteView<4>{bits, width, height, bytesPerRow}, sigma, edges, repeated);
    return blurredBytes(ByteView<1>{bits, width, height, bytesPerRow}, sigma, edges, repeated);
}

void blurInPlace(std::uint8_t* bits, int width, int height, std::size_t bytesPerRow, double sigma, BlurEdges edges,
                 bool lastByteOnly, RepeatedLines repeated) {
    if (bits == nullptr || width <= 0 || height <= 0 || !(sigma > 0) || !std::isfinite(sigma)) return;
    if (!lastByteOnly) {
        // Beyond a few image sizes more blur changes nothing visible; this keeps buffers bounded.
        sigma = std::min(sigma, 4.0 * std::max(width, height) + 4);
        blurPlane<4>(Plane{bits, width, height, bytesPerRow}, sigma, edges);
        return;
    }
    // One byte per pixel is a quarter of the work and of the memory traffic.
    const BlurredPlane blurred = blurredAlpha(bits, width, height, bytesPerRow, 4, sigma, edges, repeated);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = blurred.row(y);
        std::uint8_t* out = bits + std::size_t(y) * bytesPerRow + 3;
        for (int x = 0; x < width; ++x) out[std::size_t(x) * 4] = in[blurred.columnOf[std::size_t(x)]];
    }
}

}  // namespace detail

Image gaussianBlur(const Image& image, double sigma) {
    if (image.isNull() || !(sigma > 0) || !std::isfinite(sigma)) return image;
    const QImage source = qImageOf(image);
    QImage pixels = detail::newImage(source.width(), source.height(), detail::NewPixels::unwritten);
    if (pixels.isNull()) return {};
    const std::size_t rowBytes = std::size_t(source.width()) * 4;
    for (int y = 0; y < source.height(); ++y) std::memcpy(pixels.scanLine(y), source.constScanLine(y), rowBytes);
    detail::blurInPlace(pixels.bits(), pixels.width(), pixels.height(), std::size_t(pixels.bytesPerLine()), sigma,
                        detail::BlurEdges::clamp);
    return imageFromQImage(std::move(pixels), image.scale());
}

Image laidWithTint(const Image& image, const Color& tint, double alpha) {
    if (image.isNull()) return {};
    const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    const double a = std::isfinite(alpha) ? unit(alpha) : 1.0;
    const double tintAlpha = unit(tint.alpha);
    // Premultiplied, every channel alike: out = in · a(1 − a·tintAlpha) + a · tint, in 16.16.
    const auto fixed = [](double v) { return std::uint32_t(std::lround(v * 65536)); };
    const std::uint32_t keep = fixed(a * (1 - a * tintAlpha));
    const auto added = [&](double component) { return fixed(a * unit(component) * tintAlpha * 255) + 32768; };
    // Native byte order: blue, green, red, alpha. No channel passes 255: keep + a·tintAlpha ≤ 1.
    const std::uint32_t blue = added(tint.blue), green = added(tint.green), red = added(tint.red);
    const std::uint32_t opacity = fixed(a * tintAlpha * 255) + 32768;
    const QImage source = qImageOf(image);
    QImage pixels = detail::newImage(source.width(), source.height(), detail::NewPixels::unwritten);
    if (pixels.isNull()) return {};
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* in = source.constScanLine(y);
        std::uint8_t* out = pixels.scanLine(y);
        for (int x = 0; x < width * 4; x += 4) {
            out[x] = std::uint8_t((in[x] * keep + blue) >> 16);
            out[x + 1] = std::uint8_t((in[x + 1] * keep + green) >> 16);
            out[x + 2] = std::uint8_t((in[x + 2] * keep + red) >> 16);
            out[x + 3] = std::uint8_t((in[x + 3] * keep + opacity) >> 16);
        }
    }
    return imageFromQImage(std::move(pixels), image.scale());
}

Image gaussianBlurredAlpha(const Image& image, double sigma) {
    // Black with the image's coverage: colour is the tint's business, not the blur's.
    return blurredCoverage(image, sigma).tinted(Color::black());
}

struct BlurredCoverage::Storage {
    detail::BlurredPlane plane;
    double scale = 1;
};

int BlurredCoverage::pixelWidth() const { return storage_ ? int(storage_->plane.columnOf.size()) : 0; }
int BlurredCoverage::pixelHeight() const { return storage_ ? int(storage_->plane.rowOf.size()) : 0; }
double BlurredCoverage::scale() const { return storage_ ? storage_->scale : 1; }

std::uint8_t BlurredCoverage::alpha(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return 0;
    return storage_->plane.row(y)[storage_->plane.columnOf[std::size_t(x)]];
}

namespace {
// Writes `tint` times the coverage into `target` (native format, the coverage's size).
void tintInto(const detail::BlurredPlane& plane, const Color& tint, QImage& target) {
    const TintTable byAlpha = tintTable(tint);
    const int width = target.width(), height = target.height();
    const std::size_t stride = std::size_t(target.bytesPerLine());
    std::uint8_t* bits = target.bits();  // asked once: each call into QImage checks for sharing
    // The columns in runs that read the plane's columns one after another, and runs (a
    // straight side) that repeat one column, which is then one value filled across.
    struct Run {
        int first, count, column;
        bool repeats;
    };
    std::vector<Run> runs;
    const std::vector<int>& columnOf = plane.columnOf;
    for (int x = 0; x < width; ++x) {
        const int column = columnOf[std::size_t(x)];
        if (!runs.empty()) {
            Run& run = runs.back();
            const int previous = columnOf[std::size_t(x - 1)];
            if ((run.count == 1 || !run.repeats) && column == previous + 1) {
                run.repeats = false;
                ++run.count;
                continue;
            }
            if ((run.count == 1 || run.repeats) && column == previous) {
                run.repeats = true;
                ++run.count;
                continue;
            }
        }
        runs.push_back({x, 1, column, false});
    }
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(bits + std::size_t(y) * stride);
        // The rows of a straight side are one row: tinted once, then copied.
        if (y > 0 && plane.rowOf[std::size_t(y)] == plane.rowOf[std::size_t(y) - 1]) {
            std::memcpy(out, bits + std::size_t(y - 1) * stride, std::size_t(width) * 4);
            continue;
        }
        const std::uint8_t* in = plane.row(y);
        for (const Run& run : runs) {
            std::uint32_t* into = out + run.first;
            const std::uint8_t* from = in + run.column;
            if (run.repeats) std::fill_n(into, run.count, byAlpha[*from]);
            else
                for (int i = 0; i < run.count; ++i) into[i] = byAlpha[from[i]];
        }
    }
}

BlurredCoverage coverageOf(detail::BlurredPlane plane, double scale) {
    if (plane.rowOf.empty()) return {};
    auto storage = std::make_shared<BlurredCoverage::Storage>();
    storage->plane = std::move(plane);
    storage->scale = scale;
    return BlurredCoverage(std::move(storage));
}

// The alpha of native pixels, blurred.
detail::BlurredPlane blurredAlphaOf(const QImage& pixels, double sigma) {
    if constexpr (std::endian::native == std::endian::little) {
        // Alpha is the fourth byte of each pixel: read in place.
        return detail::blurredAlpha(pixels.constBits(), pixels.width(), pixels.height(),
                                    std::size_t(pixels.bytesPerLine()), 4, sigma, detail::BlurEdges::transparent);
    } else {
        const int width = pixels.width(), height = pixels.height();
        std::vector<std::uint8_t> alpha(std::size_t(width) * std::size_t(height));
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(y));
            for (int x = 0; x < width; ++x) alpha[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::uint8_t(in[x] >> 24);
        }
        return detail::blurredAlpha(alpha.data(), width, height, std::size_t(width), 1, sigma,
                                    detail::BlurEdges::transparent);
    }
}
}  // namespace

Image BlurredCoverage::tinted(const Color& tint) const {
    if (!storage_) return {};
    QImage result(pixelWidth(), pixelHeight(), nativeImageFormat);
    if (result.isNull()) return {};
    tintInto(storage_->plane, tint, result);
    return imageFromQImage(std::move(result), storage_->scale);
}

BlurredCoverage blurredCoverage(const Image& image, double sigma) {
    if (image.isNull()) return {};
    return coverageOf(blurredAlphaOf(qImageOf(image), sigma), image.scale());
}

BlurredShadow blurredShadow(const Path& shape, const Rect& area, double scale, double sigma, const Color& tint) {
    // The raster engine fills four-byte pixels several times faster than one-byte ones; the
    // blur reads only their alpha bytes, and the tinted shadow is written back into the very
    // same pixels, so that the shadow's first drawing touches one image's worth of new memory.
    auto bitmap = BitmapContext::forSize(area.size, scale);
    if (!bitmap->isValid() || !std::isfinite(area.origin.x) || !std::isfinite(area.origin.y)) return {};
    bitmap->painter().translate(-area.origin.x, -area.origin.y);
    bitmap->painter().fill(shape, Color::black());
    QImage pixels = qImageOf(bitmap->takeImage());  // the only holder now: written without a copy
    detail::BlurredPlane plane = blurredAlphaOf(pixels, sigma);
    if (plane.rowOf.empty()) return {};
    tintInto(plane, tint, pixels);
    return {coverageOf(std::move(plane), bitmap->scale()), imageFromQImage(std::move(pixels), bitmap->scale())};
}

}  // namespace vintrel::graphics
