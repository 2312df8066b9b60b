/*
 * Works out zone, shrink, icon size and drop from plain numbers and keeps no state between calls,
 * so the caller has to remember whether the panel is revealed and pass that in.
 */
#include "pager/ApplicationDockApproach.h"

#include <algorithm>
#include <cmath>

namespace vintrel::ApplicationDockApproach {

bool isInZone(const Lines& lines, graphics::Point p, bool revealed) {
    const double threshold = (revealed ? lines.exit : lines.reveal).value_or(lines.boundary + kFallbackRise);
    return lines.screen.minX() <= p.x && p.x <= lines.screen.maxX() && p.y <= threshold;
}

double shrinkProgress(const Lines& lines, double y) {
    const double start = lines.reveal.value_or(lines.boundary + kFallbackRise);
    const double end = lines.boundary - kCompletionDepth;
    // A reveal line at or below the completion line leaves no span to divide by, so the shrink
    // becomes a step at `end`.
    if (!(start > end)) return y <= end ? 1 : 0;
    // With the boundary at 100 and no reveal line, start is 260 and end is 82; y = 171 gives t =
    // 0.5 and a progress of 0.5.
    const double t = std::clamp((start - y) / (start - end), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double dockIconSize(const foundation::UserDefaults* defaults) {
    const auto size = defaults ? defaults->doubleValue("tilesize") : std::nullopt;
    // Clamping would let a NaN through, hence the separate finite test.
    if (!size || !std::isfinite(*size)) return kDefaultIconSize;
    return std::clamp(*size, kMinimumIconSize, kMaximumIconSize);
}

double targetScale(graphics::Size proxyScreenSize, double iconSize) {
    const double side = std::max(proxyScreenSize.width, proxyScreenSize.height);
    if (!(side > 1) || !std::isfinite(side)) return 1;
    return std::clamp(iconSize / side, kMinimumScale, 1.0);
}

bool isDockDrop(const graphics::Rect& screen, double boundary, graphics::Point p) {
    return screen.minX() <= p.x && p.x <= screen.maxX() && p.y <= boundary + kDropMargin;
}

}  // namespace vintrel::ApplicationDockApproach
