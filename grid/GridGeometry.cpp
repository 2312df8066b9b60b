/*
 * Fits a page grid into a view and converts between cells and view coordinates.
 * GridLayoutEngine::geometry scales the style's natural sizes by a single factor and centres the
 * result; the lookups then work from the numbers stored in that GridGeometry. They rest on the
 * pitch, one cell plus one gap, counted rightwards from gridOriginX and downwards from gridTop, so
 * rows are subtracted because y grows upward.
 */
#include "grid/GridGeometry.h"

#include <algorithm>
#include <cmath>

#include "document/Hashing.h"
#include "grid/GridCells.h"
#include "grid/GridLayoutEngine.h"

namespace vintrel {

namespace {

// Gaps exist only between neighbours, and a grid size from a broken document may be zero
// or negative, so the count is formed without risking overflow.
double gapCount(std::int64_t cells) { return cells > 0 ? static_cast<double>(cells - 1) : 0.0; }

}  // namespace

GridGeometry GridLayoutEngine::geometry(const graphics::Size& size, const GridLayoutStyle& style) const {
    const double columns = static_cast<double>(gridSize.columns);
    const double rows = static_cast<double>(gridSize.rows);

    // Margins can use up the whole view; the floor of 1 keeps the scale from becoming zero or
    // negative.
    double availableWidth = size.width - style.leading - style.trailing;
    if (availableWidth <= 1) availableWidth = 1;
    double availableHeight = size.height - style.top - style.bottom;
    if (availableHeight <= 1) availableHeight = 1;

    const double naturalWidth = style.itemWidth * columns + style.columnSpacing * gapCount(gridSize.columns);
    const double naturalHeight = style.itemHeight * rows + style.rowSpacing * gapCount(gridSize.rows);
    // Not capped at 1: a view larger than the natural grid enlarges it.
    const double scale = std::min(availableWidth / (naturalWidth > 1 ? naturalWidth : 1),
                                  availableHeight / (naturalHeight > 1 ? naturalHeight : 1));

    GridGeometry g;
    g.gridSize = gridSize;
    g.viewportSize = size;
    g.itemSize = {style.itemWidth * scale, style.itemHeight * scale};
    g.columnSpacing = style.columnSpacing * scale;
    g.rowSpacing = style.rowSpacing * scale;
    // Measured again after scaling, because the axis that did not set the scale has slack left to
    // share out.
    const double scaledWidth = g.itemSize.width * columns + g.columnSpacing * gapCount(gridSize.columns);
    const double scaledHeight = g.itemSize.height * rows + g.rowSpacing * gapCount(gridSize.rows);
    g.gridOriginX = style.leading + (availableWidth - scaledWidth) * 0.5;
    // Middle of the usable area plus half the grid's height. With a height of 800, margins of 50
    // and a scaled height of 600 this is 50 + (700 + 600) / 2 = 700, which leaves 50 free above
    // and below the grid.
    g.gridTop = style.bottom + (availableHeight + scaledHeight) * 0.5;
    return g;
}

std::optional<graphics::Rect> GridGeometry::frame(const GridPoint& origin, const GridSpan& span) const {
    if (!gridSize.contains(origin, span)) return std::nullopt;
    // A span of n cells also takes in the n − 1 gaps inside it: two 100-point columns with a
    // 20-point gap are 220 wide.
    const double width = itemSize.width * static_cast<double>(span.columns) +
                         columnSpacing * static_cast<double>(span.columns - 1);
    const double height =
        itemSize.height * static_cast<double>(span.rows) + rowSpacing * static_cast<double>(span.rows - 1);
    const double x = gridOriginX + static_cast<double>(origin.column) * (itemSize.width + columnSpacing);
    // The rectangle starts at its lower edge, hence the height subtracted from the row's top.
    const double y = gridTop - static_cast<double>(origin.row) * (itemSize.height + rowSpacing) - height;
    return graphics::Rect(x, y, width, height);
}

std::optional<GridPoint> GridGeometry::gridPoint(const graphics::Point& point) const {
    const double dx = point.x - gridOriginX;
    const double dy = gridTop - point.y;
    // Negated comparisons refuse NaN as well as points left of or above the grid.
    if (!(dx >= 0) || !(dy >= 0)) return std::nullopt;
    const double pitchX = itemSize.width + columnSpacing;
    const double pitchY = itemSize.height + rowSpacing;
    const double column = std::floor(dx / pitchX);
    const double row = std::floor(dy / pitchY);
    // Checked in floating point, so only an index inside the grid is ever converted.
    if (!(column >= 0 && column < static_cast<double>(gridSize.columns))) return std::nullopt;
    if (!(row >= 0 && row < static_cast<double>(gridSize.rows))) return std::nullopt;
    // The remainder tells a cell from the gap after it. With 100-point cells and 20-point gaps, dx
    // = 220 gives column 1 and offset 100, still a hit; dx = 230 gives offset 110 and no cell.
    const double offsetX = dx - column * pitchX;
    const double offsetY = dy - row * pitchY;
    if (!(offsetX <= itemSize.width) || !(offsetY <= itemSize.height)) return std::nullopt;  // in a gap
    return GridPoint{static_cast<std::int64_t>(column), static_cast<std::int64_t>(row)};
}

std::optional<GridPoint> GridGeometry::nearestOrigin(const graphics::Point& topLeft, const GridSpan& span) const {
    if (!gridcells::fitsAtAll(gridSize, span)) return std::nullopt;
    // std::round takes halves away from zero.
    const double column = std::round((topLeft.x - gridOriginX) / (itemSize.width + columnSpacing));
    const double row = std::round((gridTop - topLeft.y) / (itemSize.height + rowSpacing));
    // The upper bound keeps the whole span inside, not just its origin: with 6 columns and a span
    // of 2, a rounded column of 5 becomes 4.
    return GridPoint{gridcells::clampedCount(column, 0, gridSize.columns - span.columns),
                     gridcells::clampedCount(row, 0, gridSize.rows - span.rows)};
}

}  // namespace vintrel

// Must stay consistent with the defaulted equality: equal geometries have to produce equal hashes.
std::size_t std::hash<vintrel::GridGeometry>::operator()(const vintrel::GridGeometry& g) const noexcept {
    std::size_t seed = 0;
    vintrel::hashAppend(seed, g.gridSize);
    for (double v : {g.viewportSize.width, g.viewportSize.height, g.itemSize.width, g.itemSize.height,
                     g.columnSpacing, g.rowSpacing, g.gridOriginX, g.gridTop})
        vintrel::hashAppend(seed, v == 0 ? 0.0 : v);  // −0 == +0, so they must hash alike
    return seed;
}
