/*
 * Maps each resize handle to the edges it moves and works out what a drag does to a block. The
 * movesLeft, movesRight, movesTop and movesBottom tests drive everything else: center places the
 * handle, resizing moves whole-cell edges, and liveFrame moves the edges of the real rectangle. A
 * corner moves two edges and an edge handle one, so the same four steps serve all eight handles.
 * Nothing is stored between calls.
 */
#include "blocks/BlockResizeHandle.h"

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

using H = BlockResizeHandle;

// Whole cells a translation covers, halves away from zero. The result is bounded so that no
// out-of-range double ever becomes an integer; the edges are clamped to the grid afterwards,
// so any bound beyond the largest grid changes nothing.
std::int64_t cellDelta(double translation, double pitch) {
    if (!std::isfinite(translation) || !std::isfinite(pitch) || pitch == 0) return 0;
    // With a pitch of 110, a translation of 54 gives 0 cells, 55 gives 1 and -55 gives -1.
    const double cells = std::round(translation / pitch);
    // Two finite numbers can still divide to infinity when the pitch is tiny, so the quotient is
    // tested again.
    if (!std::isfinite(cells)) return 0;
    constexpr double bound = 1 << 20;
    return static_cast<std::int64_t>(std::clamp(cells, -bound, bound));
}

}  // namespace

std::string_view rawValue(BlockResizeHandle handle) {
    switch (handle) {
        case H::topLeft: return "topLeft";
        case H::topRight: return "topRight";
        case H::bottomRight: return "bottomRight";
        case H::bottomLeft: return "bottomLeft";
        case H::top: return "top";
        case H::right: return "right";
        case H::bottom: return "bottom";
        case H::left: return "left";
    }
    return {};
}

std::optional<BlockResizeHandle> blockResizeHandle(std::string_view raw) {
    for (auto handle : kAllBlockResizeHandles)
        if (rawValue(handle) == raw) return handle;
    return std::nullopt;
}

bool isCorner(BlockResizeHandle h) { return h == H::topLeft || h == H::topRight || h == H::bottomRight || h == H::bottomLeft; }
bool movesLeft(BlockResizeHandle h) { return h == H::topLeft || h == H::bottomLeft || h == H::left; }
bool movesRight(BlockResizeHandle h) { return h == H::topRight || h == H::bottomRight || h == H::right; }
bool movesTop(BlockResizeHandle h) { return h == H::topLeft || h == H::topRight || h == H::top; }
bool movesBottom(BlockResizeHandle h) { return h == H::bottomRight || h == H::bottomLeft || h == H::bottom; }

graphics::Point center(BlockResizeHandle handle, const graphics::Rect& rect) {
    const double limit = isCorner(handle) ? 12 : 5;
    // On a side 40 long a corner sits 10 in, since a quarter is less than 12; from 48 upwards the
    // full 12 applies.
    const double dx = std::min(rect.width() * 0.25, limit);
    const double dy = std::min(rect.height() * 0.25, limit);
    double x = rect.midX();
    if (movesLeft(handle)) x = rect.minX() + dx;
    if (movesRight(handle)) x = rect.maxX() - dx;
    double y = rect.midY();
    // The y axis points up, so the top edge is maxY.
    if (movesTop(handle)) y = rect.maxY() - dy;
    if (movesBottom(handle)) y = rect.minY() + dy;
    return {x, y};
}

BlockResizeProposal resizing(BlockResizeHandle handle, const GridPlacement& placement, graphics::Point translation,
                             const GridGeometry& geometry) {
    const std::int64_t columnDelta =
        cellDelta(translation.x, geometry.itemSize.width + geometry.columnSpacing);
    // Rows count downwards while y grows upwards, hence the minus: dragging up gives a negative
    // row delta.
    const std::int64_t rowDelta = cellDelta(-translation.y, geometry.itemSize.height + geometry.rowSpacing);

    std::int64_t left = placement.origin.column;
    std::int64_t top = placement.origin.row;
    // Right and bottom are exclusive edges, one past the last cell, so a span is a plain
    // difference.
    std::int64_t right = left + placement.span.columns;
    std::int64_t bottom = top + placement.span.rows;
    const std::int64_t columns = geometry.gridSize.columns;
    const std::int64_t rows = geometry.gridSize.rows;

    // The opposite edge limits last, leaving at least one column. With left 2, right 4 and a delta
    // of 5, max(0, 7) is 7 and min(3, 7) is 3. A delta of -5 stops at 0.
    if (movesLeft(handle)) left = std::min(right - 1, std::max<std::int64_t>(0, left + columnDelta));
    if (movesRight(handle)) right = std::min(columns, std::max(left + 1, right + columnDelta));
    if (movesTop(handle)) top = std::min(bottom - 1, std::max<std::int64_t>(0, top + rowDelta));
    if (movesBottom(handle)) bottom = std::min(rows, std::max(top + 1, bottom + rowDelta));
    return {GridPoint{left, top}, GridSpan{right - left, bottom - top}};
}

std::optional<graphics::Rect> liveFrame(BlockResizeHandle handle, const GridPlacement& placement,
                                        graphics::Point translation, const GridGeometry& geometry) {
    const auto frame = geometry.frame(placement.origin, placement.span);
    if (!frame) return std::nullopt;
    const double dx = std::isfinite(translation.x) ? translation.x : 0;
    const double dy = std::isfinite(translation.y) ? translation.y : 0;
    const double itemWidth = geometry.itemSize.width;
    const double itemHeight = geometry.itemSize.height;
    const double columns = static_cast<double>(geometry.gridSize.columns);
    const double rows = static_cast<double>(geometry.gridSize.rows);
    // There is one gap fewer than there are columns: four of 100 with gaps of 10 reach 430 past
    // the origin.
    const double gridRight = geometry.gridOriginX + itemWidth * columns + geometry.columnSpacing * std::max(columns - 1, 0.0);
    const double gridBottom = geometry.gridTop - (itemHeight * rows + geometry.rowSpacing * std::max(rows - 1, 0.0));

    double minX = frame->minX(), maxX = frame->maxX(), minY = frame->minY(), maxY = frame->maxY();
    // The grid edge is applied first and the one-item minimum last, so the minimum wins if the two
    // conflict. The opposite edge stays where it was.
    if (movesLeft(handle)) minX = std::min(maxX - itemWidth, std::max(geometry.gridOriginX, minX + dx));
    if (movesRight(handle)) maxX = std::max(minX + itemWidth, std::min(gridRight, maxX + dx));
    if (movesTop(handle)) maxY = std::max(minY + itemHeight, std::min(geometry.gridTop, maxY + dy));
    if (movesBottom(handle)) minY = std::min(maxY - itemHeight, std::max(gridBottom, minY + dy));
    return graphics::Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace vintrel
