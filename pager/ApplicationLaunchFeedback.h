#pragma once
#include <functional>

#include "platform/layers/Layer.h"

namespace vintrel {

// The press-and-release bounce a clicked application plays before it launches.
namespace ApplicationLaunchFeedback {

inline constexpr double kDuration = 0.22;
inline constexpr const char* kAnimationKey = "applicationLaunch";

// Bounces `layer` (scale 1 → 0.9 → 1.025 → 1 over 0.22 s) and runs `onLaunch` once when the
// bounce has finished. While a bounce runs on the layer, another call does nothing at all,
// so a second click launches nothing more. The layer's own transform is not changed.
void animate(layers::Layer& layer, std::function<void()> onLaunch);

}  // namespace ApplicationLaunchFeedback
}  // namespace vintrel
