// The transient presentation: what every show and hide wipes, and the repair after an undo or
// redo changed the layout under the open surfaces.
#include "pager/ApplicationPagerView.h"
#include "panel/PanelSessionView.h"
#include "shell/PanelModel.h"

namespace vintrel {

void PanelSessionView::resetTransientPresentation() {
    DashboardStore& store = model_->dashboardStore();
    store.endSettingsSession();
    model_->isRenamingExpandedBlock.set(false);
    if (state_.deletionApplicationID) store.cancelApplicationDeletion(*state_.deletionApplicationID);
    for (const auto& source : {state_.expandedBlockSource, state_.preparedBlockSource})
        if (source && source->surfaceHandoff()) source->surfaceHandoff()->restore();

    // No write is animated: open surfaces vanish without their closing transitions.
    auto& s = mutableState();
    s.expandedBlockID.reset();
    s.removedExpandedBlockSnapshot.reset();
    s.expandedBlockSource.reset();
    s.preparedBlockSource.reset();
    s.expandedBlockOpenedAt = 0;
    s.expandedBlockDismissCompletion = nullptr;  // dropped, not run
    s.expandedBlockRemovalRequest.reset();
    s.expandedBlockRemovalReturnsToSettings = false;
    s.expandedApplicationHideRequest.reset();
    s.expandedApplicationToHide.reset();
    s.expandedApplicationDeletionRequest.reset();
    s.expandedApplicationToDelete.reset();
    s.isExpandedBlockPresented = false;
    s.showsCompactBlock = false;

    s.settingsBlockID.reset();
    s.isBlockSettingsPresented = false;

    s.isAddingBlock = false;
    s.isBlockCreationPresented = false;
    s.isPaletteDragActive = false;
    // The handler goes first, so the cancelled drag does not bring the picker back.
    s.paletteDragBridge->onCancelled = nullptr;

    s.isShowingSettings = false;
    s.isDashboardSettingsPresented = false;
    s.contextRenameTarget.reset();
    s.isRenamePresented = false;
    s.deletionApplicationID.reset();
    s.isApplicationDeletionPresented = false;
    s.contextDeleteBlockID.reset();
    s.isBlockDeletionPresented = false;
    s.blockDeletionReturnsToSettings = false;
    s.settingsConfirmation.reset();
    s.isSettingsConfirmationPresented = false;
    s.isShowingImportResult = false;
    s.isImportResultPresented = false;
    s.showsDebugAppearance = false;

    s.blockCreationError.reset();
    s.settingsError.reset();
    s.editingError.reset();
    s.blockSettingsError.reset();
    model_->isEditingGestureBlocked.set(false);
}

void PanelSessionView::repairAfterHistoryRestoration() {
    DashboardStore& store = model_->dashboardStore();
    auto& s = mutableState();
    if (s.expandedBlockID && !store.blockSnapshot(*s.expandedBlockID)) {
        for (const auto& source : {s.expandedBlockSource, s.preparedBlockSource})
            if (source && source->surfaceHandoff()) source->surfaceHandoff()->restore();
        s.expandedBlockID.reset();
        s.removedExpandedBlockSnapshot.reset();
        s.expandedBlockSource.reset();
        s.preparedBlockSource.reset();
    }
    if (s.settingsBlockID && !store.blockSnapshot(*s.settingsBlockID)) s.settingsBlockID.reset();
    s.editingError.reset();
    s.settingsError.reset();
}

// The surfaces themselves (the expanded block, the picker, the settings overlay and the
// dialogs) come with their own views; until then these requests change nothing.
void PanelSessionView::presentExpandedBlock(const BlockID&, std::shared_ptr<const BlockExpansionSource>) {}
void PanelSessionView::presentBlockPicker() {}
void PanelSessionView::presentSettings() {}
void PanelSessionView::dismissTopSystemModal() {}

}  // namespace vintrel
