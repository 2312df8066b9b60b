#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "document/GridPoint.h"
#include "grid/GridGeometry.h"
#include "platform/graphics/Geometry.h"

namespace vintrel {

// The grid of application cells inside an open block's panel. Cells have the page grid's
// scaled size and spacing, so an application looks the same on the page and in the block.
// Also a key of the caption-width cache, hence the plain equality and hashing.
struct ExpandedBlockGridGeometry {
    // One application of the grid: its row-major position over `columnCount` columns and
    // the width its caption needs at the nominal 126-point cell.
    struct Item {
        std::int64_t index = 0;
        double naturalWidth = 0;
    };

    graphics::Size itemSize;
    std::int64_t columnCount = 1;
    double columnSpacing = 0;
    double rowSpacing = 0;
    double gridWidth = 0;
    double horizontalContentInset = 0;  // 26 plus half the width left beside the grid
    double verticalContentInset = 0;    // at least 26

    ExpandedBlockGridGeometry() = default;
    // `columnCount`, when given, is used as it is; otherwise as many columns as fit.
    ExpandedBlockGridGeometry(double availableWidth, const GridGeometry& mainGrid,
                              std::optional<std::int64_t> columnCount = std::nullopt);

    // How many cells the grid shows: whole rows up to the last occupied block cell (block
    // cells are four columns wide whatever this grid shows), at least one row, and one
    // more row while editing.
    std::int64_t slotCount(const std::vector<GridPoint>& occupiedOrigins, bool isEditing) const;

    // Caption width per item index, fitted row by row so neighbouring captions never
    // collide; captions may reach into the slack beside the grid but not its 26-point margins.
    std::unordered_map<std::int64_t, double> applicationCaptionWidths(const std::vector<Item>& items,
                                                                      double minimumSpacing) const;

    friend bool operator==(const ExpandedBlockGridGeometry&, const ExpandedBlockGridGeometry&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::ExpandedBlockGridGeometry> {
    std::size_t operator()(const vintrel::ExpandedBlockGridGeometry& g) const noexcept;
};
