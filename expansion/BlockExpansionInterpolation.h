#pragma once
#include <algorithm>

#include "platform/graphics/Geometry.h"

namespace vintrel::BlockExpansionInterpolation {

// The rectangle `progress` of the way from `from` to `to` (both standardised). Progress is
// not clamped, so a spring's overshoot carries the origin on; only a negative size is held
// at 0.
inline graphics::Rect frame(const graphics::Rect& from, const graphics::Rect& to, double progress) {
    const graphics::Rect a = from.standardized();
    const graphics::Rect b = to.standardized();
    auto mix = [progress](double x, double y) { return x + progress * (y - x); };
    return {mix(a.minX(), b.minX()), mix(a.minY(), b.minY()), std::max(mix(a.width(), b.width()), 0.0),
            std::max(mix(a.height(), b.height()), 0.0)};
}

}  // namespace vintrel::BlockExpansionInterpolation
