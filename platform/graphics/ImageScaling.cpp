#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/graphics/BandsPrivate.h"
#include "platform/graphics/ImagePrivate.h"
#include "platform/graphics/ImageScalingPrivate.h"
#include "platform/graphics/PixelMemoryPrivate.h"

namespace vintrel::graphics::detail {

namespace {

// Enlargements to at least this many pixels are made in bands on several threads.
constexpr std::size_t parallelScalingPixels = 1 << 20;

// Where each output pixel of an enlargement from `from` to `to` pixels samples the source:
// the first of the two source pixels it blends and the weight (0–255, in 256ths) of the
// second. Positions are 16.16 fixed point from the centres of the pixels; at and beyond the
// last source pixel the weight is zero, so nothing past the edge is read. The arithmetic is
// Qt's own for this case, step for step, so the samples and weights are the same.
struct Samples {
    std::vector<int> first;
    std::vector<std::uint16_t> weight;
};

Samples samplesFor(int from, int to) {
    Samples samples;
    samples.first.resize(std::size_t(to));
    samples.weight.resize(std::size_t(to));
    std::int64_t position = std::int64_t(0x8000 * from / to) - 0x8000;
    const std::int64_t step = (std::int64_t(from) << 16) / to;
    for (int i = 0; i < to; ++i, position += step) {
        const std::int64_t whole = position >> 16;
        samples.first[std::size_t(i)] = int(std::max<std::int64_t>(whole, 0));
        samples.weight[std::size_t(i)] = whole < 0 || whole >= from - 1 ? 0 : std::uint16_t((position >> 8) & 0xff);
    }
    return samples;
}

// Two rows blended byte by byte: (a × (256 − w) + b × w) ÷ 256, truncated, which never
// leaves 16 bits, so the compiler does many bytes at once.
void blendRows(const std::uint8_t* upper, const std::uint8_t* lower, std::uint16_t w, std::uint8_t* out,
               std::size_t bytes) {
    const std::uint16_t keep = std::uint16_t(256 - w);
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = std::uint8_t(std::uint16_t(upper[i] * keep + lower[i] * w) >> 8);
}

// x × a ÷ 255 per byte, rounded.
inline std::uint32_t byteMultiplied(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// `pixel` laid over `beneath` with `alpha` (0–255), premultiplied source over: the source
// scaled by the alpha, the destination by what the scaled source leaves showing.
inline std::uint32_t over(std::uint32_t pixel, std::uint32_t beneath, std::uint32_t alpha) {
    const std::uint32_t s = byteMultiplied(pixel, alpha);
    return s + byteMultiplied(beneath, 255 - (s >> 24));
}

#if defined(__SSE2__)
// byteMultiplied() on 16-bit lanes holding one byte each: x × a never leaves 16 bits, nor does
// adding its high byte and the rounding half, so each lane is the scalar result.
inline __m128i lanesMultiplied(__m128i x, __m128i a) {
    const __m128i t = _mm_mullo_epi16(x, a);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
}

// over() for two pixels in 16-bit lanes (`pixels`, `beneath`), the alpha in every lane.
inline __m128i lanesOver(__m128i pixels, __m128i beneath, __m128i alpha) {
    const __m128i s = lanesMultiplied(pixels, alpha);
    // Each pixel's scaled alpha (its fourth lane) in all four of its lanes.
    const __m128i sourceAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i d = lanesMultiplied(beneath, _mm_sub_epi16(_mm_set1_epi16(255), sourceAlpha));
    // Added as whole pixels, as the scalar sum is: the two in the low half of the result.
    const __m128i zero = _mm_setzero_si128();
    return _mm_add_epi32(_mm_packus_epi16(s, zero), _mm_packus_epi16(d, zero));
}
#endif

// A row interpolated across to the output width: each output pixel blends the source pixel
// its sample names with the next, channel by channel, truncated. `in` holds one pixel more
// than the source row (never weighted) so the last sample may read it. Returns the AND of
// the pixels interpolated. With `overAlpha` (0–255) they are laid over `out` with that alpha
// (over()) in the same walk; without, they replace it, going past the caches.
std::uint32_t interpolateAcross(const std::uint32_t* in, const Samples& columns, const std::uint16_t* weights,
                                std::uint32_t* out, int width, std::optional<std::uint32_t> overAlpha) {
    const int* first = columns.first.data();
    int x = 0;
    std::uint32_t all = 0xffffffffu;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: the arithmetic of the scalar loop below.
    const __m128i zero = _mm_setzero_si128(), whole = _mm_set1_epi16(256);
    __m128i allLanes = _mm_set1_epi32(-1);
    const bool streamed = !overAlpha && reinterpret_cast<std::uintptr_t>(out) % 16 == 0;
    const __m128i alphaLanes = _mm_set1_epi16(short(overAlpha.value_or(255)));
    for (; x + 4 <= width; x += 4) {
        const int f0 = first[x], f1 = first[x + 1], f2 = first[x + 2], f3 = first[x + 3];
        const __m128i a = _mm_setr_epi32(int(in[f0]), int(in[f1]), int(in[f2]), int(in[f3]));
        const __m128i b = _mm_setr_epi32(int(in[f0 + 1]), int(in[f1 + 1]), int(in[f2 + 1]), int(in[f3 + 1]));
        const __m128i wLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + std::size_t(x) * 4));
        const __m128i wHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + std::size_t(x) * 4 + 8));
        const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_sub_epi16(whole, wLow)),
                                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wLow)),
                                           8);
        const __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_sub_epi16(whole, wHigh)),
                                                          _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wHigh)),
                                            8);
        const __m128i pixels = _mm_packus_epi16(low, high);
        allLanes = _mm_and_si128(allLanes, pixels);
        if (overAlpha) {
            auto* at = reinterpret_cast<__m128i*>(out + x);
            const __m128i beneath = _mm_loadu_si128(at);
            _mm_storeu_si128(at, _mm_unpacklo_epi64(lanesOver(low, _mm_unpacklo_epi8(beneath, zero), alphaLanes),
                                                    lanesOver(high, _mm_unpackhi_epi8(beneath, zero), alphaLanes)));
            continue;
        }
        // Output written once and read much later goes past the caches, so that writing
        // it does not first read it in (most of the time went there).
        if (streamed) _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), pixels);
        else _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), pixels);
    }
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), allLanes);
    all = lanes[0] & lanes[1] & lanes[2] & lanes[3];
