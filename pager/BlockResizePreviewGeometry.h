#pragma once
#include "platform/graphics/Geometry.h"

namespace vintrel {

// Where the glass and the texts of a block resize preview go for the preview's size. At one
// cell the glass is the icon of an application tile in that cell; it widens towards the
// preview's edges as the preview grows and fills it from 1.4 cells on. Pure functions, so the
// preview's look can be checked without a view.
namespace BlockResizePreviewGeometry {

// The tile metrics of the block being resized (from its snapshot) and the document's choice
// of hiding application titles.
struct TileIconMetrics {
    double tileContentInset = 7;
    double tileIconTitleSpacing = 0;
    double applicationIconScale = 92;
    bool hidesApplicationTitles = false;
};

struct GlassGeometry {
    graphics::Rect frame;  // in the preview's bounds
    double cornerRadius = 0;
    friend bool operator==(const GlassGeometry&, const GlassGeometry&) = default;
};

// How many cells beyond one the preview has grown, along its larger relative direction.
double cellGrowth(graphics::Size preview, graphics::Size cell);

// A tile in tile units (112 × 126, y up): the icon's side, the margin above and below the icon
// and caption, and their rectangles. Pages lay tiles out by it too, so the preview's glass
// starts exactly on the icon it grows from.
struct TileLayout {
    double iconSize = 0;
    double pad = 0;
    graphics::Rect icon;
    graphics::Rect caption;
};
TileLayout tileLayout(const TileIconMetrics& metrics);

// The icon of a tile in the cell (0, 0, cell), before the inset that makes the glass.
graphics::Rect tileIconRect(graphics::Size cell, const TileIconMetrics& metrics);

// The glass inside a preview of this size.
GlassGeometry glass(graphics::Size preview, graphics::Size cell, const TileIconMetrics& metrics);

// The caption drawn under the glass of a block shown like an application: opaque up to 0.15
// cells of growth, gone from 0.4.
double captionOpacity(double cellGrowth);

// The block's title row fades in as the preview grows past half a cell step and is fully
// shown a quarter cell later.
struct CellPitch {
    graphics::Size cell;
    double columnSpacing = 0;
    double rowSpacing = 0;
};
double titleFade(double cellGrowth, const CellPitch& pitch);

// The title's bottom edge: as high under the glass's top as it fits, never closer than 8
// points (at scale 1) to the top of the highest application item.
struct TitlePlacement {
    double highestApplicationTop = 0;  // 0 when the block shows no application
    double glassTop = 0;
    double contentTop = 0;  // the rendered layer's top
    double titleHeight = 0;
    double scale = 1;       // cell width ÷ 126
};
double titleMinY(const TitlePlacement& placement);

}  // namespace BlockResizePreviewGeometry
}  // namespace vintrel
