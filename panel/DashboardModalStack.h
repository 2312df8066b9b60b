#pragma once

namespace vintrel {

// The presented flags of the panel's seven dialogs, as a tap on the dimming backdrop reads them.
struct DashboardPresentedModals {
    bool importResult = false;
    bool settingsConfirmation = false;
    bool blockDeletion = false;
    bool applicationDeletion = false;
    bool rename = false;
    bool blockSettings = false;
    bool hasSettingsBlock = false;  // the block settings sheet has its block
    bool dashboardSettings = false;
};

// Which dialog a tap on the backdrop closes.
enum class DashboardBackdropTapTarget {
    none,
    importResult,
    settingsConfirmation,
    blockDeletion,
    // The uninstall sheet is topmost: it closes only through its own buttons, so the tap
    // does nothing at all.
    applicationDeletion,
    rename,
    blockSettings,
    dashboardSettings,
};

// The first presented dialog in the fixed order of the backdrop: the notice, the import
// confirmation, the block deletion, the uninstall sheet, the rename dialog, the block settings
// sheet (only with its block) and the settings overlay.
DashboardBackdropTapTarget backdropTapTarget(const DashboardPresentedModals& modals);

}  // namespace vintrel
