#pragma once
#include <optional>

#include "document/ExpandedBlockStyle.h"
#include "platform/graphics/Geometry.h"

namespace vintrel {

// What an application cell of an expanded block is drawn with, besides its application: the
// style and the block's metrics. Grid values are in units of the 112 × 126-point reference
// tile, which the cell scales uniformly into its bounds.
struct BlockApplicationSlotMetrics {
    ExpandedBlockStyle displayStyle = ExpandedBlockStyle::grid;
    double applicationTitleFontSize = 18;     // at layout scale 1
    double tileIconTitleSpacing = 6;          // grid, reference units
    double expandedListIconTitleSpacing = 12; // list, points
    double regularTileIconSize = 88;          // grid, reference units
    double listIconSize = 34;                 // list, points
    // A caption width fitted along the row by the overlay; the tile's own when absent.
    std::optional<double> gridCaptionWidth;

    friend bool operator==(const BlockApplicationSlotMetrics&, const BlockApplicationSlotMetrics&) = default;
};

// The cell's layout, in its own bottom-up coordinates. Pure arithmetic, so that the cell, the
// drag artwork and the tests agree on every rectangle.
namespace BlockApplicationSlotGeometry {

inline constexpr double kReferenceTileWidth = 112;
inline constexpr double kReferenceTileHeight = 126;
inline constexpr double kCaptionBandHeight = 28;
inline constexpr double kListIconLeftEdge = 10;
inline constexpr double kListNameRightInset = 14;
inline constexpr double kBadgeSide = 24;

// How much the reference tile is scaled to fit the bounds.
double gridLayoutScale(graphics::Size bounds);
// The grid icon's square (before the image is fitted into it).
graphics::Rect gridIconSquare(graphics::Size bounds, const BlockApplicationSlotMetrics& metrics);
// The grid caption: centred on the cell, whatever the icon's fitted frame.
graphics::Rect gridCaptionFrame(graphics::Size bounds, const BlockApplicationSlotMetrics& metrics);
// The list icon's square at the left edge, centred vertically.
graphics::Rect listIconSquare(graphics::Size bounds, const BlockApplicationSlotMetrics& metrics);

// The removal badge: 24 × 24 points whose centre lies 2 points inside the icon's corner at
// its maximum x and minimum y.
graphics::Rect badgeFrame(const graphics::Rect& iconFrame);

}  // namespace BlockApplicationSlotGeometry
}  // namespace vintrel
