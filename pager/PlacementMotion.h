#pragma once
#include "platform/graphics/Geometry.h"
#include "platform/layers/Layer.h"

namespace vintrel {

// The curve and the spring key every glide of the pager and its parts share.
inline constexpr const char* kPlacementMoveKey = "placementMove";

// The standard curve: a cubic timing curve through (0.22, 0.72) and (0.18, 1), solved by ten
// halvings.
double glassTimingProgress(double progress);
// Where the layer shows now, also while its move ("placementMove") is not committed yet.
graphics::Point currentPlacementPosition(const layers::Layer& layer);

}  // namespace vintrel
