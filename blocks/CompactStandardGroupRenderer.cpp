#include "blocks/CompactStandardGroupRenderer.h"

#include <algorithm>
#include <cmath>

#include "blocks/CompactBlockDrawing.h"
#include "catalog/ApplicationIconRaster.h"

namespace vintrel {

using namespace CompactBlockDrawing;
using graphics::Rect;

namespace {

// An application tile, in its own points before scaling.
constexpr double kTileWidth = 112;
constexpr double kTileHeight = 126;
constexpr double kCaptionStrip = 28;
// The icon container's design grid: 88 units a side.
constexpr double kContainerUnits = 88;
constexpr std::size_t kMostIcons = 9;
// How far a rounded corner reaches in along the diagonal, per unit of radius: 1 − 1/√2.
constexpr double kCornerDiagonalReach = 0.29289321881345254;
// The catalog draws application tiles at no fewer pixels a point than this.
constexpr double kLeastTileRasterScale = 2;

double iconSide(const DashboardBlockSnapshot& block, double availableHeight) {
    return block.applicationIconScale * std::max(availableHeight - 2 * std::max(block.tileContentInset, 0.0), 1.0) / 100;
}

}  // namespace

CompactBlockRenderResult CompactStandardGroupRenderer::makeLayer(const DashboardBlockSnapshot& block, const Rect& frame,
                                                                 const CompactBlockRenderOptions& options) const {
    return makeLayer(block, frame, options, std::nullopt);
}

CompactBlockRenderResult CompactStandardGroupRenderer::makeLayer(const DashboardBlockSnapshot& block, const Rect& frame,
                                                                 const CompactBlockRenderOptions& options,
                                                                 std::optional<double> pageCaptionWidth) const {
    const double s = options.layoutScale;
    const double d = options.displayScale;
    const bool hidesTitles = options.hidesApplicationTitles;
    const double w = frame.width();
    const double h = frame.height();
    const graphics::Point origin = frame.origin;

    auto root = layers::Layer::create();
    root->setFrame(frame);
    root->setCornerCurve(graphics::CornerStyle::continuous);

    // The tile, scaled to fit the block and centred.
    const double t = std::min(w / kTileWidth, h / kTileHeight);
    const Rect tile(w / 2 - kTileWidth * t / 2, h / 2 - kTileHeight * t / 2, kTileWidth * t, kTileHeight * t);
    const double spacing = block.tileIconTitleSpacing;
    const double shownHeight = kTileHeight - kCaptionStrip - spacing;

    // The icon container, where a tile has its icon.
    Rect container;
    if (hidesTitles) {
        const double side = iconSide(block, kTileHeight) * std::min(w, h) / kTileHeight;
        container = Rect(w / 2 - side / 2, h / 2 - side / 2, side, side);
    } else {
        const double I = iconSide(block, shownHeight);
        const double Q = std::max((shownHeight - I) / 2, 0.0);
        container = Rect(tile.minX() + t * (kTileWidth - I) / 2, tile.minY() + t * (kTileHeight - Q - I), t * I, t * I);
    }
    const double inset = std::min(container.width(), container.height()) * 3 / kContainerUnits;
    const Rect inner(container.minX() + inset, container.minY() + inset, container.width() - 2 * inset,
                     container.height() - 2 * inset);
    const double radius = std::min(inner.width() / 2, 20 * s * inner.width() / std::max(container.width(), 1.0));
    root->setCornerRadius(radius);

    // Nine small icons in a 3 × 3 grid centred on the container, clear of its rounded corners.
    const double u = container.width() / kContainerUnits;
    const double cornerAllowance = std::min(radius * kCornerDiagonalReach, 11 * u);
    const double k = std::max(std::min(block.compactSmallGridIconScale * (container.width() - 22 * u - 8 * u) / 3 / 100,
                                       (container.width() - 2 * cornerAllowance - 8 * u) / 3),
                              1.0);
    const double extent = 8 * u + 3 * k;
    const double left = container.midX() - extent / 2;
    const double bottom = container.midY() - extent / 2;
    const double step = k + 4 * u;

    CompactBlockRenderResult result;
    const std::size_t count = std::min(block.applications.size(), kMostIcons);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& application = block.applications[i];
        const auto& icon = application.resolved.application.cachedIconImage;
        const double column = static_cast<double>(i % 3);
        const double row = static_cast<double>(i / 3);
        const Rect slot(left + step * column, bottom + step * (2 - row), k, k);
        const Rect iconFrame = ApplicationIconRaster::fittedIconFrame(icon, slot, false);
        auto layer = makeIconLayer({}, icon, iconFrame, d);
        root->addSublayer(layer);
        result.applicationTargets.push_back(
            {offset(slot, origin), offset(iconFrame, origin), std::nullopt, application, layer, std::nullopt});
    }

    // The caption sits where a tile's caption sits whether titles show or not, because the
    // title target carries it into the transition either way.
    const double I0 = iconSide(block, shownHeight);
    const double Q0 = std::max((shownHeight - I0) / 2, 0.0);
    const double naturalWidth = std::min(kTileHeight - 2 * Q0, kTileWidth);
    const double b = pageCaptionWidth && s > 0 ? *pageCaptionWidth / s : naturalWidth;
    const Rect caption(tile.minX() + s * (kTileWidth - b) / 2, tile.minY() + s * Q0, s * b, s * kCaptionStrip);
    const std::string title = displayTitle(block);
    // The captions of the tiles beside it are drawn from tile rasters of at least two pixels a
    // point and scaled down on a plain screen; drawn at one pixel a point, this caption would
    // stand out bolder than theirs.
    const double rasterScale = std::max(usableScale(d), kLeastTileRasterScale);
    const auto raster =
        ApplicationIconRaster::titleImage(title, block.applicationTitleFontSize, {b, kCaptionStrip}, rasterScale);

    auto external = layers::Layer::create();
    external->setFrame({0, 0, w, h});
    if (!hidesTitles) {
        for (const auto& parent : {root, external}) {
            auto layer = layers::Layer::create();
            layer->setName("blockCaption:" + title);
            if (raster) layer->setContents(*raster);
            layer->setContentsScale(d);
            layer->setFrame(caption);
            parent->addSublayer(layer);
        }
    }

    const double e = rasterScale;
    const graphics::Font captionFont = graphics::Font::system(block.applicationTitleFontSize, graphics::FontWeight::medium());
    const double descent = std::max(-captionFont.metrics().descender, 0.0);
    result.layer = root;
    result.transitionFrame = offset(inner, origin);
    result.surfaceFrame = inner;
    result.titleTarget = {offset(caption, origin), s * block.applicationTitleFontSize,
                          CompactBlockTitleTransitionStyle::captionMorph, raster,
                          s * (kCaptionStrip - std::ceil(e * descent) / e)};
    result.showsTitle = !hidesTitles;
    result.launchesApplications = false;
    result.externalLayer = external;
    return result;
}

}  // namespace vintrel
