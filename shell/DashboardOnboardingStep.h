#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace vintrel {

// The pages of the first-launch walk, in the order they are walked.
enum class DashboardOnboardingStep { launchSettings, gesture, analytics, initialLayout };

inline constexpr std::array<DashboardOnboardingStep, 4> kAllDashboardOnboardingSteps{
    DashboardOnboardingStep::launchSettings, DashboardOnboardingStep::gesture, DashboardOnboardingStep::analytics,
    DashboardOnboardingStep::initialLayout};

constexpr std::string_view rawValue(DashboardOnboardingStep step) {
    switch (step) {
    case DashboardOnboardingStep::launchSettings: return "launchSettings";
    case DashboardOnboardingStep::gesture: return "gesture";
    case DashboardOnboardingStep::analytics: return "analytics";
    case DashboardOnboardingStep::initialLayout: return "initialLayout";
    }
    return "launchSettings";
}

// Exactly the four raw values (letter case counts); nothing for anything else.
std::optional<DashboardOnboardingStep> dashboardOnboardingStep(std::string_view raw);
// 1 to 4, the step's place in the walk.
int position(DashboardOnboardingStep step);
std::optional<DashboardOnboardingStep> next(DashboardOnboardingStep step);
std::optional<DashboardOnboardingStep> previous(DashboardOnboardingStep step);

// The persisted step: a raw value under "tessival.vintrel.onboarding.step" in the standard
// user defaults. Main thread.
namespace DashboardOnboardingFlow {

inline constexpr std::string_view stepKey = "tessival.vintrel.onboarding.step";

// An absent or unknown value reads as the first step; nothing is written back.
DashboardOnboardingStep currentStep();
// Stores the step, replacing any earlier one.
void move(DashboardOnboardingStep step);
// Removes the stored step, so the next read gives the first step.
void forget();

}  // namespace DashboardOnboardingFlow
}  // namespace vintrel
