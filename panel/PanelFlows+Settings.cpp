// The settings overlay: opening and closing, saving with the shortcut registered first, and
// the actions on the layout as a whole.
#include "panel/PanelFlows.h"
#include "panel/PanelSettingsSaving.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/DashboardHotKey.h"
#include "shell/DashboardOnboardingStep.h"
#include "shell/PanelModel.h"
#include "store/DashboardStore.h"

namespace vintrel {

void PanelFlows::openSettings() {
    state_.expandedBlockID.reset();
    state_.settingsBlockID.reset();
    state_.isAddingBlock = false;
    state_.settingsError.reset();
    presentSettings();
}

void PanelFlows::presentSettings() {
    // The session opened here is closed by dismissSettings, or by the reset of transient state.
    store().beginSettingsSession();
    const std::uint32_t flags = environment_.modifierFlags ? environment_.modifierFlags() : 0;
    // The Option key is sampled once, at opening, so pressing or releasing it later makes no
    // difference. Without a modifier hook the flags are 0 and this is false.
    state_.showsDebugAppearance = (flags & optionKeyFlag) != 0;
    state_.isShowingSettings = true;
    presentOnNextTurn(&PanelSessionState::isDashboardSettingsPresented,
                      [](const PanelSessionState& state) { return state.isShowingSettings; });
}

void PanelFlows::dismissSettings(std::function<void()> completion) {
    // When the overlay isn't fully up, the completion is dropped without being run. A caller can't
    // count on it being called.
    if (!state_.isShowingSettings || !state_.isDashboardSettingsPresented) return;
    store().endSettingsSession();
    // A shortcut that failed to register gets another try on closing, with the stored setting, and
    // the flag then records how that try went.
    if (model_->shortcutRegistrationFailed.value()) {
        const bool registered = services_.resolvedHotKey().configure(store().document().settings.shortcut);
        model_->shortcutRegistrationFailed.set(!registered);
    }
    dismissSurface(&PanelSessionState::isDashboardSettingsPresented,
                   [completion = std::move(completion)](PanelFlows& self) {
                       self.state_.isShowingSettings = false;
                       self.state_.settingsError.reset();
                       // The update is requested before the completion, which may itself present
                       // the next surface.
                       self.changed();
                       if (completion) completion();
                   });
}

void PanelFlows::saveSettings(const DashboardSettings& settings) {
    // A slider's edits fold into one undo step by the times its input events were made at.
    const auto result = PanelSettingsSaving::save(store(), services_.resolvedHotKey(), settings,
                                                  {.inputTime = environment_.inputTime ? environment_.inputTime() : std::nullopt});
    // On failure only the message changes: the visible page, the editing error and the shortcut
    // flag stay as they were.
    if (result.error) {
        state_.settingsError = result.error;
        changed();
        return;
    }
    // New settings can leave fewer pages than before. With page index 4 showing and 3 pages left,
    // the view moves to index 2.
    clampVisiblePage(renderedPageCount());
    state_.settingsError.reset();
    state_.editingError.reset();
    // Saving an unrelated setting must not overwrite the outcome of an earlier registration, so
    // the flag is touched only when the shortcut itself changed.
    if (result.shortcutChanged) model_->shortcutRegistrationFailed.set(result.registrationFailed);
    changed();
}

std::optional<std::string> PanelFlows::saveLaunchSettings(const DashboardSettings& settings) {
    // The save must come first, since the message is worked out from the store and the settings
    // error as the save left them.
    saveSettings(settings);
    return PanelSettingsSaving::launchSettingsBlockMessage(settings, store(), state_.settingsError);
}

void PanelFlows::resetStandardLayout() {
    store().resetToStandardLayout();
    // The count is taken after the reset, because the clamp needs the new number of pages.
    state_.pageCount = std::int64_t(store().document().pages.size());
    clampVisiblePage(state_.pageCount);
    state_.settingsError.reset();
    state_.editingError.reset();
    changed();
}

// Clears the stored onboarding step and the analytics consent along with the store's own state,
// shows the first page with an empty search, and then closes the settings overlay.
void PanelFlows::restartOnboarding() {
    store().restartOnboarding();
    foundation::UserDefaults::standard()->remove(DashboardOnboardingFlow::stepKey);
    services_.analyticsConsent.clearConsentForOnboarding();
    state_.visiblePage = 0;
    state_.pageCount = renderedPageCount();
    model_->searchQuery.set("");
    state_.settingsBlockID.reset();
    state_.settingsError.reset();
    state_.editingError.reset();
    changed();
    dismissSettings(nullptr);
}

std::int64_t PanelFlows::reorganizeDashboard() {
    // The number returned by the store is kept for the caller, while the page count is read again
    // because filling gaps can change it.
    const std::int64_t moved = store().fillEmptySlots();
    state_.pageCount = std::int64_t(store().document().pages.size());
    clampVisiblePage(state_.pageCount);
    state_.settingsError.reset();
    state_.editingError.reset();
    changed();
    return moved;
}

// The document as stored, never the overlay's unsaved working copy.
foundation::Data PanelFlows::exportBackup() const { return store().exportBackup(std::nullopt); }

void PanelFlows::importDashboard(const DashboardDocument& document) {
    // This runs before any panel state is touched, so if it throws, the page, search and open
    // block are as before. The exception passes to the caller.
    store().importBackup(document);
    state_.visiblePage = 0;
    state_.pageCount = std::int64_t(store().document().pages.size());
    model_->searchQuery.set("");
    state_.expandedBlockID.reset();
    state_.expandedBlockSource.reset();
    state_.settingsBlockID.reset();
    state_.settingsError.reset();
    state_.editingError.reset();
    changed();
    // The notice rises only after the settings overlay has closed; an overlay already closing
    // drops it.
    dismissSettings([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->presentImportResult();
    });
}

}  // namespace vintrel
