#pragma once
#include <cstdint>
#include <functional>

#include "grid/GridGeometry.h"
#include "platform/graphics/Geometry.h"

namespace vintrel {

// The size of an open block's panel and the columns and rows of cells it is sized for. The
// panel keeps 64 points of canvas free on every side, never exceeds 1050 × 775 points,
// offers at least 3 × 3 cells, and takes the smallest, most nearly square grid that holds
// every occupied slot (plus an empty row while editing when asked for).
struct ExpandedBlockPanelGeometry {
    double width = 0;
    double height = 0;
    double maximumWidth = 0;
    double maximumHeight = 0;
    std::int64_t columnCount = 0;
    std::int64_t rowCount = 0;

    ExpandedBlockPanelGeometry() = default;
    ExpandedBlockPanelGeometry(const graphics::Size& canvasSize, const GridGeometry& mainGrid,
                               std::int64_t occupiedSlotCount, bool addsEditingRow, double headerHeight,
                               double minimumWidth);

    friend bool operator==(const ExpandedBlockPanelGeometry&, const ExpandedBlockPanelGeometry&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::ExpandedBlockPanelGeometry> {
    std::size_t operator()(const vintrel::ExpandedBlockPanelGeometry& g) const noexcept;
};
