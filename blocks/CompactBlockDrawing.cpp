/*
 * Provides stateless helpers for laying out and drawing a block: how many items fit a space, how
 * wide a text is in whole pixels, ready-made text and icon layers, and the title to show. Unusable
 * numbers are turned into harmless counts and scales before they are calculated with.
 */
#include "blocks/CompactBlockDrawing.h"

#include <algorithm>
#include <cmath>

#include "document/BlockKinds.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel::CompactBlockDrawing {

std::int64_t fittingCount(double space, double pitch, double tolerance) {
    if (!std::isfinite(pitch) || !(pitch > 0) || !std::isfinite(space)) return 0;
    // The tolerance is a fraction of one item and absorbs rounding errors: 99.99 points at a pitch
    // of 20 give 4.9995, which 0.01 lifts to a count of 5.
    const double count = std::floor(space / pitch + tolerance);
    if (!std::isfinite(count) || count <= 0) return 0;
    constexpr double kMostItems = 1 << 20;
    // Capped while still a double, since converting one beyond the integer's range is undefined.
    return static_cast<std::int64_t>(std::min(count, kMostItems));
}

double usableScale(double displayScale) {
    return std::isfinite(displayScale) && displayScale > 0 ? displayScale : 1;
}

double measuredWidth(const std::string& text, const graphics::Font& font, double displayScale) {
    graphics::ensureGuiApplication();
    const double d = usableScale(displayScale);
    const double width = graphics::TextLine(text, font).width();
    // Rounds up to the next whole pixel: 10.3 points at scale 2 are 20.6 pixels, so 21, or 10.5
    // points.
    return std::max(std::ceil(d * width) / d, 1.0);
}

std::shared_ptr<layers::TextLayer> makeTextLayer(std::string name, std::string text, const TextLayerStyle& style) {
    auto layer = layers::TextLayer::create();
    layer->setName(std::move(name));
    layer->setString(std::move(text));
    layer->setFont(graphics::Font::system(style.fontSize, style.weight));
    layer->setFontSize(style.fontSize);
    layer->setForegroundColor(style.color);
    layer->setAlignment(style.alignment);
    layer->setTruncation(style.truncates ? layers::TextTruncation::end : layers::TextTruncation::none);
    layer->setContentsScale(style.contentsScale);
    return layer;
}

std::shared_ptr<layers::Layer> makeIconLayer(std::string name, const std::optional<graphics::Image>& icon,
                                             const graphics::Rect& frame, double displayScale) {
    auto layer = layers::Layer::create();
    layer->setName(std::move(name));
    layer->setFrame(frame);
    // Without an icon the layer is still returned, named and framed but empty.
    if (icon) layer->setContents(*icon);
    layer->setContentsGravity(layers::ContentsGravity::resizeAspect);
    layer->setContentsScale(displayScale);
    layer->setMinificationFilter(layers::ContentsFilter::trilinear);
    return layer;
}

std::string displayTitle(const DashboardBlockSnapshot& block) {
    // Every source kind other than the manual one counts as automatic.
    const bool automatic = block.record.content.source.kind != BlockKinds::manualSource;
    return L10n::displayBlockTitle(block.record.title, automatic);
}

}  // namespace vintrel::CompactBlockDrawing
