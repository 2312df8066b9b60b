#pragma once
#include <cstdint>
#include <functional>

#include "document/Hashing.h"

namespace vintrel {

// One finger on the trackpad. Positions are normalised to the pad (0…1 on each axis); consumers
// use only differences, distances and magnitudes, so the origin corner does not matter.
struct TouchPoint {
    std::int32_t id = 0;  // stays the same in every frame while the finger stays down
    double x = 0;
    double y = 0;

    friend bool operator==(const TouchPoint&, const TouchPoint&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::TouchPoint> {
    std::size_t operator()(const vintrel::TouchPoint& p) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, p.id);
        vintrel::hashAppend(seed, p.x);
        vintrel::hashAppend(seed, p.y);
        return seed;
    }
};
