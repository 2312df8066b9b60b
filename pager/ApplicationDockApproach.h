#pragma once
// The geometry of an application dragged towards the desktop's bottom panel: where the panel is
// revealed and hidden again, how far the preview has shrunk towards the panel's icon size, and
// what counts as a drop onto it. Screen points, bottom-up. Pure functions.
#include <optional>

#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Geometry.h"

namespace vintrel::ApplicationDockApproach {

// The launcher's lines for one screen (LaunchPanel's), the boundary known.
struct Lines {
    graphics::Rect screen;
    double boundary = 0;
    std::optional<double> reveal;
    std::optional<double> exit;
};

// Without a line of their own, reveal and exit fall back this far above the boundary.
inline constexpr double kFallbackRise = 160;
// The shrink is complete this far below the boundary.
inline constexpr double kCompletionDepth = 18;
// A drop this far above the boundary still lands on the panel.
inline constexpr double kDropMargin = 24;
// The icon size read when the user has set none, and the range a set one is held to.
inline constexpr double kDefaultIconSize = 58;
inline constexpr double kMinimumIconSize = 24;
inline constexpr double kMaximumIconSize = 128;
// The preview over the panel never grows and never shrinks below this.
inline constexpr double kMinimumScale = 0.35;

// Inside the screen's horizontal extent and at or below the exit line while the panel is
// revealed, the reveal line otherwise (hysteresis).
bool isInZone(const Lines& lines, graphics::Point p, bool revealed);
// 0 at the reveal line, 1 from 18 points below the boundary, smoothstepped between.
double shrinkProgress(const Lines& lines, double y);
// The panel's icon size from the "tilesize" number of `defaults`, held to 24…128; 58 without
// one.
double dockIconSize(const foundation::UserDefaults* defaults);
// The scale taking a proxy of `proxyScreenSize` to `iconSize`, within 0.35…1; 1 for a proxy of
// at most one point.
double targetScale(graphics::Size proxyScreenSize, double iconSize);
// A drop point on the panel: within the screen's horizontal extent, no higher than 24 points
// above the boundary.
bool isDockDrop(const graphics::Rect& screen, double boundary, graphics::Point p);

}  // namespace vintrel::ApplicationDockApproach
