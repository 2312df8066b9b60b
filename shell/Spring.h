#pragma once
#include <functional>

#include "document/Hashing.h"

namespace vintrel {

// The critically damped spring that moves the launcher's progress between hidden (0) and
// shown (1). A plain value: the controller keeps one while an animation runs and steps it from
// the display link.
struct Spring {
    double value = 0;      // the current progress; not clamped, a fast release may overshoot
    double velocity = 0;   // progress per second
    double target = 0;
    double response = 0.3; // seconds

    // Advances by `dt` seconds; returns true once settled, with value and velocity then exactly
    // at the target and 0. Steps longer than 1/30 s are shortened, so a stalled frame slows the
    // animation instead of making it jump.
    bool advance(double dt);

    friend bool operator==(const Spring&, const Spring&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::Spring> {
    std::size_t operator()(const vintrel::Spring& s) const noexcept {
        std::size_t seed = 0;
        for (double d : {s.value, s.velocity, s.target, s.response})
            vintrel::hashAppend(seed, d);
        return seed;
    }
};
