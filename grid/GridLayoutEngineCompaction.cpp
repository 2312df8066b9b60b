/*
 * Closes gaps across all pages without changing the number or order of pages. Placements are read
 * in reading order and laid out afresh, each after the one before; if that needs more pages than
 * there are, a second pass works in place and only lets items move back. Whichever layout results,
 * its blocks then stay put while the applications are dealt again into the uncovered cells. Each
 * refusal falls back to the pages that step was given.
 */
#include <algorithm>

#include "grid/GridCells.h"
#include "grid/GridLayoutEngine.h"

namespace vintrel {

namespace {

// Slots number the cells of all pages in reading order: page by page, row by row.
struct Slots {
    // With 6 columns and 4 rows perPage is 24, so slot 31 is on page 1 with remainder 7: column 1,
    // row 1. perPage must be above zero, as both conversions divide by it.
    std::int64_t columns;
    std::int64_t perPage;  // columns × rows, at most 32 × 32

    std::size_t page(std::int64_t slot) const { return static_cast<std::size_t>(slot / perPage); }
    GridPoint origin(std::int64_t slot) const {
        const std::int64_t k = slot % perPage;
        return {k % columns, k / columns};
    }
};

void sortInReadingOrder(std::vector<GridPlacement>& placements) {
    std::stable_sort(placements.begin(), placements.end(), gridcells::readsBefore);
}

bool isCovered(const GridPoint& cell, const DashboardPage& page) {
    return std::any_of(page.placements.begin(), page.placements.end(),
                       [&](const GridPlacement& p) { return gridcells::covers(p, cell); });
}

// Every placement, page after page, each page's in reading order.
std::vector<GridPlacement> itemsInReadingOrder(const std::vector<DashboardPage>& pages, bool applicationsOnly) {
    std::size_t count = 0;
    for (const auto& page : pages) count += page.placements.size();
    std::vector<GridPlacement> items;
    items.reserve(count);
    for (const auto& page : pages) {
        const auto pageStart = static_cast<std::ptrdiff_t>(items.size());
        for (const auto& p : page.placements)
            if (!applicationsOnly || p.item.isApplication()) items.push_back(p);
        // Sorts only the part this page added, so items never change places across pages. Being
        // stable, it keeps list order for items that share an origin.
        std::stable_sort(items.begin() + pageStart, items.end(), gridcells::readsBefore);
    }
    return items;
}

}  // namespace

std::vector<DashboardPage> GridLayoutEngine::fillingEmptySlots(const std::vector<DashboardPage>& pages) const {
    // Bounds the slot search and keeps perPage positive for the divisions in Slots.
    if (gridSize.columns < 1 || gridSize.columns > 32 || gridSize.rows < 1 || gridSize.rows > 32) return pages;
    const Slots slots{gridSize.columns, gridSize.columns * gridSize.rows};
    const std::vector<GridPlacement> items = itemsInReadingOrder(pages, false);

    // The flow: each item takes the first slot after the previous item's where it fits.
    std::vector<DashboardPage> flow;
    flow.reserve(pages.size());
    for (const auto& page : pages) flow.push_back(DashboardPage{page.id, {}});
    // The cursor only moves forward. That preserves reading order, but a hole left in front of a
    // large item stays open here; only applications can fill it later.
    std::int64_t cursor = 0;
    for (GridPlacement item : items) {
        const auto end = slots.perPage * static_cast<std::int64_t>(flow.size());
        std::int64_t taken = -1;
        for (std::int64_t slot = cursor; slot < end; ++slot) {
            if (canPlace(item.span, slots.origin(slot), flow[slots.page(slot)])) {
                taken = slot;
                break;
            }
        }
        // An item too large for the grid also ends up here, at the first slot of a new page. That
        // makes the flow too long, and the in-place pass then refuses the item and returns the
        // input.
        if (taken < 0) {
            flow.push_back(DashboardPage{PageID::random(), {}});
            taken = end;
        }
        item.origin = slots.origin(taken);
        flow[slots.page(taken)].placements.push_back(item);
        cursor = taken + 1;
    }

    const auto lastUsed = std::find_if(flow.rbegin(), flow.rend(), [](const DashboardPage& p) {
        return !p.placements.empty();
    });
    // Counts pages up to the last one holding anything: three pages with only the third empty give
    // 2. An added page is never empty, so passing the next check means the flow has exactly the
    // input's pages.
    const auto usedPages = static_cast<std::size_t>(flow.rend() - lastUsed);
    if (usedPages <= pages.size()) return fillingApplicationGaps(flow);

    // The flow needs a page the layout does not have. Compact in place instead: each item
    // may only move back, to the first slot between the previous item's and its own.
    std::vector<DashboardPage> working = pages;
    std::int64_t lastSlot = -1;
    bool moved = false;
    for (GridPlacement item : items) {
        const auto pageIt = std::find_if(working.begin(), working.end(), [&](const DashboardPage& page) {
            return std::any_of(page.placements.begin(), page.placements.end(),
                               [&](const GridPlacement& p) { return p.id == item.id; });
        });
        if (pageIt == working.end()) return pages;
        // An origin outside the grid names no slot of its own, so the item cannot go back to it.
        if (item.origin.column < 0 || item.origin.column >= gridSize.columns || item.origin.row < 0 ||
            item.origin.row >= gridSize.rows)
            return pages;
        const auto pageIndex = static_cast<std::int64_t>(pageIt - working.begin());
        const std::int64_t ownSlot = pageIndex * slots.perPage + item.origin.row * gridSize.columns + item.origin.column;
        // Taken out first so the item does not block itself. Items not yet handled remain at their
        // old origins and act as obstacles.
        std::erase_if(pageIt->placements, [&](const GridPlacement& p) { return p.id == item.id; });

        // When two items share an origin the range is empty, which counts as no room.
        std::int64_t taken = -1;
        // The item's own slot is included, so one with no room further back can stay where it is,
        // provided nothing overlaps it there.
        for (std::int64_t slot = lastSlot + 1; slot <= ownSlot; ++slot) {
            if (canPlace(item.span, slots.origin(slot), working[slots.page(slot)])) {
                taken = slot;
                break;
            }
        }
        // Reached when an item overlaps another or sticks out of the grid; the partly changed copy
        // is dropped.
        if (taken < 0) return pages;
        item.origin = slots.origin(taken);
        working[slots.page(taken)].placements.push_back(item);
        lastSlot = taken;
        moved = moved || taken != ownSlot;
    }
    // With nothing moved, the input goes on with its placement lists in their original order.
    if (!moved) return fillingApplicationGaps(pages);
    for (auto& page : working) sortInReadingOrder(page.placements);
    return fillingApplicationGaps(working);
}

std::vector<DashboardPage> GridLayoutEngine::fillingApplicationGaps(const std::vector<DashboardPage>& pages) const {
    const std::vector<GridPlacement> applications = itemsInReadingOrder(pages, true);
    if (applications.empty()) return pages;

    std::vector<DashboardPage> working;
    working.reserve(pages.size());
    for (const auto& page : pages) {
        DashboardPage blocksOnly{page.id, {}};
        for (const auto& p : page.placements)
            if (!p.item.isApplication()) blocksOnly.placements.push_back(p);
        working.push_back(std::move(blocksOnly));
    }

    // Runs on across pages, so applications keep their overall reading order and may move to an
    // earlier or later page.
    std::size_t next = 0;
    for (auto& page : working) {
        for (std::int64_t row = 0; row < gridSize.rows && next < applications.size(); ++row) {
            for (std::int64_t column = 0; column < gridSize.columns && next < applications.size(); ++column) {
                const GridPoint cell{column, row};
                // Applications already dealt to this page count as cover too, along with the
                // blocks.
                if (isCovered(cell, page)) continue;
                GridPlacement application = applications[next++];
                application.origin = cell;
                page.placements.push_back(application);
            }
        }
    }
    // Too few open cells for the applications: the argument is returned, so any compaction done
    // before this call is kept.
    if (next < applications.size()) return pages;
    for (auto& page : working) sortInReadingOrder(page.placements);
    return working;
}

}  // namespace vintrel
