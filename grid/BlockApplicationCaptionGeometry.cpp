#include "grid/BlockApplicationCaptionGeometry.h"

#include <algorithm>
#include <cmath>

namespace vintrel::BlockApplicationCaptionGeometry {

std::vector<double> rowWidths(const std::vector<double>& centres, const std::vector<double>& naturalWidths,
                              double minimumSpacing, Bounds bounds) {
    const std::size_t n = centres.size();
    const double spacing = std::max(minimumSpacing, 0.0);
    const auto room = [&](std::size_t i, std::size_t j) {
        return std::max(0.0, std::abs(centres[i] - centres[j]) - spacing);
    };

    std::vector<double> base(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double natural = i < naturalWidths.size() ? naturalWidths[i] : 0.0;
        const double centredLimit = 2 * std::min(centres[i] - bounds.lower, bounds.upper - centres[i]);
        base[i] = std::max(0.0, std::min(natural, centredLimit));
    }
    if (n < 2) return base;

    // First pass: each neighbour claims half its own width or half the room, whichever is
    // less, and the caption may use what is left on that side.
    std::vector<double> first(n);
    for (std::size_t i = 0; i < n; ++i) {
        double a = base[i];
        if (i > 0) {
            const double g = room(i, i - 1);
            a = std::min(a, 2 * (g - std::min(g / 2, base[i - 1] / 2)));
        }
        if (i + 1 < n) {
            const double g = room(i, i + 1);
            a = std::min(a, 2 * (g - std::min(g / 2, base[i + 1] / 2)));
        }
        first[i] = a;
    }

    // Second pass, left to right: against the settled left neighbour and the right
    // neighbour's first-pass width, so two neighbours' half widths never exceed their room.
    std::vector<double> second(n);
    for (std::size_t i = 0; i < n; ++i) {
        double b = base[i];
        if (i > 0) b = std::min(b, std::max(0.0, 2 * room(i, i - 1) - second[i - 1]));
        if (i + 1 < n) b = std::min(b, std::max(0.0, 2 * room(i, i + 1) - first[i + 1]));
        second[i] = b;
    }
    return second;
}

}  // namespace vintrel::BlockApplicationCaptionGeometry
