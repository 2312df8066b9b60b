#include "blocks/BlockTextRaster.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PixelBounds.h"
#include "platform/layers/TextLayer.h"
#include "platform/ui/Screen.h"

namespace vintrel::BlockTextRaster {

namespace {

// Larger bitmaps are refused before a double becomes a pixel count.
constexpr double kMaxPixels = 16384;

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
    const double pixelWidth = std::ceil(spec.box.width * spec.scale);
    const double pixelHeight = std::trunc(spec.box.height * spec.scale);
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
    static auto* shared = new graphics::CostCache<std::string, std::shared_ptr<Raster>>();
    return *shared;
}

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

std::shared_ptr<Raster> raster(const TextSpec& spec) {
    const std::string key = textKey(spec);
    if (auto hit = cache().object(key)) return *hit;
    if (!(spec.box.width > 0) || !std::isfinite(spec.scale) || !(spec.scale > 0)) return nullptr;
    graphics::Image image = draw(spec);
    if (image.isNull()) return nullptr;
    auto made = std::make_shared<Raster>(Raster{image, std::nullopt});
    cache().setObject(key, made, image.bytesPerRow() * static_cast<std::size_t>(image.pixelHeight()));
    cache().setTotalCostLimit(kCacheTotalCostLimit);
    return made;
}

std::optional<graphics::Rect> inkBounds(const graphics::Image& image, graphics::Size scale) {
    constexpr std::uint8_t kInkAlpha = 65;
    if (!(scale.width > 0) || !(scale.height > 0)) return std::nullopt;
    const graphics::Rect pixels = graphics::opaquePixelBounds(image, kInkAlpha);
    if (pixels.isNull()) return std::nullopt;
    return graphics::Rect(pixels.minX() / scale.width, pixels.minY() / scale.height, pixels.width() / scale.width,
                          pixels.height() / scale.height);
}

std::optional<graphics::Rect> inkBounds(Raster& raster, double scale) {
    if (!raster.inkBounds) raster.inkBounds = inkBounds(raster.image, {scale, scale});
    return raster.inkBounds;
}

double screenScale() {
    const auto screen = ui::Screen::main();
    const double backing = screen ? screen->backingScaleFactor : 2;
    return std::isfinite(backing) ? std::max(backing, 2.0) : 2.0;
}

}  // namespace vintrel::BlockTextRaster