#endif
    for (; x < width; ++x) {
        const std::uint32_t a = in[first[x]], b = in[first[x] + 1], w = weights[std::size_t(x) * 4], keep = 256 - w;
        std::uint32_t pixel = 0;
        for (int shift = 0; shift < 32; shift += 8)
            pixel |= ((((a >> shift) & 0xff) * keep + ((b >> shift) & 0xff) * w) >> 8) << shift;
        out[x] = overAlpha ? over(pixel, out[x], *overAlpha) : pixel;
        all &= pixel;
    }
    return all;
}

}  // namespace

bool enlarge(const QImage& source, const Enlargement& into, bool& opaque) {
    opaque = false;
    const int sourceWidth = source.width(), sourceHeight = source.height();
    const int width = into.size.width(), height = into.size.height();
    if (source.isNull() || source.format() != nativeImageFormat || width < sourceWidth || height < sourceHeight ||
        !QRect(QPoint(0, 0), into.size).contains(into.area) || into.area.isEmpty() || !into.pixels)
        return false;
    const Samples columns = samplesFor(sourceWidth, width);
    const Samples rows = samplesFor(sourceHeight, height);
    // Each column's weight four times over, one per channel, for the columns computed.
    const int left = into.area.left(), areaWidth = into.area.width();
    std::vector<std::uint16_t> weights(std::size_t(areaWidth) * 4);
    for (std::size_t x = 0; x < std::size_t(areaWidth); ++x)
        std::fill_n(weights.begin() + std::ptrdiff_t(x * 4), 4, columns.weight[std::size_t(left) + x]);
    Samples across;
    across.first.assign(columns.first.begin() + left, columns.first.begin() + left + areaWidth);

    // Qt blends each pixel down first and then across, truncating after each: so does this,
    // a whole source row down at a time, then across.
    const std::size_t sourceBytes = std::size_t(sourceWidth) * 4;
    const auto* sourceBits = source.constBits();
    const std::size_t sourceStride = std::size_t(source.bytesPerLine());
    const int top = into.area.top();
    std::atomic<bool> stopped = false;
    const bool blends = into.blendAlpha.has_value();
    const std::uint32_t blendAlpha = blends ? std::uint32_t(std::clamp(*into.blendAlpha, 0, 255)) : 255;
    auto enlargeRows = [&](int fromRow, int toRow, std::vector<std::uint32_t>& down) {
        std::uint32_t all = 0xffffffffu;
        for (int y = fromRow; y < toRow; ++y) {
            if (into.options.stop.stop_requested()) {
                stopped = true;
                break;
            }
            const int row = rows.first[std::size_t(y)];
            const std::uint16_t w = rows.weight[std::size_t(y)];
            const auto* upper = sourceBits + std::size_t(row) * sourceStride;
            auto* blended = reinterpret_cast<std::uint8_t*>(down.data());
            if (w == 0) std::copy_n(upper, sourceBytes, blended);
            else blendRows(upper, upper + sourceStride, w, blended, sourceBytes);
            auto* out = reinterpret_cast<std::uint32_t*>(into.pixels + std::size_t(y - top) * into.bytesPerLine);
            all &= interpolateAcross(down.data(), across, weights.data(), out, areaWidth,
                                     blends ? std::optional(blendAlpha) : std::nullopt);
        }
#if defined(__SSE2__)
        _mm_sfence();  // the streamed rows are in memory before anyone reads them
#endif
        return all;
    };
    // A screen-sized picture is a few milliseconds of memory writes on the frame that first
    // shows it: bands of rows go to threads of their own, each row computed as alone.
    const int areaHeight = into.area.height();
    const std::size_t pixels = std::size_t(areaWidth) * std::size_t(areaHeight);
    const int bands = std::min(bandsFor(pixels, parallelScalingPixels), std::max(into.options.threads, 1));
    std::vector<std::uint32_t> alls(std::size_t(bands), 0xffffffffu);
    // Every allocation is made here, so that nothing on a band's thread can throw.
    std::vector<std::vector<std::uint32_t>> downs(std::size_t(bands), std::vector<std::uint32_t>(std::size_t(sourceWidth) + 1));
    runInBands(areaHeight, bands, [&](int band, int from, int to) {
        alls[std::size_t(band)] &= enlargeRows(top + from, top + to, downs[std::size_t(band)]);
    });
    if (stopped) return false;
    std::uint32_t all = 0xffffffffu;
    for (const std::uint32_t a : alls) all &= a;
    opaque = (all >> 24) == 0xff;
    return true;
}

QImage smoothlyEnlarged(const QImage& source, int width, int height, bool& opaque, const EnlargementOptions& options,
                        QImage memory) {
    opaque = false;
    if (source.isNull() || width < source.width() || height < source.height()) return {};
    const bool reusable = memory.width() == width && memory.height() == height &&
                          memory.format() == nativeImageFormat && memory.isDetached();
    QImage result = reusable ? std::move(memory) : newImage(width, height, NewPixels::unwritten);
    if (result.isNull()) return {};
    Enlargement into;
    into.size = result.size();
    into.area = result.rect();
    into.pixels = result.bits();
    into.bytesPerLine = std::size_t(result.bytesPerLine());
    into.options = options;
    if (!enlarge(source, into, opaque)) return {};
    return result;
}

}  // namespace vintrel::graphics::detail
