#pragma once
#include <optional>
#include <vector>

#include "document/GridPoint.h"
#include "document/Identifier.h"
#include "store/ResolvedBlockApplication.h"

namespace vintrel {

// The order an opened block would take if its dragged application were dropped on a cell: the
// block read as rows of four, the dragged application taken out and put back at the target's
// reading index. Pure arithmetic, so a pointer that keeps crossing cells costs no layout.
namespace BlockApplicationReorder {

struct Preview {
    // Every application with its origin renumbered in reading order.
    std::vector<ResolvedBlockApplication> applications;
    // Where the dragged application lands.
    GridPoint draggedOrigin;
};

// `applications` sorted by origin (row, column, then the placement id's text), ascending and
// stable.
std::vector<ResolvedBlockApplication> readingOrder(std::vector<ResolvedBlockApplication> applications);

// The block with `dragged` moved to `target`; none when `dragged` is not in the block. A
// target behind the last application appends.
std::optional<Preview> preview(const std::vector<ResolvedBlockApplication>& applications, const PlacementID& dragged,
                               const GridPoint& target);

// The reading index of `origin`, clamped to 0 … `count`, and back to an origin.
std::int64_t clampedIndex(const GridPoint& origin, std::int64_t count);
GridPoint originAt(std::int64_t index);

}  // namespace BlockApplicationReorder

}  // namespace vintrel
