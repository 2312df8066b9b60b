/*
 * Turns a requested grid point into a reading-order index, limits it to the places the packed
 * block will have, and finds the cell standing there.
 */
#include "block-drag/BlockDropLanding.h"

#include <algorithm>
#include <unordered_set>

#include "block-drag/BlockApplicationSlotView.h"

namespace vintrel::BlockDropLanding {

GridPoint landingOrigin(const std::vector<std::shared_ptr<BlockApplicationSlotView>>& cells, const GridPoint& requested,
                        const ApplicationDragPayload& payload) {
    // A set, so an application shown by two cells counts once.
    std::unordered_set<PlacementID> shown;
    for (const auto& cell : cells)
        if (cell && cell->application()) shown.insert(cell->application()->id());
    auto count = std::int64_t(shown.size());
    if (payload.source)
        if (const auto placement = payload.source->placementID(); placement && shown.contains(*placement)) --count;
    count = std::max<std::int64_t>(count, 0);
    // With six applications shown, a request for row 3, column 0 is index 12. From outside it
    // clamps to 6, column 2 of row 1; for one of the six it clamps to 5, column 1.
    const std::int64_t index = std::clamp<std::int64_t>(requested.row * kColumns + requested.column, 0, count);
    return {index % kColumns, index / kColumns};
}

std::shared_ptr<BlockApplicationSlotView> landingCell(const std::vector<std::shared_ptr<BlockApplicationSlotView>>& cells,
                                                      const GridPoint& requested, const ApplicationDragPayload& payload) {
    const GridPoint origin = landingOrigin(cells, requested, payload);
    for (const auto& cell : cells)
        if (cell && cell->window() && cell->origin == origin) return cell;
    return nullptr;
}

}  // namespace vintrel::BlockDropLanding
