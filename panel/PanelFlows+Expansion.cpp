// The expanded block: opening, closing, removal while open, the repair after undo or redo and
// the reset of everything transient.
#include "panel/PanelFlows.h"
#include "shell/PanelModel.h"
#include "store/DashboardStore.h"
#include "store/LocalizedErrorDescription.h"

namespace vintrel {

namespace {
void restoreHandoff(const std::shared_ptr<const BlockExpansionSource>& source) {
    if (source && source->surfaceHandoff()) source->surfaceHandoff()->restore();
}
}  // namespace

void PanelFlows::presentExpandedBlock(const BlockID& block, std::shared_ptr<const BlockExpansionSource> source) {
    if (state_.expandedBlockID) return;
    const bool prepared = state_.preparedBlockSource && state_.preparedBlockSource->blockID() == block;
    state_.preparedBlockSource.reset();
    if (source && source->surfaceHandoff()) source->surfaceHandoff()->preserveCompactBackground();
    state_.expandedBlockOpenedAt = environment_.uptime ? environment_.uptime() : 0;
    state_.expandedBlockID = block;
    state_.removedExpandedBlockSnapshot.reset();
    state_.expandedBlockSource = source;
    state_.expandedBlockDismissCompletion = nullptr;
    state_.expandedBlockRemovalRequest.reset();
    state_.expandedBlockRemovalReturnsToSettings = false;
    state_.isExpandedBlockPresented = prepared;
    state_.showsCompactBlock = source && !prepared && store().interactionMode() != DashboardInteractionMode::editing;
    changed();
    if (prepared) {
        // The pressed block's overlay exists and has measured its frames: the page hides the
        // block and its handles in the same frame as the flight appears.
        if (environment_.updateNow) environment_.updateNow();
        return;
    }
    // The overlay is built unpresented first and measures its frames; it opens a turn later.
    nextTurn([block](PanelFlows& self) {
        if (self.state_.expandedBlockID != block) return;
        const double speed = slowsBlockAnimations() ? slowOpeningSpeed : openingSpeed;
        const auto open = [&self] {
            self.state_.isExpandedBlockPresented = true;
            self.changed();
            if (self.environment_.updateNow) self.environment_.updateNow();
        };
        if (self.environment_.openingSpring) self.environment_.openingSpring(speed, open);
        else open();
    });
}

std::optional<DashboardBlockSnapshot> PanelFlows::displayedExpandedBlock(const BlockID& block) const {
    if (auto snapshot = store().blockSnapshot(block)) return snapshot;
    if (state_.removedExpandedBlockSnapshot && state_.removedExpandedBlockSnapshot->id() == block)
        return state_.removedExpandedBlockSnapshot;
    return std::nullopt;
}

void PanelFlows::dismissExpandedBlock(std::function<void()> completion) {
    if (!state_.expandedBlockID) {
        if (completion) completion();
        return;
    }
    // Opening or already closing: the completion is dropped unrun.
    if (!state_.isExpandedBlockPresented) return;
    state_.expandedBlockDismissCompletion = std::move(completion);
    state_.isExpandedBlockPresented = false;
    changed();
}

void PanelFlows::dismissExpandedBlockUnlessJustOpened() {
    const double now = environment_.uptime ? environment_.uptime() : 0;
    const double interval = environment_.doubleClickInterval ? environment_.doubleClickInterval() : 0;
    // The second click of the double click that opened the block must not close it.
    if (now - state_.expandedBlockOpenedAt < interval) return;
    dismissExpandedBlock(nullptr);
}

void PanelFlows::finishDismissingExpandedBlock(const BlockID& block) {
    if (state_.expandedBlockID != block || state_.isExpandedBlockPresented) return;
    if (auto pager = mainPager()) pager->completeBlockCollapse(block);
    state_.expandedBlockID.reset();
    state_.removedExpandedBlockSnapshot.reset();
    state_.showsCompactBlock = false;
    if (!store().blockSnapshot(block)) {
        restoreHandoff(state_.expandedBlockSource);
        state_.expandedBlockSource.reset();
        state_.preparedBlockSource.reset();
    }
    auto completion = std::exchange(state_.expandedBlockDismissCompletion, nullptr);
    changed();
    if (completion) completion();
}

void PanelFlows::clearExpandedBlockIfRemoved(const BlockID& block) {
    if (state_.expandedBlockID != block) return;
    restoreHandoff(state_.expandedBlockSource);
    state_.expandedBlockID.reset();
    state_.expandedBlockSource.reset();
    state_.isExpandedBlockPresented = false;
    state_.showsCompactBlock = false;
    changed();
}

bool PanelFlows::removeExpandedBlock(const BlockID& block) {
    const bool removed = removeContextBlock(block);
    if (!removed && state_.expandedBlockRemovalReturnsToSettings) {
        state_.blockSettingsError = state_.editingError;
        presentBlockSettings(block);
    }
    state_.expandedBlockRemovalReturnsToSettings = false;
    changed();
    return removed;
}

void PanelFlows::openExpandedBlockSettings(const BlockID& block) {
    state_.blockSettingsError.reset();
    presentBlockSettings(block);
}

std::optional<std::string> PanelFlows::renameExpandedBlock(const BlockID& block, const std::string& title) {
    try {
        store().renameBlock(block, title);
    } catch (...) {
        // The overlay shows the message in its header, not in the panel's banner.
        return localizedErrorDescription(std::current_exception());
    }
    state_.editingError.reset();
    changed();
    return std::nullopt;
}

void PanelFlows::setExpandedBlockRenaming(bool isRenaming) { model_->isRenamingExpandedBlock.set(isRenaming); }

void PanelFlows::setCompactBlockVisible(bool isVisible) {
    state_.showsCompactBlock = isVisible;
    changed();
    // The closing block has just given the page its glass back: the page draws the block in
    // that same frame, or the glass shows empty for one.
    if (isVisible && environment_.updateNow) environment_.updateNow();
}

void PanelFlows::forgetExpandedBlock() {
    restoreHandoff(state_.expandedBlockSource);
    restoreHandoff(state_.preparedBlockSource);
    state_.expandedBlockID.reset();
    state_.removedExpandedBlockSnapshot.reset();
    state_.expandedBlockSource.reset();
    state_.preparedBlockSource.reset();
    state_.isExpandedBlockPresented = false;
    state_.showsCompactBlock = false;
}

void PanelFlows::repairAfterHistoryRestoration() {
    state_.pageCount = renderedPageCount();
    state_.visiblePage = std::min(std::max<std::int64_t>(state_.pageCount - 1, 0), state_.visiblePage);
    // Left up, the flags of a vanished block would keep the dimming over nothing, and a
    // backdrop tap would find no surface to close until the launcher hides.
    if (state_.expandedBlockID && !store().blockSnapshot(*state_.expandedBlockID)) forgetExpandedBlock();
    if (state_.settingsBlockID && !store().blockSnapshot(*state_.settingsBlockID)) {
        state_.settingsBlockID.reset();
        state_.isBlockSettingsPresented = false;
    }
    state_.editingError.reset();
    state_.settingsError.reset();
    changed();
}

void PanelFlows::resetTransientPresentation() {
    store().endSettingsSession();
    model_->isRenamingExpandedBlock.set(false);
    if (state_.deletionApplicationID) store().cancelApplicationDeletion(*state_.deletionApplicationID);
    forgetExpandedBlock();
    state_.expandedBlockOpenedAt = 0;
    state_.expandedBlockDismissCompletion = nullptr;  // dropped, never run
    state_.expandedBlockRemovalRequest.reset();
    state_.expandedBlockRemovalReturnsToSettings = false;
    state_.expandedApplicationHideRequest.reset();
    state_.expandedApplicationToHide.reset();
    state_.expandedApplicationDeletionRequest.reset();
    state_.expandedApplicationToDelete.reset();

    state_.settingsBlockID.reset();
    state_.isBlockSettingsPresented = false;

    state_.isAddingBlock = false;
    state_.isBlockCreationPresented = false;
    state_.isPaletteDragActive = false;
    // Without its handler first, the cancelled drag would bring the picker back.
    state_.paletteDragBridge->onCancelled = nullptr;
    if (auto pager = mainPager()) pager->cancelPaletteBlockDrag();

    state_.isShowingSettings = false;
    state_.isDashboardSettingsPresented = false;
    state_.contextRenameTarget.reset();
    state_.isRenamePresented = false;
    state_.deletionApplicationID.reset();
    state_.isApplicationDeletionPresented = false;
    state_.contextDeleteBlockID.reset();
    state_.isBlockDeletionPresented = false;
    state_.blockDeletionReturnsToSettings = false;
    state_.settingsConfirmation.reset();
    state_.isSettingsConfirmationPresented = false;
    state_.isShowingImportResult = false;
    state_.isImportResultPresented = false;
    state_.showsDebugAppearance = false;

    state_.blockCreationError.reset();
    state_.settingsError.reset();
    state_.editingError.reset();
    state_.blockSettingsError.reset();
    model_->isEditingGestureBlocked.set(false);
    changed();
}

}  // namespace vintrel
