/*
 * Averages the points into a centroid, then averages their weighted distances from it: two points
 * 0.2 apart horizontally give 1.6 × 0.1 = 0.16.
 */
#include "shell/TouchSpread.h"

#include <cmath>

namespace vintrel {

TouchSpread TouchSpread::of(const std::vector<TouchPoint>& points, double horizontalWeight) {
    const double n = static_cast<double>(points.size());
    double cx = 0, cy = 0;
    for (const auto& p : points) {
        cx += p.x;
        cy += p.y;
    }
    cx /= n;
    cy /= n;
    double radius = 0;
    for (const auto& p : points)
        radius += std::hypot(horizontalWeight * (p.x - cx), p.y - cy);
    return {cx, cy, radius / n};
}

}  // namespace vintrel
