#pragma once
#include <functional>

#include "platform/ui/AnimationContext.h"

namespace vintrel {

// How in-panel windows come and go: ease in and out over 0.22 s.
namespace DashboardSystemWindowAppearance {
inline constexpr double transitionDuration = 0.22;
// Sets the transition's duration and pace on a group.
void applyTransition(ui::AnimationContext& context);
// Runs `changes` in a group with the transition; `completion` runs when every animation
// started in it has ended (or was removed).
void animate(const std::function<void()>& changes, std::function<void()> completion = {});
}  // namespace DashboardSystemWindowAppearance

}  // namespace vintrel
