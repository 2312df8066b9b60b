#include "grid/ExpandedBlockPanelGeometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "document/Hashing.h"
#include "grid/GridCells.h"

namespace vintrel {

namespace {

constexpr double kCanvasMargin = 128;  // 64 on each side
constexpr double kLargestWidth = 1050;
constexpr double kLargestHeight = 775;
constexpr double kSideInsets = 52;  // 26 on each side of the cell grid
constexpr double kLeastVerticalInset = 26;
constexpr double kFitTolerance = 0.01;
// Keeps a count that should land on a whole number from dropping below it by rounding.
constexpr double kPanelFloorTolerance = 0.000001;
constexpr std::int64_t kLeastCount = 3;

struct Choice {
    std::int64_t columns;
    std::int64_t rows;

    std::int64_t larger() const { return std::max(columns, rows); }
    gridcells::WideInt area() const { return static_cast<gridcells::WideInt>(columns) * rows; }
    std::int64_t skew() const { return columns > rows ? columns - rows : rows - columns; }

    // Smaller larger side, then smaller area, then closer to square, then more columns.
    bool isBetterThan(const Choice& other) const {
        if (larger() != other.larger()) return larger() < other.larger();
        if (area() != other.area()) return area() < other.area();
        if (skew() != other.skew()) return skew() < other.skew();
        return columns > other.columns;
    }
};

}  // namespace

ExpandedBlockPanelGeometry::ExpandedBlockPanelGeometry(const graphics::Size& canvasSize, const GridGeometry& mainGrid,
                                                       std::int64_t occupiedSlotCount, bool addsEditingRow,
                                                       double headerHeight, double minimumWidth) {
    const double iw = mainGrid.itemSize.width;
    const double ih = mainGrid.itemSize.height;
    const double cs = mainGrid.columnSpacing;
    const double rs = mainGrid.rowSpacing;

    maximumWidth = std::max(std::min(canvasSize.width - kCanvasMargin, kLargestWidth), 1.0);
    maximumHeight = std::max(std::min(canvasSize.height - kCanvasMargin, kLargestHeight), 1.0);
    const double verticalInset = std::max(rs, kLeastVerticalInset);

    const std::int64_t maxColumns = gridcells::clampedCount(
        std::floor((maximumWidth - kSideInsets + cs) / std::max(cs + iw, 1.0) + kPanelFloorTolerance), kLeastCount);
    const std::int64_t maxRows = gridcells::clampedCount(
        std::floor((rs + maximumHeight - headerHeight - 2 * verticalInset) / std::max(rs + ih, 1.0) + kPanelFloorTolerance),
        kLeastCount);

    const auto panelWidth = [&](std::int64_t c) {
        return std::max(iw * static_cast<double>(c) + cs * static_cast<double>(c - 1) + kSideInsets, minimumWidth);
    };
    const auto panelHeight = [&](std::int64_t r) {
        return 2 * verticalInset + headerHeight + ih * static_cast<double>(r) + rs * static_cast<double>(r - 1);
    };
    const std::int64_t slots = std::max<std::int64_t>(occupiedSlotCount, 0);
    const std::int64_t editingRow = addsEditingRow ? 1 : 0;
    // With non-negative cells and gaps the panel only grows with more columns or rows, so
    // once a size is too large every later one is too.
    const bool widthGrows = iw >= 0 && cs >= 0;
    const bool heightGrows = ih >= 0 && rs >= 0;

    // Candidates in order, columns outer. Only pairs that could beat the current choice are
    // visited: a pair whose larger side exceeds the choice's cannot, nor can a second row
    // count for the same columns (more rows is a larger side or a larger area).
    std::optional<Choice> choice;
    for (std::int64_t c = kLeastCount; c <= maxColumns; ++c) {
        if (choice && c > choice->larger()) break;
        if (!(panelWidth(c) <= maximumWidth + kFitTolerance)) {
            if (widthGrows) break;
            continue;
        }
        const std::int64_t neededRows = std::max<std::int64_t>(slots / c + (slots % c != 0 ? 1 : 0), 1) + editingRow;
        for (std::int64_t r = std::max(kLeastCount, neededRows); r <= maxRows; ++r) {
            if (choice && r > choice->larger()) break;
            if (panelHeight(r) <= maximumHeight + kFitTolerance) {
                const Choice candidate{c, r};
                if (!choice || candidate.isBetterThan(*choice)) choice = candidate;
                break;
            }
            if (heightGrows) break;
        }
    }

    if (choice) {
        width = std::min(maximumWidth, panelWidth(choice->columns));
        height = std::min(maximumHeight, panelHeight(choice->rows));
        columnCount = choice->columns;
        rowCount = choice->rows;
    } else {
        width = maximumWidth;
        height = maximumHeight;
        columnCount = maxColumns;
        rowCount = maxRows;
    }
}

}  // namespace vintrel

std::size_t std::hash<vintrel::ExpandedBlockPanelGeometry>::operator()(
    const vintrel::ExpandedBlockPanelGeometry& g) const noexcept {
    std::size_t seed = 0;
    for (double v : {g.width, g.height, g.maximumWidth, g.maximumHeight})
        vintrel::hashAppend(seed, v == 0 ? 0.0 : v);  // −0 == +0, so they must hash alike
    vintrel::hashAppend(seed, g.columnCount);
    vintrel::hashAppend(seed, g.rowCount);
    return seed;
}
