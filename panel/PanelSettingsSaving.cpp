/*
 * Tries a changed shortcut on the hot key before the settings reach the store, puts the stored
 * shortcut back when either step fails, and afterwards picks the message to show by comparing the
 * requested shortcut with the stored one.
 */
#include "panel/PanelSettingsSaving.h"

#include "shell/DashboardHotKey.h"
#include "store/DashboardStore.h"
#include "store/LocalizedErrorDescription.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

PanelSettingsSaving::Result PanelSettingsSaving::save(DashboardStore& store, DashboardHotKey& hotKey,
                                                      const DashboardSettings& settings,
                                                      const DashboardStore::SettingsEditTiming& timing) {
    // Copied by value before the store changes, because both failure paths below still need the
    // old shortcut.
    const std::optional<DashboardShortcut> stored = store.document().settings.shortcut;
    Result result;
    result.shortcutChanged = stored != settings.shortcut;

    DashboardSettings copy = settings;
    if (result.shortcutChanged && !hotKey.configure(settings.shortcut)) {
        // Only the shortcut is rolled back; the other edited settings in the copy still go to the
        // store.
        copy.shortcut = stored;
        hotKey.configure(stored);
        result.registrationFailed = true;
    }
    try {
        store.updateSettings(copy, timing);
    } catch (...) {
        // Whatever was tried, the shortcut in force is the stored one again.
        hotKey.configure(stored);
        result.error = localizedErrorDescription(std::current_exception());
    }
    return result;
}

std::optional<std::string> PanelSettingsSaving::launchSettingsBlockMessage(const DashboardSettings& requested,
                                                                           const DashboardStore& store,
                                                                           const std::optional<std::string>& settingsError) {
    // After a refused registration the store keeps the old shortcut, so the two differ and the
    // shortcut message replaces any settings error.
    if (requested.shortcut == store.document().settings.shortcut) return settingsError;
    return L10n::tr("This shortcut is already used by the desktop or another app.");
}

}  // namespace vintrel
