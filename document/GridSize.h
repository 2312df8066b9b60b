#pragma once
#include <cstdint>
#include <functional>

#include "document/GridPoint.h"
#include "document/GridSpan.h"
#include "document/Hashing.h"

namespace vintrel {

// The size of the page grid. The type accepts any values; a valid document keeps each
// dimension between 1 and 32 (checked by validation).
struct GridSize {
    std::int64_t columns = 0;
    std::int64_t rows = 0;

    // Whether the rectangle at `origin` with `span` lies inside the grid. Written with
    // differences only: origin + span is never formed, so stored extremes cannot overflow.
    constexpr bool contains(const GridPoint& origin, const GridSpan& span) const {
        return origin.column >= 0 && origin.row >= 0 && span.columns >= 1 && span.rows >= 1 &&
               columns >= origin.column && rows >= origin.row &&
               columns - origin.column >= span.columns && rows - origin.row >= span.rows;
    }

    friend bool operator==(const GridSize&, const GridSize&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::GridSize> {
    std::size_t operator()(const vintrel::GridSize& s) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, s.columns);
        vintrel::hashAppend(seed, s.rows);
        return seed;
    }
};
