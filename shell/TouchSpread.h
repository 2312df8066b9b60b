#pragma once
#include <vector>

#include "document/Hashing.h"
#include "shell/TouchPoint.h"

namespace vintrel {

// How far a hand's fingers are spread: the mean distance of the fingers from their centroid.
// The pad is wider than it is tall, so horizontal distances are weighted to count like
// vertical ones. The recogniser and the raw direction tracker both measure pinches with it.
struct TouchSpread {
    static constexpr double padAspectRatio = 1.6;

    double x = 0;  // the centroid
    double y = 0;
    double radius = 0;

    // `points` must not be empty.
    static TouchSpread of(const std::vector<TouchPoint>& points, double horizontalWeight = padAspectRatio);

    friend bool operator==(const TouchSpread&, const TouchSpread&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::TouchSpread> {
    std::size_t operator()(const vintrel::TouchSpread& s) const noexcept {
        std::size_t seed = 0;
        for (double d : {s.x, s.y, s.radius})
            vintrel::hashAppend(seed, d);
        return seed;
    }
};
