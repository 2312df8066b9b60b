/*
 * Checks the order of a four-step walk and how its current step is stored. The step is kept as
 * text in the standard user defaults, and whatever does not match a step exactly reads as the
 * first one.
 */
#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "shell/DashboardOnboardingStep.h"

namespace vintrel {
namespace {

TEST(DashboardOnboardingStepTest, TheWalkHasFourStepsInOrder) {
    EXPECT_EQ(position(DashboardOnboardingStep::launchSettings), 1);
    EXPECT_EQ(position(DashboardOnboardingStep::initialLayout), 4);
    EXPECT_EQ(next(DashboardOnboardingStep::launchSettings), DashboardOnboardingStep::gesture);
    EXPECT_EQ(next(DashboardOnboardingStep::initialLayout), std::nullopt);
    EXPECT_EQ(previous(DashboardOnboardingStep::analytics), DashboardOnboardingStep::gesture);
    EXPECT_EQ(previous(DashboardOnboardingStep::launchSettings), std::nullopt);
    // Each step's raw text must lead back to the same step, since that text is what gets stored.
    for (auto step : kAllDashboardOnboardingSteps) EXPECT_EQ(dashboardOnboardingStep(rawValue(step)), step);
}

TEST(DashboardOnboardingStepTest, TheStoredStepReadsAsTheFirstUnlessItIsExactlyAStep) {
    auto defaults = foundation::UserDefaults::inMemory();
    // The flow works on the standard store, so an in-memory one takes its place and is taken out
    // again on the last line.
    foundation::UserDefaults::setStandard(defaults);
    EXPECT_EQ(DashboardOnboardingFlow::currentStep(), DashboardOnboardingStep::launchSettings);
    DashboardOnboardingFlow::move(DashboardOnboardingStep::analytics);
    EXPECT_EQ(DashboardOnboardingFlow::currentStep(), DashboardOnboardingStep::analytics);
    for (const char* stored : {"Analytics", "", "later"}) {
        defaults->setString(DashboardOnboardingFlow::stepKey, stored);
        EXPECT_EQ(DashboardOnboardingFlow::currentStep(), DashboardOnboardingStep::launchSettings) << stored;
        EXPECT_EQ(defaults->string(DashboardOnboardingFlow::stepKey), std::optional<std::string>(stored));  // not rewritten
    }
    // A number does not count, even though 2 is a valid position in the walk.
    defaults->setInteger(DashboardOnboardingFlow::stepKey, 2);
    EXPECT_EQ(DashboardOnboardingFlow::currentStep(), DashboardOnboardingStep::launchSettings);
    // Moving off the first step gives forget() something to undo.
    DashboardOnboardingFlow::move(DashboardOnboardingStep::gesture);
    DashboardOnboardingFlow::forget();
    EXPECT_EQ(DashboardOnboardingFlow::currentStep(), DashboardOnboardingStep::launchSettings);
    foundation::UserDefaults::setStandard(nullptr);
}

}  // namespace
}  // namespace vintrel
