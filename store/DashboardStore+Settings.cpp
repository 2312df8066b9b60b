#include <algorithm>

#include "grid/GridCells.h"
#include "grid/GridLayoutEngine.h"
#include "store/DashboardStore.h"
#include "store/DocumentEditing.h"

namespace vintrel {

using DocumentEditing::fail;
using Case = DashboardStoreError::Case;

DashboardDocument DashboardStore::reflowedDocument(const DashboardDocument& document, const GridSize& gridSize) {
    if (gridSize.columns < 1 || gridSize.columns > 32 || gridSize.rows < 1 || gridSize.rows > 32)
        fail(Case::invalidGridSize);
    for (const auto& page : document.pages)
        for (const auto& placement : page.placements)
            if (placement.span.columns > gridSize.columns || placement.span.rows > gridSize.rows)
                fail(Case::gridWouldClipItems);

    DashboardDocument result = document;
    result.settings.gridSize = gridSize;

    // Items that still fit keep their cells, taken in reading order so that of two items
    // competing for a cell the earlier one stays.
    struct Overflow {
        std::size_t pageIndex;
        GridPlacement placement;
    };
    std::vector<Overflow> overflow;
    for (std::size_t p = 0; p < result.pages.size(); ++p) {
        std::vector<GridPlacement> ordered = document.pages[p].placements;
        std::stable_sort(ordered.begin(), ordered.end(), DocumentEditing::inCellOrder<GridPlacement>);
        auto& kept = result.pages[p].placements;
        kept.clear();
        for (auto& placement : ordered) {
            const bool fits = gridSize.contains(placement.origin, placement.span) &&
                              std::none_of(kept.begin(), kept.end(),
                                           [&](const GridPlacement& other) {
                                               return gridcells::overlaps(placement.origin, placement.span,
                                                                          other.origin, other.span);
                                           });
            if (fits)
                kept.push_back(std::move(placement));
            else
                overflow.push_back({p, std::move(placement)});
        }
    }

    // The rest go to the first free cell of their own page or a later one.
    const GridLayoutEngine engine{gridSize};
    for (auto& entry : overflow) {
        bool placed = false;
        for (std::size_t p = entry.pageIndex; p < result.pages.size() && !placed; ++p) {
            if (auto origin = engine.firstAvailableOrigin(entry.placement.span, result.pages[p])) {
                entry.placement.origin = *origin;
                result.pages[p].placements.push_back(entry.placement);
                placed = true;
            }
        }
        if (!placed) {
            entry.placement.origin = GridPoint{0, 0};
            result.pages.push_back(DashboardPage{PageID::random(), {entry.placement}});
        }
    }

    removeEmptyPages(result);
    result.validate();
    return result;
}

GridSize DashboardStore::minimumGlobalGridSize() const {
    assertMainThread();
    GridSize minimum{1, 1};
    for (const auto& page : document().pages)
        for (const auto& placement : page.placements) {
            minimum.columns = std::max(minimum.columns, placement.span.columns);
            minimum.rows = std::max(minimum.rows, placement.span.rows);
        }
    return minimum;
}

void DashboardStore::updateSettings(const DashboardSettings& settings, const SettingsEditTiming& timing) {
    assertMainThread();
    const DashboardDocument& previous = document();

    // Within a settings session a new grid size re-flows from the layout as the session
    // found it (or as the last layout edit left it), so trying sizes back and forth never
    // wears the layout down.
    DashboardDocument base = previous;
    if (settings.gridSize != previous.settings.gridSize && settingsGridLayoutBaseline_) {
        base.settings.gridSize = settingsGridLayoutBaseline_->gridSize;
        base.pages = settingsGridLayoutBaseline_->pages;
    }
    DashboardDocument candidate =
        settings.gridSize == base.settings.gridSize ? std::move(base) : reflowedDocument(base, settings.gridSize);
    candidate.settings = settings;
    removeEmptyPages(candidate);
    candidate.validate();

    if (candidate == previous) {
        assignDocument(previous);
        return;
    }
    commit(std::move(candidate), true, true, timing);
}

}  // namespace vintrel
