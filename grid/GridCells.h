#pragma once
#include <cstdint>
#include <limits>

#include "document/GridPlacement.h"
#include "document/GridPoint.h"
#include "document/GridSize.h"
#include "document/GridSpan.h"

// Cell arithmetic shared by the grid algorithms. Stored documents may hold any 64-bit
// origins and spans (validation runs later), so nothing here ever forms origin + span:
// every test is written as a difference of ordered values, taken in unsigned arithmetic
// where the exact difference can exceed the signed range.
namespace vintrel::gridcells {

// Wide enough for the product or sum of any two 64-bit values, so stored extremes can be
// compared exactly.
__extension__ typedef __int128 WideInt;

// Whether [a, a + n) and [b, b + m) share a whole number; an empty extent shares none.
constexpr bool extentsOverlap(std::int64_t a, std::int64_t n, std::int64_t b, std::int64_t m) {
    if (n < 1 || m < 1) return false;
    // With a ≤ b the true difference b − a lies in 0 … 2⁶⁴ − 1, which uint64 holds exactly.
    if (a <= b) return static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a) < static_cast<std::uint64_t>(n);
    return static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b) < static_cast<std::uint64_t>(m);
}

// Whether two rectangles of cells have at least one cell in common.
constexpr bool overlaps(const GridPoint& originA, const GridSpan& spanA, const GridPoint& originB,
                        const GridSpan& spanB) {
    return extentsOverlap(originA.column, spanA.columns, originB.column, spanB.columns) &&
           extentsOverlap(originA.row, spanA.rows, originB.row, spanB.rows);
}

// Whether the placement's rectangle includes the cell.
constexpr bool covers(const GridPlacement& placement, const GridPoint& cell) {
    return overlaps(placement.origin, placement.span, cell, GridSpan{1, 1});
}

// Whether the span fits the grid at some origin: 1 ≤ columns ≤ C and 1 ≤ rows ≤ R.
constexpr bool fitsAtAll(const GridSize& grid, const GridSpan& span) {
    return span.columns >= 1 && span.rows >= 1 && span.columns <= grid.columns && span.rows <= grid.rows;
}

// Reading order of placements: origin row, then origin column.
constexpr bool readsBefore(const GridPlacement& a, const GridPlacement& b) {
    if (a.origin.row != b.origin.row) return a.origin.row < b.origin.row;
    return a.origin.column < b.origin.column;
}

// A count or index computed in floating point (already floored or rounded), clamped to
// lower … upper before it becomes an integer; NaN gives the lower bound.
constexpr std::int64_t clampedCount(double value, std::int64_t lower,
                                    std::int64_t upper = std::numeric_limits<std::int64_t>::max() / 4) {
    if (!(value > static_cast<double>(lower))) return lower;
    if (value >= static_cast<double>(upper)) return upper;
    return static_cast<std::int64_t>(value);
}

}  // namespace vintrel::gridcells
