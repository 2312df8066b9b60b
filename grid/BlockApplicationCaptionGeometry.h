#pragma once
#include <vector>

namespace vintrel {

// Fitting the captions of one row of tiles so that neighbours never collide: each caption
// stays centred on its item, never wider than it needs, never past the row's bounds, and a
// short caption leaves its spare room to a long neighbour.
namespace BlockApplicationCaptionGeometry {

// The closed range lower … upper of x that captions may reach.
struct Bounds {
    double lower = 0;
    double upper = 0;
};

// One width per centre. `centres` are the items' centre x in their order along the row;
// `naturalWidths` the widths the captions need (a missing entry counts as 0).
std::vector<double> rowWidths(const std::vector<double>& centres, const std::vector<double>& naturalWidths,
                              double minimumSpacing, Bounds bounds);

}  // namespace BlockApplicationCaptionGeometry

}  // namespace vintrel
