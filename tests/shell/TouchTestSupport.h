#pragma once
#include <cstdint>
#include <vector>

#include "shell/TouchFrame.h"

namespace vintrel::test {

// Four fingers around (cx, cy) whose spread (mean of hypot(1.6·dx, dy)) is exactly `radius`:
// two left and right of the centre, two above and below.
inline std::vector<TouchPoint> hand(double radius, double cx = 0.5, double cy = 0.5, std::int32_t firstID = 1) {
    return {
        {firstID, cx - radius / 1.6, cy},
        {firstID + 1, cx + radius / 1.6, cy},
        {firstID + 2, cx, cy - radius},
        {firstID + 3, cx, cy + radius},
    };
}

// Three fingers with spread `radius` (left, right, above).
inline std::vector<TouchPoint> threeFingers(double radius, double cx = 0.5, double cy = 0.5) {
    std::vector<TouchPoint> h = hand(radius, cx, cy);
    h.pop_back();
    // Three points are not symmetric about (cx, cy); callers compare ratios, so only the shape matters.
    return h;
}

inline TouchFrame frame(std::vector<TouchPoint> touches, double t) { return TouchFrame{std::move(touches), t}; }

}  // namespace vintrel::test
