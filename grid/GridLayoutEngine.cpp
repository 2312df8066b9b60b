/*
 * Finds placements and free cells on a page, and drops an item onto a page while rehoming whatever
 * it covers. The searches try origins in row-major order and test each against the page's
 * placements. A drop works on a copy of the pages: it takes the item out, lifts the placements in
 * its way, puts the item down, then finds each lifted one a new origin through the nearest-origin
 * search. Nothing is kept between calls.
 */
#include "grid/GridLayoutEngine.h"

#include <algorithm>
#include <limits>

#include "grid/GridCells.h"

namespace vintrel {

namespace {

// Tests overlap only, not the grid's bounds, so callers must make sure the span lies inside the
// grid. The cost is one pass over the page's placements per origin tried.
bool isFree(const GridSpan& span, const GridPoint& origin, const DashboardPage& page,
            const std::optional<PlacementID>& excluding) {
    return std::none_of(page.placements.begin(), page.placements.end(), [&](const GridPlacement& other) {
        if (excluding && other.id == *excluding) return false;
        return gridcells::overlaps(origin, span, other.origin, other.span);
    });
}

// Spans of displaced placements are at least 1 × 1 (an empty span overlaps nothing), so the
// product of two positive 64-bit values fits a 128-bit one exactly.
gridcells::WideInt area(const GridSpan& span) { return static_cast<gridcells::WideInt>(span.columns) * span.rows; }

// Bigger items choose their new cells first, then reading order, then identifier text.
bool displacedBefore(const GridPlacement& a, const GridPlacement& b) {
    // A 2 × 2 item goes before a 1 × 1 one, since large spans have fewer origins to choose from
    // and small ones can use what is left.
    if (area(a.span) != area(b.span)) return area(a.span) > area(b.span);
    if (a.origin.row != b.origin.row) return a.origin.row < b.origin.row;
    if (a.origin.column != b.origin.column) return a.origin.column < b.origin.column;
    return a.id < b.id;
}

// t, t + 1, t − 1, t + 2, t − 2, …: the nearest pages first, the later one of two equally near.
std::vector<std::size_t> pagesByDistance(std::size_t t, std::size_t count) {
    // `t` must be a valid index, or the unsigned `count - t` no longer bounds the later pages.
    // With t = 1 and count = 4 the order is 1, 2, 0, 3.
    std::vector<std::size_t> order;
    order.reserve(count);
    for (std::size_t d = 0; order.size() < count; ++d) {
        if (d < count - t) order.push_back(t + d);
        if (d > 0 && d <= t) order.push_back(t - d);
    }
    return order;
}

}  // namespace

std::optional<GridPlacement> GridLayoutEngine::placement(const GridPoint& point, const DashboardPage& page) const {
    for (const auto& candidate : page.placements)
        if (gridcells::covers(candidate, point)) return candidate;
    return std::nullopt;
}

bool GridLayoutEngine::canPlace(const GridSpan& span, const GridPoint& origin, const DashboardPage& page,
                                const std::optional<PlacementID>& excluding) const {
    // Passing an item's own identifier as `excluding` lets it be tested where it overlaps its
    // present position.
    return gridSize.contains(origin, span) && isFree(span, origin, page, excluding);
}

std::optional<GridPoint> GridLayoutEngine::firstAvailableOrigin(const GridSpan& span, const DashboardPage& page) const {
    if (!gridcells::fitsAtAll(gridSize, span)) return std::nullopt;
    // The limits keep the whole span inside: a span of 2 in 6 columns tries columns 0 to 4. The
    // check above keeps them from going negative.
    for (std::int64_t row = 0; row <= gridSize.rows - span.rows; ++row)
        for (std::int64_t column = 0; column <= gridSize.columns - span.columns; ++column)
            if (isFree(span, {column, row}, page, std::nullopt)) return GridPoint{column, row};
    return std::nullopt;
}

std::optional<GridPoint> GridLayoutEngine::nearestAvailableOrigin(const GridSpan& span, const GridPoint& near,
                                                                  const DashboardPage& page) const {
    if (!gridcells::fitsAtAll(gridSize, span)) return std::nullopt;
    // The wished origin may lie anywhere, so differences are taken in floating point.
    const double wishedColumn = static_cast<double>(near.column);
    const double wishedRow = static_cast<double>(near.row);
    double bestScore = std::numeric_limits<double>::infinity();
    std::optional<GridPoint> best;
    for (std::int64_t row = 0; row <= gridSize.rows - span.rows; ++row) {
        for (std::int64_t column = 0; column <= gridSize.columns - span.columns; ++column) {
            if (!isFree(span, {column, row}, page, std::nullopt)) continue;
            // Both axes carry the same factor, so the ranking follows straight-line distance in
            // cells. One column away scores 146² = 21316, one column and one row away 42632.
            const double dy = 146.0 * (static_cast<double>(row) - wishedRow);
            const double dx = 146.0 * (static_cast<double>(column) - wishedColumn);
            const double score = dy * dy + dx * dx;
            // Strictly below: of two equally near origins the earlier in row-major order stays.
            if (score < bestScore) {
                bestScore = score;
                best = GridPoint{column, row};
            }
        }
    }
    return best;
}

std::optional<std::vector<DashboardPage>> GridLayoutEngine::placing(const GridPlacement& moved, const PageID& pageID,
                                                                    const GridPoint& origin,
                                                                    const std::vector<DashboardPage>& input) const {
    if (!gridSize.contains(origin, moved.span)) return std::nullopt;
    const auto targetIt =
        std::find_if(input.begin(), input.end(), [&](const DashboardPage& page) { return page.id == pageID; });
    if (targetIt == input.end()) return std::nullopt;
    const auto t = static_cast<std::size_t>(targetIt - input.begin());

    std::vector<DashboardPage> pages = input;
    // Removed from every page, so the item may come from another page or be new, and it cannot
    // displace itself on the target page.
    for (auto& page : pages)
        std::erase_if(page.placements, [&](const GridPlacement& p) { return p.id == moved.id; });

    std::vector<GridPlacement> displaced;
    for (const auto& p : pages[t].placements)
        if (gridcells::overlaps(origin, moved.span, p.origin, p.span)) displaced.push_back(p);
    std::stable_sort(displaced.begin(), displaced.end(), displacedBefore);
    // All displaced items leave before any is rehomed, so the cells they held that the moved item
    // does not cover are open to each of them.
    std::erase_if(pages[t].placements, [&](const GridPlacement& p) {
        return std::any_of(displaced.begin(), displaced.end(), [&](const GridPlacement& d) { return d.id == p.id; });
    });

    GridPlacement put = moved;
    put.origin = origin;
    // Must precede the rehoming below, or a displaced item could settle back under the moved one.
    pages[t].placements.push_back(put);

    for (GridPlacement item : displaced) {
        // An item larger than the grid would fit on no page, new ones included, so the whole move
        // is refused.
        if (!gridcells::fitsAtAll(gridSize, item.span)) return std::nullopt;
        std::optional<std::size_t> chosen;
        // The order is rebuilt for each item because the list may have grown; a page added for one
        // item can also take later ones.
        for (std::size_t index : pagesByDistance(t, pages.size())) {
            if (auto free = nearestAvailableOrigin(item.span, item.origin, pages[index])) {
                item.origin = *free;
                chosen = index;
                break;
            }
        }
        if (!chosen) {
            // Every page is full: a new last page takes the item where it stood.
            pages.push_back(DashboardPage{PageID::random(), {}});
            chosen = pages.size() - 1;
        }
        // Stored at once, so the next item's search sees these cells as taken.
        pages[*chosen].placements.push_back(item);
    }
    return pages;
}

}  // namespace vintrel
