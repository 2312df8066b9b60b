#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/layers/Layer.h"

namespace vintrel::DashboardRemovalAnimation {

// The key the removal runs under; a layer carrying it is being removed.
inline constexpr const char* kAnimationKey = "dashboardRemoval";
inline constexpr double kDuration = 0.22;

// True while the layer carries the removal animation.
bool isBeingRemoved(const layers::Layer& layer);

// Fades the layers out while they shrink to 65 % about their own centres, then asks
// `onRemove` (once, on the main queue, when the animations have finished). True keeps them
// invisible until their page is rebuilt; false brings them back at their old opacity at once.
// Duplicates and layers whose ancestor is listed are dropped first. With nothing left, or with
// a layer already being removed, nothing happens and `onRemove` is never called: callers
// check for both first.
// `request` names what the removal does ("hide <placement>", …) for follow() below.
void animate(std::vector<std::shared_ptr<layers::Layer>> layers, std::function<bool()> onRemove,
             std::string request = {});

// Joins a request to the removal running on `layer`: `onRemove` is called once, right after
// that removal's own callback, whatever it answered (its answer changes nothing of the
// layers). A repeat of the running request is dropped and never called. False when the layer
// is not being removed.
bool follow(const layers::Layer& layer, const std::string& request, std::function<bool()> onRemove);

}  // namespace vintrel::DashboardRemovalAnimation
