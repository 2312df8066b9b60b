/*
 * Lays equal cells out in rows for a given width and fits the captions under them. The constructor
 * settles the column count first, because the grid's width and then the side insets follow from
 * it. The slot count and the caption widths are both computed from those stored values, so they
 * agree on which row a cell index falls in.
 */
#include "grid/ExpandedBlockGridGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "document/Hashing.h"
#include "grid/BlockApplicationCaptionGeometry.h"
#include "grid/GridCells.h"

namespace vintrel {

namespace {

constexpr double kMargin = 26;
constexpr double kNominalCellWidth = 126;
// Keeps a count that should land on a whole number from dropping below it by rounding.
constexpr double kFloorTolerance = 0.000001;

// Clamps instead of wrapping, so a huge stored origin gives the largest 64-bit count and not a
// negative one.
std::int64_t saturated(gridcells::WideInt value) {
    constexpr auto maxValue = std::numeric_limits<std::int64_t>::max();
    constexpr auto minValue = std::numeric_limits<std::int64_t>::min();
    return value > maxValue ? maxValue : value < minValue ? minValue : static_cast<std::int64_t>(value);
}

}  // namespace

ExpandedBlockGridGeometry::ExpandedBlockGridGeometry(double availableWidth, const GridGeometry& mainGrid,
                                                     std::optional<std::int64_t> columns)
    : itemSize(mainGrid.itemSize), columnSpacing(mainGrid.columnSpacing), rowSpacing(mainGrid.rowSpacing) {
    const double iw = itemSize.width;
    const double width = std::max(availableWidth, iw);
    // A given count is taken as it is, even below 1, so both methods below test for that before
    // they divide by it.
    if (columns) {
        columnCount = *columns;
    } else {
        // n columns need n widths but only n − 1 gaps, so one gap is added before dividing: width
        // 580 with cells of 100 and gaps of 20 gives 600 / 120 = 5. The divisor is at least 1,
        // which rules out division by zero.
        const double fitting = std::floor((width + columnSpacing) / std::max(iw + columnSpacing, 1.0) + kFloorTolerance);
        columnCount = gridcells::clampedCount(fitting, 1);
    }
    gridWidth = iw * static_cast<double>(columnCount) + columnSpacing * (static_cast<double>(columnCount) - 1);
    // Spare width is halved between the sides, on top of the margin: 620 around a grid of 580
    // gives 20 + 26 = 46. A given column count wider than the room leaves just the margin.
    horizontalContentInset = std::max(width - gridWidth, 0.0) * 0.5 + kMargin;
    verticalContentInset = std::max(rowSpacing, kMargin);
}

std::int64_t ExpandedBlockGridGeometry::slotCount(const std::vector<GridPoint>& occupiedOrigins, bool isEditing) const {
    // A caller-given count below 1 shows no cells rather than dividing by it.
    if (columnCount < 1) return 0;
    // Block cells come from stored documents, so the arithmetic is done wide enough for any
    // 64-bit origin and the result saturates.
    gridcells::WideInt last = -1;
    // Origins count four cells to a row whatever `columnCount` is: column 3, row 1 is index 7.
    for (const auto& origin : occupiedOrigins)
        last = std::max(last, static_cast<gridcells::WideInt>(origin.column) + static_cast<gridcells::WideInt>(origin.row) * 4);
    // Rounds up to whole rows: index 7 in 5 columns gives 12 / 5 = 2 rows, so 10 slots, or 15
    // while editing. With no origins `last` stays −1 and the division gives 0, hence the minimum
    // of one row.
    gridcells::WideInt rows = (last + columnCount) / columnCount;
    if (rows < 1) rows = 1;
    if (isEditing) rows += 1;
    return saturated(rows * columnCount);
}

std::unordered_map<std::int64_t, double> ExpandedBlockGridGeometry::applicationCaptionWidths(
    const std::vector<Item>& items, double minimumSpacing) const {
    std::unordered_map<std::int64_t, double> widths;
    if (columnCount < 1) return widths;
    const double scale = itemSize.width / kNominalCellWidth;
    // Captions may reach into the spare width beside the grid but not into the margin.
    const double slack = std::max(horizontalContentInset - kMargin, 0.0);
    const BlockApplicationCaptionGeometry::Bounds bounds{-slack, gridWidth + slack};

    std::map<std::int64_t, std::vector<Item>> rows;
    for (const auto& item : items) rows[item.index / columnCount].push_back(item);
    for (auto& [row, rowItems] : rows) {
        // The fitting compares only adjacent entries, so they must stand in column order. Items
        // sharing an index share a centre, have no room between them and get width 0.
        std::stable_sort(rowItems.begin(), rowItems.end(), [](const Item& a, const Item& b) { return a.index < b.index; });
        std::vector<double> centres, natural;
        for (const auto& item : rowItems) {
            const auto column = static_cast<double>(item.index % columnCount);
            centres.push_back(itemSize.width * 0.5 + (itemSize.width + columnSpacing) * column);
            natural.push_back(item.naturalWidth * scale);
        }
        const auto fitted = BlockApplicationCaptionGeometry::rowWidths(centres, natural, minimumSpacing * scale, bounds);
        for (std::size_t i = 0; i < rowItems.size(); ++i) widths[rowItems[i].index] = fitted[i];
    }
    return widths;
}

}  // namespace vintrel

std::size_t std::hash<vintrel::ExpandedBlockGridGeometry>::operator()(
    const vintrel::ExpandedBlockGridGeometry& g) const noexcept {
    std::size_t seed = 0;
    vintrel::hashAppend(seed, g.itemSize.width == 0 ? 0.0 : g.itemSize.width);
    vintrel::hashAppend(seed, g.itemSize.height == 0 ? 0.0 : g.itemSize.height);
    vintrel::hashAppend(seed, g.columnCount);
    for (double v : {g.columnSpacing, g.rowSpacing, g.gridWidth, g.horizontalContentInset, g.verticalContentInset})
        vintrel::hashAppend(seed, v == 0 ? 0.0 : v);  // −0 == +0, so they must hash alike
    return seed;
}
