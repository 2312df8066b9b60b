/*
 * Computes and draws the lines that show the page grid's cells while editing. The view holds the
 * grid size, viewport and insets; its setters request a redraw when a value changes. On drawing,
 * the grid engine turns these inputs into a geometry, DashboardEditingGridLayout turns that into a
 * rectangle with cell steps, and its two path methods supply the lines outside and inside the
 * grid. Nothing derived is cached between draws.
 */
#include "pager/DashboardEditingGrid.h"

#include <algorithm>
#include <cmath>

#include "grid/GridLayoutEngine.h"
#include "grid/GridLayoutStyle.h"
#include "platform/graphics/Painter.h"

namespace vintrel {

using graphics::Path;
using graphics::Point;
using graphics::Rect;

// Each cell takes half a gap from either side, so the rectangle starts half a gap before the first
// item. With items 80 wide, gaps of 20 and 9 columns, cellWidth is 100 and the rectangle is 900
// wide, starting 10 left of the first item.
DashboardEditingGridLayout::DashboardEditingGridLayout(const GridGeometry& geometry, const Rect& viewportFrame)
    : cellWidth(geometry.itemSize.width + geometry.columnSpacing),
      cellHeight(geometry.itemSize.height + geometry.rowSpacing),
      columns(geometry.gridSize.columns),
      rows(geometry.gridSize.rows) {
    // The geometry measures its top upward from the viewport's bottom; the canvas runs down.
    gridRect = Rect(viewportFrame.minX() + geometry.gridOriginX - geometry.columnSpacing / 2,
                    viewportFrame.maxY() - geometry.gridTop - geometry.rowSpacing / 2,
                    cellWidth * static_cast<double>(columns), cellHeight * static_cast<double>(rows));
}

Path DashboardEditingGridLayout::exteriorPath(graphics::Size size) const {
    Path path;
    // Guards the divisions below; written as a negation so that NaN is rejected along with zero
    // and negative steps.
    if (!(cellWidth > 0) || !(cellHeight > 0)) return path;
    const double W = size.width, H = size.height;
    const double minX = gridRect.minX(), minY = gridRect.minY(), maxX = gridRect.maxX(), maxY = gridRect.maxY();
    auto line = [&](Point a, Point b) {
        path.moveTo(a);
        path.lineTo(b);
    };
    // Lines are numbered from the grid's left edge: 0 is that edge and `columns` the right one.
    // With minX 50, cellWidth 100 and W 1000 the range is -1 to 10; both ends fall off the canvas
    // (x = -50 and 1050) and are skipped below.
    const auto firstColumn = static_cast<std::int64_t>(std::floor(-minX / cellWidth));
    const auto lastColumn = static_cast<std::int64_t>(std::ceil((W - minX) / cellWidth));
    for (std::int64_t i = firstColumn; i <= lastColumn; ++i) {
        const double x = minX + cellWidth * static_cast<double>(i);
        if (x < 0 || x > W) continue;
        // A line that meets the grid, its two edges included, is cut into the parts above and
        // below it. A part is left out when the grid reaches the canvas edge on that side.
        if (i >= 0 && i <= columns) {
            if (minY > 0) line({x, 0}, {x, minY});
            if (H > maxY) line({x, maxY}, {x, H});
        } else {
            line({x, 0}, {x, H});
        }
    }
    const auto firstRow = static_cast<std::int64_t>(std::floor(-minY / cellHeight));
    const auto lastRow = static_cast<std::int64_t>(std::ceil((H - minY) / cellHeight));
    for (std::int64_t j = firstRow; j <= lastRow; ++j) {
        const double y = minY + cellHeight * static_cast<double>(j);
        if (y < 0 || y > H) continue;
        // Same split for rows: the pieces left and right of the grid, or the full width for lines
        // above or below it.
        if (j >= 0 && j <= rows) {
            if (minX > 0) line({0, y}, {minX, y});
            if (W > maxX) line({maxX, y}, {W, y});
        } else {
            line({0, y}, {W, y});
        }
    }
    return path;
}

Path DashboardEditingGridLayout::divisionsPath() const {
    Path path;
    // Runs from 1 to columns - 1 because the outline is stroked separately; a single column gives
    // no vertical line.
    for (std::int64_t i = 1; i < columns; ++i) {
        const double x = gridRect.minX() + cellWidth * static_cast<double>(i);
        path.moveTo({x, gridRect.minY()});
        path.lineTo({x, gridRect.maxY()});
    }
    for (std::int64_t j = 1; j < rows; ++j) {
        const double y = gridRect.minY() + cellHeight * static_cast<double>(j);
        path.moveTo({gridRect.minX(), y});
        path.lineTo({gridRect.maxX(), y});
    }
    return path;
}

void DashboardEditingGrid::setGridSize(const GridSize& size) {
    if (size == gridSize_) return;
    gridSize_ = size;
    setNeedsDisplay();
}

void DashboardEditingGrid::setViewportFrame(const Rect& frame) {
    if (frame == viewportFrame_) return;
    viewportFrame_ = frame;
    setNeedsDisplay();
}

void DashboardEditingGrid::setTopInset(double inset) {
    if (inset == topInset_) return;
    topInset_ = inset;
    setNeedsDisplay();
}

void DashboardEditingGrid::setBottomInset(double inset) {
    if (inset == bottomInset_) return;
    bottomInset_ = inset;
    setNeedsDisplay();
}

void DashboardEditingGrid::drawLattice(graphics::Painter& painter, graphics::Size size, double displayScale) const {
    if (!(viewportFrame_.width() > 0) || !(viewportFrame_.height() > 0)) return;
    const GridGeometry geometry =
        GridLayoutEngine{gridSize_}.geometry(viewportFrame_.size, GridLayoutStyle::pageGrid(topInset_, bottomInset_));
    const DashboardEditingGridLayout layout(geometry, viewportFrame_);
    graphics::StrokeStyle stroke;
    // At scale 2 this is 0.5 points, one pixel. Scales below 1 count as 1, which also prevents a
    // division by zero.
    stroke.width = 1 / std::max(displayScale, 1.0);
    graphics::StrokeStyle dashed = stroke;
    dashed.dashes = {4, 5};
    painter.stroke(layout.exteriorPath(size), graphics::Color::white(1, 0.28), dashed);
    painter.stroke(layout.divisionsPath(), graphics::Color::white(1, 0.38), stroke);
    // Stroked last, so the outline lies over the ends of the lines that touch it.
    painter.stroke(Path::rect(layout.gridRect), graphics::Color::white(1, 0.68), stroke);
}

void DashboardEditingGrid::draw(graphics::Painter& painter, const Rect&) {
    drawLattice(painter, bounds().size, backingScaleFactor());
}

}  // namespace vintrel
