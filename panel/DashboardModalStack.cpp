/*
 * Picks the one dialog a backdrop tap is meant for; with several flags set the earliest test wins,
 * so rename and dashboardSettings together give rename.
 */
#include "panel/DashboardModalStack.h"

namespace vintrel {

DashboardBackdropTapTarget backdropTapTarget(const DashboardPresentedModals& modals) {
    using Target = DashboardBackdropTapTarget;
    if (modals.importResult) return Target::importResult;
    if (modals.settingsConfirmation) return Target::settingsConfirmation;
    if (modals.blockDeletion) return Target::blockDeletion;
    if (modals.applicationDeletion) return Target::applicationDeletion;
    if (modals.rename) return Target::rename;
    // Without its block the sheet is passed over, and dashboardSettings is tested next.
    if (modals.blockSettings && modals.hasSettingsBlock) return Target::blockSettings;
    if (modals.dashboardSettings) return Target::dashboardSettings;
    return Target::none;
}

}  // namespace vintrel
