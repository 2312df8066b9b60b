#pragma once
#include <functional>
#include <optional>

#include "document/GridPoint.h"
#include "document/GridSize.h"
#include "document/GridSpan.h"
#include "platform/graphics/Geometry.h"

namespace vintrel {

// A grid fitted into a view: maps cells to rectangles and points to cells in the view's
// bottom-up coordinates (y grows upward; row 0 is the top row, so a larger row has a
// smaller y). Nothing is snapped to whole points, so every view that shares a geometry
// draws a cell as the same rectangle.
struct GridGeometry {
    GridSize gridSize;
    graphics::Size viewportSize;
    graphics::Size itemSize;
    double columnSpacing = 0;
    double rowSpacing = 0;
    double gridOriginX = 0;  // left edge of column 0
    double gridTop = 0;      // top edge of row 0, the highest y of the grid

    // The rectangle a placement with this origin and span covers; absent unless it lies
    // wholly inside the grid.
    std::optional<graphics::Rect> frame(const GridPoint& origin, const GridSpan& span) const;

    // The cell whose rectangle contains the point. Points on a cell's right or lower edge
    // belong to it; points outside the grid or in a gap between cells give none.
    std::optional<GridPoint> gridPoint(const graphics::Point& point) const;

    // The origin nearest to an item whose top-left corner is at `topLeft`, kept inside the
    // grid for the span; absent only when the span cannot fit the grid at all.
    std::optional<GridPoint> nearestOrigin(const graphics::Point& topLeft, const GridSpan& span) const;

    friend bool operator==(const GridGeometry&, const GridGeometry&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::GridGeometry> {
    std::size_t operator()(const vintrel::GridGeometry& g) const noexcept;
};
