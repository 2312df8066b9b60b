/*
 * Converts onboarding steps from stored text and walks between them by enum arithmetic. The
 * current step is kept in user defaults by its raw name, not its number, so reordering the enum
 * changes the walk but not what a stored value means.
 */
#include "shell/DashboardOnboardingStep.h"

#include "platform/foundation/UserDefaults.h"

namespace vintrel {

std::optional<DashboardOnboardingStep> dashboardOnboardingStep(std::string_view raw) {
    for (auto step : kAllDashboardOnboardingSteps)
        if (rawValue(step) == raw) return step;
    return std::nullopt;
}

int position(DashboardOnboardingStep step) { return int(step) + 1; }

// Needs consecutive enum values with initialLayout last: analytics (2) gives 3, and the guard
// keeps 4 from being cast.
std::optional<DashboardOnboardingStep> next(DashboardOnboardingStep step) {
    if (step == DashboardOnboardingStep::initialLayout) return std::nullopt;
    return DashboardOnboardingStep(int(step) + 1);
}

// launchSettings is 0, so the guard keeps the cast from reaching -1.
std::optional<DashboardOnboardingStep> previous(DashboardOnboardingStep step) {
    if (step == DashboardOnboardingStep::launchSettings) return std::nullopt;
    return DashboardOnboardingStep(int(step) - 1);
}

namespace DashboardOnboardingFlow {

DashboardOnboardingStep currentStep() {
    auto stored = foundation::UserDefaults::standard()->string(stepKey);
    if (!stored) return DashboardOnboardingStep::launchSettings;
    return dashboardOnboardingStep(*stored).value_or(DashboardOnboardingStep::launchSettings);
}

void move(DashboardOnboardingStep step) { foundation::UserDefaults::standard()->setString(stepKey, rawValue(step)); }

void forget() { foundation::UserDefaults::standard()->remove(stepKey); }

}  // namespace DashboardOnboardingFlow
}  // namespace vintrel
