#pragma once
#include <cstdint>
#include <functional>

#include "document/Hashing.h"

namespace vintrel {

// One cell, counted from zero from the top-left cell: columns to the right, rows downwards.
struct GridPoint {
    std::int64_t column = 0;
    std::int64_t row = 0;

    friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::GridPoint> {
    std::size_t operator()(const vintrel::GridPoint& p) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, p.column);
        vintrel::hashAppend(seed, p.row);
        return seed;
    }
};
