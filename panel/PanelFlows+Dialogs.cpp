// The rename dialog, the import confirmation and notice, and the backdrop's tap.
#include "panel/DashboardModalStack.h"
#include "panel/PanelFlows.h"
#include "store/DashboardStore.h"
#include "store/LocalizedErrorDescription.h"

namespace vintrel {

void PanelFlows::presentRename(const DashboardRenameTarget& target) {
    state_.contextRenameTarget = target;
    state_.isRenamePresented = false;
    changed();
    nextTurn([](PanelFlows& self) {
        if (!self.state_.contextRenameTarget) return;
        self.transition([&self] { self.state_.isRenamePresented = true; });
    });
}

void PanelFlows::dismissRename() {
    if (!state_.contextRenameTarget || !state_.isRenamePresented) return;
    transition([this] { state_.isRenamePresented = false; },
               [](PanelFlows& self) {
                   if (self.state_.isRenamePresented) return;
                   self.state_.contextRenameTarget.reset();
                   self.changed();
               });
}

void PanelFlows::saveContextRename(const DashboardRenameTarget& target, const std::string& name) {
    try {
        if (const BlockID* block = target.blockID()) store().renameBlock(*block, name);
        else store().renameApplication(*target.applicationID(), name);
    } catch (...) {
        // The dialog stays open with the name as typed; the banner says why.
        state_.editingError = localizedErrorDescription(std::current_exception());
        changed();
        return;
    }
    dismissRename();
}

void PanelFlows::presentSettingsConfirmation(const DashboardSettingsConfirmation& confirmation) {
    state_.settingsConfirmation = confirmation;
    state_.isSettingsConfirmationPresented = false;
    changed();
    nextTurn([](PanelFlows& self) {
        if (!self.state_.settingsConfirmation) return;
        self.transition([&self] { self.state_.isSettingsConfirmationPresented = true; });
    });
}

void PanelFlows::cancelSettingsConfirmation() {
    if (!state_.settingsConfirmation || !state_.isSettingsConfirmationPresented) return;
    transition([this] { state_.isSettingsConfirmationPresented = false; },
               [](PanelFlows& self) {
                   if (self.state_.isSettingsConfirmationPresented) return;
                   self.state_.settingsConfirmation.reset();
                   self.changed();
               });
}

void PanelFlows::confirmSettingsConfirmation() {
    if (!state_.settingsConfirmation || !state_.isSettingsConfirmationPresented) return;
    const DashboardDocument document = state_.settingsConfirmation->document();
    transition([this] { state_.isSettingsConfirmationPresented = false; },
               [document](PanelFlows& self) {
                   if (self.state_.isSettingsConfirmationPresented) return;
                   self.state_.settingsConfirmation.reset();
                   self.changed();
                   // The import starts only once the confirmation has faded out.
                   try {
                       self.importDashboard(document);
                   } catch (...) {
                       self.state_.settingsError = localizedErrorDescription(std::current_exception());
                       self.changed();
                   }
               });
}

void PanelFlows::presentImportResult() {
    state_.isShowingImportResult = true;
    state_.isImportResultPresented = false;
    changed();
    nextTurn([](PanelFlows& self) {
        if (!self.state_.isShowingImportResult) return;
        self.transition([&self] { self.state_.isImportResultPresented = true; });
    });
}

void PanelFlows::dismissImportResult() {
    if (!state_.isShowingImportResult || !state_.isImportResultPresented) return;
    transition([this] { state_.isImportResultPresented = false; },
               [](PanelFlows& self) {
                   if (self.state_.isImportResultPresented) return;
                   self.state_.isShowingImportResult = false;
                   self.changed();
               });
}

void PanelFlows::dismissTopSystemModal() {
    using Target = DashboardBackdropTapTarget;
    const DashboardPresentedModals modals{state_.isImportResultPresented, state_.isSettingsConfirmationPresented,
                                          state_.isBlockDeletionPresented,  state_.isApplicationDeletionPresented,
                                          state_.isRenamePresented,         state_.isBlockSettingsPresented,
                                          state_.settingsBlockID.has_value(), state_.isDashboardSettingsPresented};
    switch (backdropTapTarget(modals)) {
    case Target::none:
    case Target::applicationDeletion:  // closes only through its own buttons
        return;
    case Target::importResult: dismissImportResult(); return;
    case Target::settingsConfirmation: cancelSettingsConfirmation(); return;
    case Target::blockDeletion: cancelBlockDeletion(); return;
    case Target::rename: dismissRename(); return;
    case Target::blockSettings: dismissBlockSettings(*state_.settingsBlockID, nullptr); return;
    case Target::dashboardSettings: dismissSettings(nullptr); return;
    }
}

}  // namespace vintrel
