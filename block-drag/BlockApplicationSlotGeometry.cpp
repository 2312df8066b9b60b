/*
 * Derives the rectangles of a cell from its bounds and metrics. In the grid, one scale fits the
 * reference tile into the bounds, and icon and caption are placed in that tile and scaled with it;
 * the list icon and the badge use plain points.
 */
#include "block-drag/BlockApplicationSlotGeometry.h"

#include <algorithm>

namespace vintrel::BlockApplicationSlotGeometry {

using graphics::Rect;
using graphics::Size;

namespace {

// The tile rectangle T: the reference tile scaled by s and centred in the bounds.
Rect tileRect(Size bounds, double s) {
    const double width = kReferenceTileWidth * s;
    const double height = kReferenceTileHeight * s;
    return {(bounds.width - width) / 2, (bounds.height - height) / 2, width, height};
}

// The margin above the icon and below the caption, in reference units.
double gridMargin(const BlockApplicationSlotMetrics& metrics) {
    // With the default metrics this is (126 - 28 - 6 - 88) / 2 = 2. An icon too large for the tile
    // gets a margin of 0 instead of a negative one.
    return std::max(0.0, (kReferenceTileHeight - kCaptionBandHeight - metrics.tileIconTitleSpacing -
                          metrics.regularTileIconSize) / 2);
}

}  // namespace

double gridLayoutScale(Size bounds) {
    // The smaller ratio wins so that the tile fits both ways: bounds of 224 × 300 give 2, and the
    // tile is 224 × 252, starting at y = 24.
    return std::min(bounds.height / kReferenceTileHeight, bounds.width / kReferenceTileWidth);
}

Rect gridIconSquare(Size bounds, const BlockApplicationSlotMetrics& metrics) {
    const double s = gridLayoutScale(bounds);
    const Rect tile = tileRect(bounds, s);
    const double side = metrics.regularTileIconSize;
    const double x = (kReferenceTileWidth - side) / 2;
    // The y axis points up, so the icon hangs from the tile's top: 126 - 2 - 88 = 36, which in
    // those bounds becomes 24 + 2 × 36 = 96.
    const double y = kReferenceTileHeight - gridMargin(metrics) - side;
    return {tile.origin.x + s * x, tile.origin.y + s * y, s * side, s * side};
}

Rect gridCaptionFrame(Size bounds, const BlockApplicationSlotMetrics& metrics) {
    const double s = gridLayoutScale(bounds);
    const Rect tile = tileRect(bounds, s);
    const double p = gridMargin(metrics);
    const double referenceWidth = std::min(kReferenceTileHeight - 2 * p, kReferenceTileWidth);
    // A fitted width is used as given, without the scale.
    const double width = metrics.gridCaptionWidth.value_or(s * referenceWidth);
    return {bounds.width / 2 - width / 2, tile.origin.y + s * p, width, s * kCaptionBandHeight};
}

Rect listIconSquare(Size bounds, const BlockApplicationSlotMetrics& metrics) {
    const double side = metrics.listIconSize;
    return {kListIconLeftEdge, (bounds.height - side) / 2, side, side};
}

Rect badgeFrame(const Rect& iconFrame) {
    // Half the badge's side is 12, so these offsets put its centre at maxX - 2 and minY + 2.
    return {iconFrame.maxX() - 14, iconFrame.minY() - 10, kBadgeSide, kBadgeSide};
}

}  // namespace vintrel::BlockApplicationSlotGeometry
