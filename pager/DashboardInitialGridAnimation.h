#pragma once
#include <memory>

#include "document/GridPoint.h"
#include "platform/layers/Layer.h"
#include "platform/layers/TimingFunction.h"

namespace vintrel {

// The grid's entrance when the first-launch setup block leaves: every item fades and grows
// into place, the stagger running from the top-left cell to the bottom-right. All items share
// one start time, so a page rebuilt during the reveal resumes each item where it was.
namespace DashboardInitialGridAnimation {

inline constexpr const char* kAnimationKey = "initialGridReveal";
inline constexpr double kDuration = 0.46;
inline constexpr double kReducedDuration = 0.2;
inline constexpr double kMaximumDelay = 0.2;

// The curve both grid reveals share.
layers::TimingFunction revealTiming();

// How long an item at `origin` waits after the common start: 14 ms per column, 35 ms per row,
// at most 0.2 s.
double delay(const GridPoint& origin);

// Adds the reveal group to one item's layer (a block's glass layer or a tile). With reduced
// motion it only fades, at once and over 0.2 s.
void animate(layers::Layer& layer, const GridPoint& origin, double startTime, bool reduceMotion);

// An application new on the grid fades in while growing from 72 % of its size.
inline constexpr const char* kInstalledRevealKey = "installedApplicationReveal";
void animateInstalledReveal(layers::Layer& layer);

}  // namespace DashboardInitialGridAnimation
}  // namespace vintrel
