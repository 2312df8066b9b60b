// The rename dialog, the import confirmation and notice, and the backdrop's tap.
#include "panel/DashboardModalStack.h"
#include "panel/PanelFlows.h"
#include "store/DashboardStore.h"
#include "store/LocalizedErrorDescription.h"

namespace vintrel {

// The target is stored at once, but the dialog's flag rises only a turn later, and only if the
// target is still set by then. The error of an earlier attempt goes first, so a newly opened
// dialog never starts with an old message.
void PanelFlows::presentRename(const DashboardRenameTarget& target) {
    state_.contextRenameTarget = target;
    state_.renameError.reset();
    presentOnNextTurn(&PanelSessionState::isRenamePresented,
                      [](const PanelSessionState& state) { return state.contextRenameTarget.has_value(); });
}

void PanelFlows::dismissRename() {
    // During the fade-out the target is still set while the flag is already down, so a second call
    // ends here instead of starting another dismissal.
    if (!state_.contextRenameTarget || !state_.isRenamePresented) return;
    dismissSurface(&PanelSessionState::isRenamePresented,
                   [](PanelFlows& self) {
                       self.state_.contextRenameTarget.reset();
                       self.state_.renameError.reset();
                   });
}

void PanelFlows::saveContextRename(const DashboardRenameTarget& target, const std::string& name) {
    try {
        // A target names either a block or an application. The second branch dereferences the
        // application's identifier unchecked, so a target without a block must carry one.
        if (const BlockID* block = target.blockID()) store().renameBlock(*block, name);
        else store().renameApplication(*target.applicationID(), name);
    } catch (...) {
        // The dialog stays open with the name as typed and says why itself: the editing banner
        // shows only in edit mode, and lies under the dialog's dimming when it does.
        state_.renameError = localizedErrorDescription(std::current_exception());
        // No transition runs on this path, so the update that shows the message has to be
        // requested here.
        changed();
        return;
    }
    dismissRename();
}

void PanelFlows::presentSettingsConfirmation(const DashboardSettingsConfirmation& confirmation) {
    state_.settingsConfirmation = confirmation;
    presentOnNextTurn(&PanelSessionState::isSettingsConfirmationPresented,
                      [](const PanelSessionState& state) { return state.settingsConfirmation.has_value(); });
}

void PanelFlows::cancelSettingsConfirmation() {
    // Cancelling works only on a confirmation that is fully up. One that is still waiting for its
    // turn, or already fading, is left alone.
    if (!state_.settingsConfirmation || !state_.isSettingsConfirmationPresented) return;
    dismissSurface(&PanelSessionState::isSettingsConfirmationPresented,
                   [](PanelFlows& self) { self.state_.settingsConfirmation.reset(); });
}

void PanelFlows::confirmSettingsConfirmation() {
    if (!state_.settingsConfirmation || !state_.isSettingsConfirmationPresented) return;
    // The document is copied out first, because the completion clears the confirmation that holds
    // it before the import begins.
    const DashboardDocument document = state_.settingsConfirmation->document();
    dismissSurface(&PanelSessionState::isSettingsConfirmationPresented, [document](PanelFlows& self) {
        self.state_.settingsConfirmation.reset();
        // The import starts only once the confirmation has faded out.
        try {
            // The caller has long returned when this runs, so a failed import is turned into the
            // settings overlay's error. No separate update request is needed, as dismissSurface
            // makes one after this step.
            self.importDashboard(document);
        } catch (...) {
            self.state_.settingsError = localizedErrorDescription(std::current_exception());
        }
    });
}

void PanelFlows::presentImportResult() {
    // This flag records that the notice is wanted, the other whether it is up. The first outlives
    // the second until the fade-out ends.
    state_.isShowingImportResult = true;
    presentOnNextTurn(&PanelSessionState::isImportResultPresented,
                      [](const PanelSessionState& state) { return state.isShowingImportResult; });
}

void PanelFlows::dismissImportResult() {
    if (!state_.isShowingImportResult || !state_.isImportResultPresented) return;
    dismissSurface(&PanelSessionState::isImportResultPresented,
                   [](PanelFlows& self) { self.state_.isShowingImportResult = false; });
}

void PanelFlows::dismissTopSystemModal() {
    using Target = DashboardBackdropTapTarget;
    // The values are matched by position, so their order must follow the fields of
    // DashboardPresentedModals. The block settings contribute two of them: the sheet's flag and
    // whether a block is still set for it.
    const DashboardPresentedModals modals{state_.isImportResultPresented, state_.isSettingsConfirmationPresented,
                                          state_.isBlockDeletionPresented,  state_.isApplicationDeletionPresented,
                                          state_.isRenamePresented,         state_.isBlockSettingsPresented,
                                          state_.settingsBlockID.has_value(), state_.isDashboardSettingsPresented};
    // One tap closes at most one surface, the one chosen here.
    switch (backdropTapTarget(modals)) {
    case Target::none:
    case Target::applicationDeletion:  // closes only through its own buttons
        return;
    case Target::importResult: dismissImportResult(); return;
    case Target::settingsConfirmation: cancelSettingsConfirmation(); return;
    case Target::blockDeletion: cancelBlockDeletion(); return;
    case Target::rename: dismissRename(); return;
    // The identifier is dereferenced unchecked, which relies on this target being chosen only
    // while a settings block is set.
    case Target::blockSettings: dismissBlockSettings(*state_.settingsBlockID, nullptr); return;
    case Target::dashboardSettings: dismissSettings(nullptr); return;
    }
}

}  // namespace vintrel
