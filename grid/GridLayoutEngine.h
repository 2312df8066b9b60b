#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "document/DashboardPage.h"
#include "document/GridPlacement.h"
#include "document/GridPoint.h"
#include "document/GridSize.h"
#include "document/GridSpan.h"
#include "document/Identifier.h"
#include "grid/GridGeometry.h"
#include "grid/GridLayoutStyle.h"

namespace vintrel {

// The page-grid algorithms: fitting the grid into a view, cell lookup, free-cell search,
// placement with displacement and compaction. A plain value made from the document's grid
// size wherever it is needed; every operation is a pure function of its arguments and
// returns new values, so a refused operation leaves the caller's pages as they were.
struct GridLayoutEngine {
    GridSize gridSize;

    // The grid fitted into a view of `size`, scaled uniformly and centred in the usable area.
    GridGeometry geometry(const graphics::Size& size, const GridLayoutStyle& style) const;

    // The first placement in the page's list whose cells include `point`.
    std::optional<GridPlacement> placement(const GridPoint& point, const DashboardPage& page) const;

    // Whether `span` fits the grid at `origin` and overlaps no placement of the page other
    // than the one identified by `excluding`.
    bool canPlace(const GridSpan& span, const GridPoint& origin, const DashboardPage& page,
                  const std::optional<PlacementID>& excluding = std::nullopt) const;

    // The first free origin for `span` in row-major order.
    std::optional<GridPoint> firstAvailableOrigin(const GridSpan& span, const DashboardPage& page) const;

    // The free origin closest to `near` (which may lie outside the grid); of equally close
    // origins the earlier one in row-major order.
    std::optional<GridPoint> nearestAvailableOrigin(const GridSpan& span, const GridPoint& near,
                                                    const DashboardPage& page) const;

    // The pages after putting `placement` (its identifier, item and span) at `origin` on
    // the page `pageID`, moving whatever it covers to the nearest room on the target page,
    // then on the pages after and before it by distance, and on a new last page when no page
    // has room. Absent when the move is refused.
    std::optional<std::vector<DashboardPage>> placing(const GridPlacement& placement, const PageID& pageID,
                                                      const GridPoint& origin,
                                                      const std::vector<DashboardPage>& pages) const;

    // Compaction: every placement moves towards the start of the grid in reading order,
    // then the applications flow into every cell no block covers. The same pages in the same
    // order come back (some may be empty); a refusal returns the input unchanged.
    std::vector<DashboardPage> fillingEmptySlots(const std::vector<DashboardPage>& pages) const;

    friend bool operator==(const GridLayoutEngine&, const GridLayoutEngine&) = default;

private:
    std::vector<DashboardPage> fillingApplicationGaps(const std::vector<DashboardPage>& pages) const;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::GridLayoutEngine> {
    std::size_t operator()(const vintrel::GridLayoutEngine& e) const noexcept {
        return std::hash<vintrel::GridSize>()(e.gridSize);
    }
};
