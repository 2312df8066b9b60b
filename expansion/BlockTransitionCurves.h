#pragma once
#include <algorithm>
#include <cmath>

namespace vintrel::BlockTransitionCurves {

// The smoothstep ease: x clamped to 0…1, then x²(3 − 2x). A value that is not a number
// counts as 0, so an opacity made from it stays within 0…1.
inline double smoothstep(double x) {
    if (std::isnan(x)) x = 0;
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}
// 0 up to p = 0.55, 1 at p = 1: what belongs to the open panel appears late.
inline double lateFadeIn(double p) { return smoothstep((p - 0.55) / 0.45); }
// 1 at p = 0, 0 from p = 0.4 on: what only the compact block shows leaves early.
inline double earlyFadeOut(double p) { return 1 - smoothstep(p / 0.4); }
// 1 up to p = 0.15, 0 from p = 0.85 on: what the growing group carries away.
inline double carriedFadeOut(double p) { return 1 - smoothstep((p - 0.15) / 0.7); }

}  // namespace vintrel::BlockTransitionCurves
