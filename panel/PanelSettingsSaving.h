#pragma once
#include <optional>
#include <string>

#include "document/DashboardSettings.h"
#include "store/DashboardStore.h"

namespace vintrel {

class DashboardHotKey;

// Saving a settings value with the global shortcut registered first, so that a shortcut the
// system refuses never reaches the stored document.
namespace PanelSettingsSaving {

struct Result {
    // The store refused the settings (its message); the stored shortcut was registered again.
    std::optional<std::string> error;
    // The shortcut differed from the stored one, so the hot key was asked.
    bool shortcutChanged = false;
    // The system refused the new shortcut: the old one was kept and registered again.
    bool registrationFailed = false;
};

// Registers a changed shortcut (falling back to the stored one when refused), then hands the
// settings to the store with `timing`. An unchanged shortcut leaves the hot key alone.
Result save(DashboardStore& store, DashboardHotKey& hotKey, const DashboardSettings& settings,
            const DashboardStore::SettingsEditTiming& timing = {});

// What the first-launch settings block shows after `requested` was saved: the settings error,
// or the shortcut message when the requested shortcut is not the one stored now.
std::optional<std::string> launchSettingsBlockMessage(const DashboardSettings& requested, const DashboardStore& store,
                                                      const std::optional<std::string>& settingsError);

}  // namespace PanelSettingsSaving
}  // namespace vintrel
