#pragma once
#include <cstdint>
#include <functional>

#include "document/Hashing.h"

namespace vintrel {

// The size of a placed item in cells (width, height).
struct GridSpan {
    std::int64_t columns = 0;
    std::int64_t rows = 0;

    friend bool operator==(const GridSpan&, const GridSpan&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::GridSpan> {
    std::size_t operator()(const vintrel::GridSpan& s) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, s.columns);
        vintrel::hashAppend(seed, s.rows);
        return seed;
    }
};
