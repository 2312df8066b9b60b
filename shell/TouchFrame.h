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
        std::size_t h = std::hash<double>()(f.timestamp);
        for (const auto& t : f.touches)
            h ^= std::hash<vintrel::TouchPoint>()(t) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};
