/*
 * Draws single lines of text into bitmaps, keeps them in a shared cache and derives text positions
 * from their visible pixels. raster turns a spec into a key, looks it up and draws on a miss;
 * inkBounds then measures the result. baselineOffset and listTitleFrame build on these two steps
 * and store the numbers they derive in caches of their own, so a repeated question touches no
 * bitmap. All of these caches are plain process-wide state without locks here, which is why the
 * entry points that fill them assert the main thread.
 */
#include "blocks/BlockTextRaster.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>

#include "platform/graphics/BitmapContext.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/PixelBounds.h"
#include "platform/graphics/TextLine.h"
#include "platform/layers/TextLayer.h"
#include "platform/ui/Screen.h"

namespace vintrel::BlockTextRaster {

namespace {

// Larger bitmaps are refused before a double becomes a pixel count.
constexpr double kMaxPixels = 16384;

// Gives the shortest text that reads back as the same double, with \".0\" added to whole numbers:
// 12 becomes \"12.0\", while 12.5 stays as it is. Equal numbers therefore always make equal key
// parts.
std::string number(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "0.0";
    std::string text(buffer, end);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";  // "n": inf and nan
    return text;
}

std::string_view alignmentName(graphics::TextAlignment alignment) {
    switch (alignment) {
        case graphics::TextAlignment::left: return "left";
        case graphics::TextAlignment::center: return "center";
        case graphics::TextAlignment::right: return "right";
    }
    return "left";
}

// Draws the text exactly as a text layer on a page draws it, so that a raster and a live
// text layer of the same text agree pixel for pixel.
graphics::Image draw(const TextSpec& spec) {
    // The width is rounded up so that a partly covered last column is kept, the height is cut off:
    // a box of 9.2 × 15.7 points at scale 2 gives 18.4 and 31.4, so 19 × 31 pixels.
    const double pixelWidth = std::ceil(spec.box.width * spec.scale);
    const double pixelHeight = std::trunc(spec.box.height * spec.scale);
    // Written as negated ranges so that NaN, which fails every comparison, is refused here too and
    // never reaches the cast to int.
    if (!(pixelWidth >= 1 && pixelWidth <= kMaxPixels) || !(pixelHeight >= 1 && pixelHeight <= kMaxPixels))
        return {};
    graphics::BitmapContext context(static_cast<int>(pixelWidth), static_cast<int>(pixelHeight), spec.scale);
    if (!context.isValid()) return {};
    auto layer = layers::TextLayer::create();
    layer->setString(spec.text);
    layer->setFont(graphics::Font::system(spec.fontSize, spec.weight));
    layer->setFontSize(spec.fontSize);
    layer->setForegroundColor(graphics::Color::white());
    layer->setContentsScale(spec.scale);
    layer->setTruncation(layers::TextTruncation::end);
    layer->setAlignment(spec.alignment);
    layer->setFrame({0, 0, spec.box.width, spec.box.height});
    layer->render(context.painter());
    return context.takeImage();
}

}  // namespace

graphics::CostCache<std::string, std::shared_ptr<Raster>>& cache() {
    // Created on first use and never deleted, so no destructor runs at exit while other static
    // objects may still use the cache.
    static auto* shared = new graphics::CostCache<std::string, std::shared_ptr<Raster>>();
    return *shared;
}

// The text goes in unescaped and may contain \"|\" itself: the six fields after it never do, so
// the end of the text can still be told and different texts don't share a key.
std::string textKey(const TextSpec& spec) {
    std::string key = spec.text;
    for (double value : {spec.fontSize, spec.weight.value, spec.box.width, spec.box.height, spec.scale}) {
        key += '|';
        key += number(value);
    }
    key += '|';
    key += alignmentName(spec.alignment);
    return key;
}

namespace {

// Draws the raster of `spec` and caches it under `key`; none when no bitmap can be made.
std::shared_ptr<Raster> render(const TextSpec& spec, const std::string& key) {
    // The height is not tested here; draw refuses it once it comes to less than one pixel.
    if (!(spec.box.width > 0) || !std::isfinite(spec.scale) || !(spec.scale > 0)) return nullptr;
    graphics::Image image = draw(spec);
    if (image.isNull()) return nullptr;
    auto made = std::make_shared<Raster>(Raster{image, std::nullopt});
    // The cost is the bitmap's byte count, weighed against the total limit set right after. The
    // caller's pointer keeps the raster alive even if the cache drops it.
    cache().setObject(key, made, image.byteCount());
    cache().setTotalCostLimit(kCacheTotalCostLimit);
    return made;
}

void assertMainThread() { assert(foundation::MainQueue::isMainThread()); }

}  // namespace

std::shared_ptr<Raster> raster(const TextSpec& spec) {
    assertMainThread();
    const std::string key = textKey(spec);
    if (auto hit = cache().object(key)) return *hit;
    return render(spec, key);
}

// Divides pixel edges by the scale of each axis: ink starting at row 8 and 18 rows high gives, at
// a vertical scale of 2, a top of 4 and a height of 9 points.
std::optional<graphics::Rect> inkBounds(const graphics::Image& image, graphics::Size scale) {
    constexpr std::uint8_t kInkAlpha = 65;
    if (!(scale.width > 0) || !(scale.height > 0)) return std::nullopt;
    const graphics::Rect pixels = graphics::opaquePixelBounds(image, kInkAlpha);
    if (pixels.isNull()) return std::nullopt;
    return graphics::Rect(pixels.minX() / scale.width, pixels.minY() / scale.height, pixels.width() / scale.width,
                          pixels.height() / scale.height);
}

std::optional<graphics::Rect> inkBounds(Raster& raster, double scale) {
    // The scale counts only for the first measurement; bounds already stored are returned as they
    // are. An image without ink leaves the field empty and is scanned again on the next call.
    if (!raster.inkBounds) raster.inkBounds = inkBounds(raster.image, {scale, scale});
    return raster.inkBounds;
}

graphics::CostCache<std::string, double>& baselineCache() {
    static auto* shared = new graphics::CostCache<std::string, double>();
    return *shared;
}

std::size_t ListCenterKeyHash::operator()(const ListCenterKey& key) const noexcept {
    std::size_t h = std::hash<std::string>()(key.text);
    // Each step mixes in the hash so far, so the order of the fields matters. The fields must stay
    // those that the key's equality compares, since equal keys need equal hashes.
    for (double v : {key.fontSize, key.width, key.scale}) h ^= std::hash<double>()(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

graphics::CostCache<ListCenterKey, double, ListCenterKeyHash>& listCenterCache() {
    static auto* shared = new graphics::CostCache<ListCenterKey, double, ListCenterKeyHash>(0, kListCenterCacheCountLimit);
    return *shared;
}

double baselineOffset(double fontSize, graphics::FontWeight weight) {
    assertMainThread();
    const graphics::Font font = graphics::Font::system(fontSize, weight);
    const graphics::FontMetrics metrics = font.metrics();
    const double scale = screenScale();
    // The screen scale is part of the key because the ink edge falls on whole pixels, so the
    // offset can differ between scales.
    const std::string key = number(fontSize) + '|' + number(weight.value) + '|' + number(scale);
    if (auto hit = baselineCache().object(key)) return *hit;

    const graphics::TextLine letter("H", font);
    const graphics::Size box{std::ceil(letter.width()), metrics.lineHeight()};
    auto drawn = raster({"H", fontSize, weight, box, scale, graphics::TextAlignment::left});
    const auto ink = drawn ? inkBounds(*drawn, scale) : std::nullopt;
    if (!ink) return metrics.ascender;
    // The letter stands on the baseline, so its top plus its height leads there: ink starting 3
    // points down with a cap height of 9 gives 12.
    const double offset = ink->minY() + metrics.capHeight;
    baselineCache().setObject(key, offset);
    baselineCache().setCountLimit(kBaselineCacheCountLimit);
    return offset;
}

graphics::Rect listTitleFrame(const ListTitleRequest& request) {
    assertMainThread();
    constexpr double kRowHeight = 28;
    const graphics::FontWeight weight = graphics::FontWeight::medium();
    const graphics::Font font = graphics::Font::system(request.fontSize, weight);
    // Laying the text out costs far more than the rest of a hit, so its width is memoised too.
    static auto* textWidths =
        new graphics::CostCache<ListCenterKey, double, ListCenterKeyHash>(0, kListCenterCacheCountLimit);
    // Width and scale stay 0 because the natural width depends only on the text and the size, the
    // weight being fixed here.
    const ListCenterKey widthKey{request.text, request.fontSize, 0, 0};
    double textWidth = 0;
    if (auto hit = textWidths->object(widthKey)) {
        textWidth = *hit;
    } else {
        textWidth = graphics::TextLine(request.text, font).width();
        textWidths->setObject(widthKey, textWidth);
    }
    // A text 51.3 points wide gets 52 + 4 = 56, or 40 if the request allows no more. The lower
    // bound of 1 keeps the box wide enough for render to accept.
    const double width = std::min(std::max(std::ceil(textWidth) + 4, 1.0), std::max(request.width, 1.0));
    const double scale = std::isfinite(request.scale) ? std::max(request.scale, 2.0) : 2.0;
    const ListCenterKey centerKey{request.text, request.fontSize, width, scale};

    double center = kRowHeight / 2;
    if (auto hit = listCenterCache().object(centerKey)) {
        center = *hit;
    } else {
        const TextSpec spec{request.text, request.fontSize, weight, {width, kRowHeight}, scale, graphics::TextAlignment::left};
        const std::string key = textKey(spec);
        std::shared_ptr<Raster> drawn;
        // Looks in the cache directly instead of calling raster, because a found raster and a new
        // one have their ink stored differently.
        if (auto cached = cache().object(key)) {
            drawn = *cached;
            inkBounds(*drawn, scale);
        } else if ((drawn = render(spec, key))) {
            // Only the rows matter for the centre, so a new raster keeps its full width.
            const auto ink = inkBounds(drawn->image, {scale, scale});
            if (ink) drawn->inkBounds = graphics::Rect(0, ink->minY(), drawn->image.pixelWidth() / scale, ink->height());
        }
        if (drawn && drawn->inkBounds) {
            // Ink is measured from the top but the frame is placed from the bottom, hence the
            // flip: an ink middle of 15 becomes 28 − 15 = 13, and with the icon's middle at 100
            // the frame starts at 87.
            center = kRowHeight - drawn->inkBounds->midY();
            listCenterCache().setObject(centerKey, center);
        }
    }
    return {request.x, request.iconMidY - center, width, kRowHeight};
}

double screenScale() {
    const auto screen = ui::Screen::main();
    const double backing = screen ? screen->backingScaleFactor : 2;
    // The finite test comes first, so an infinite or NaN backing scale ends as 2 and never reaches
    // a key or a pixel size.
    return std::isfinite(backing) ? std::max(backing, 2.0) : 2.0;
}

}  // namespace vintrel::BlockTextRaster
