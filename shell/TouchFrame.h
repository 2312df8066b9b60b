#pragma once
#include <functional>
#include <vector>

#include "shell/TouchPoint.h"

namespace vintrel {

// One report of the contacts on the trackpad, delivered on the main thread.
struct TouchFrame {
    std::vector<TouchPoint> touches;  // in the order the source reported them; may be empty
    double timestamp = 0;             // seconds on the source's own clock; only differences count

    friend bool operator==(const TouchFrame&, const TouchFrame&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::TouchFrame> {
    std::size_t operator()(const vintrel::TouchFrame& f) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, f.timestamp);
        for (const auto& t : f.touches)
            vintrel::hashAppend(seed, t);
        return seed;
    }
};
