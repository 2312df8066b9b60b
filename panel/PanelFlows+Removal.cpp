// Hiding in automatic blocks, block removal with its confirmation, and the uninstall.
#include <algorithm>

#include "document/BlockKinds.h"
#include "panel/PanelBlockDeletion.h"
#include "panel/PanelFlows.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/DashboardOnboardingStep.h"
#include "shell/PanelModel.h"
#include "store/DashboardStore.h"
#include "store/LocalizedErrorDescription.h"

namespace vintrel {

// Returns whether the store accepted the change. A failure leaves its reason in the editing error,
// and a success clears whatever error stood there.
bool PanelFlows::hideAutomaticBlockApplication(const ApplicationID& application, const BlockID& block) {
    try {
        store().hideApplicationInAutomaticBlock(application, block);
    } catch (...) {
        state_.editingError = localizedErrorDescription(std::current_exception());
        changed();
        return false;
    }
    state_.editingError.reset();
    changed();
    return true;
}

bool PanelFlows::commitExpandedApplicationHide(const BlockID& block, const PlacementID& placement) {
    const auto snapshot = store().blockSnapshot(block);
    // Only a block known to be manual takes the placement route. A block without a snapshot is
    // handled like an automatic one.
    if (snapshot && snapshot->record.content.source.kind == BlockKinds::manualSource)
        return commitApplicationHide(placement);
    // An automatic block's cell carries its application's identifier.
    return hideAutomaticBlockApplication(ApplicationID(placement.rawValue), block);
}

bool PanelFlows::removeContextBlock(const BlockID& block) {
    // The pending confirmation is dropped even if the removal then fails.
    state_.contextDeleteBlockID.reset();
    // This has to be read before the removal, which may change the document it is compared with.
    const bool wasFirstLaunchBlock = store().document().initialSetupBlockID == block;
    try {
        store().removeBlock(block);
    } catch (...) {
        state_.editingError = localizedErrorDescription(std::current_exception());
        changed();
        return false;
    }
    // The onboarding starts from its first step next time.
    if (wasFirstLaunchBlock) foundation::UserDefaults::standard()->remove(DashboardOnboardingFlow::stepKey);
    // If the removed block was the expanded one, this gives back its surface and clears the
    // overlay's state. For another block it does nothing.
    clearExpandedBlockIfRemoved(block);
    state_.editingError.reset();
    changed();
    return true;
}

// Removes the block by one of three routes: the open overlay is asked to do it, the pager animates
// it, or it happens at once without animation. The flag says whether a failure should bring the
// settings sheet back.
void PanelFlows::animateBlockDeletion(const BlockID& block, bool returnsToSettings) {
    if (state_.expandedBlockID == block && state_.isExpandedBlockPresented) {
        state_.expandedBlockRemovalReturnsToSettings = returnsToSettings;
        // A new random identifier makes this request differ from the last one, so asking again for
        // the same block still registers as a change.
        state_.expandedBlockRemovalRequest = foundation::Uuid::random();
        changed();
        return;
    }
    std::weak_ptr<PanelFlows> weak = weak_from_this();
    auto removal = [weak, block, returnsToSettings] {
        auto self = weak.lock();
        if (!self) return false;
        if (self->removeContextBlock(block)) return true;
        // The store refused, so the sheet comes back with the reason that removeContextBlock has
        // just left in the editing error.
        if (returnsToSettings) {
            self->state_.blockSettingsError = self->state_.editingError;
            self->presentBlockSettings(block);
        }
        return false;
    };
    // When the pager reports true it has taken over the removal closure. Running it here as well
    // would try to remove the block twice.
    if (auto pager = mainPager(); pager && pager->animateBlockRemoval(block, removal)) return;
    removal();
}

// Records the block first and raises the confirmation a turn later.
void PanelFlows::presentBlockDeletion(const BlockID& block, bool fromSettings) {
    state_.contextDeleteBlockID = block;
    state_.blockDeletionReturnsToSettings = fromSettings;
    state_.isBlockDeletionPresented = false;
    changed();
    nextTurn([block, fromSettings](PanelFlows& self) {
        // If block A is requested and then block B before the queue turns, A's step finds B
        // recorded and stops, so only B's step raises the confirmation.
        if (self.state_.contextDeleteBlockID != block) return;
        // Both flags change in one transition, so the sheet leaves while the confirmation arrives.
        self.transition([&self, fromSettings] {
            // The sheet fades out but keeps its block, so Cancel can bring it back.
            if (fromSettings) self.state_.isBlockSettingsPresented = false;
            self.state_.isBlockDeletionPresented = true;
        });
    });
}

void PanelFlows::cancelBlockDeletion() {
    if (!state_.contextDeleteBlockID || !state_.isBlockDeletionPresented) return;
    // Both values are copied because the completion runs after the fade-out, when the state may
    // already belong to another request.
    const BlockID block = *state_.contextDeleteBlockID;
    const bool returnsToSettings = state_.blockDeletionReturnsToSettings;
    transition(
        [this, returnsToSettings] {
            state_.isBlockDeletionPresented = false;
            // The sheet returns in the same transition, still set to the block it kept.
            if (returnsToSettings) state_.isBlockSettingsPresented = true;
        },
        [block](PanelFlows& self) {
            // If the confirmation was raised again or moved to another block during the fade-out,
            // its state belongs to that newer request and must not be cleared.
            if (self.state_.contextDeleteBlockID != block || self.state_.isBlockDeletionPresented) return;
            self.state_.contextDeleteBlockID.reset();
            self.state_.blockDeletionReturnsToSettings = false;
            self.changed();
        });
}

void PanelFlows::confirmBlockDeletion() {
    if (!state_.contextDeleteBlockID || !state_.isBlockDeletionPresented) return;
    const BlockID block = *state_.contextDeleteBlockID;
    const bool returnsToSettings = state_.blockDeletionReturnsToSettings;
    // Only the confirmation's flag falls here. The block stays recorded until the fade-out ends,
    // so the completion can tell whether the request is still its own.
    transition([this] { state_.isBlockDeletionPresented = false; },
               [block, returnsToSettings](PanelFlows& self) {
                   if (self.state_.contextDeleteBlockID != block || self.state_.isBlockDeletionPresented) return;
                   self.state_.contextDeleteBlockID.reset();
                   self.state_.blockDeletionReturnsToSettings = false;
                   if (returnsToSettings) {
                       // The hidden sheet had kept its block in case of Cancel. Now that the
                       // deletion is confirmed, that block and its error are let go.
                       self.state_.settingsBlockID.reset();
                       self.state_.blockSettingsError.reset();
                   }
                   self.changed();
                   // The removal starts only once the confirmation has faded out.
                   self.animateBlockDeletion(block, returnsToSettings);
               });
}

void PanelFlows::deleteBlock(const BlockID& block) {
    const auto snapshot = store().blockSnapshot(block);
    // A block that holds applications asks for confirmation first. An empty block, or one without
    // a snapshot, goes straight to the removal below.
    if (snapshot && PanelBlockDeletion::applicationCount(*snapshot) > 0) {
        presentBlockDeletion(block, true);
        return;
    }
    std::weak_ptr<PanelFlows> weak = weak_from_this();
    // The removal is handed over as the sheet's completion, so it follows the closing. Passing
    // true brings the sheet back if the store refuses.
    dismissBlockSettings(block, [weak, block] {
        if (auto self = weak.lock()) self->animateBlockDeletion(block, true);
    });
}

void PanelFlows::presentApplicationDeletion(const ApplicationID& application) {
    // This opens a pending deletion in the store. It is ended by a cancel, or by
    // applicationWasDeleted once the bundle has been trashed.
    store().beginApplicationDeletion(application);
    state_.deletionApplicationID = application;
    // The check compares identifiers instead of asking whether one is set, so a request replaced
    // by another application's doesn't raise the dialog on its own turn.
    presentOnNextTurn(&PanelSessionState::isApplicationDeletionPresented,
                      [application](const PanelSessionState& state) { return state.deletionApplicationID == application; });
}

void PanelFlows::dismissApplicationDeletion(const ApplicationID& application, bool bundleWasTrashed) {
    if (state_.deletionApplicationID != application || !state_.isApplicationDeletionPresented) {
        // Not presented for it (a reset already cancelled the pending deletion): a trashed
        // bundle still leaves the layout.
        if (bundleWasTrashed) finishApplicationDeletion(application);
        return;
    }
    // After the fade-out, a trashed bundle leads to the animated removal and an untouched one to
    // cancelling the pending deletion.
    transition([this] { state_.isApplicationDeletionPresented = false; },
               [application, bundleWasTrashed](PanelFlows& self) {
                   if (self.state_.deletionApplicationID == application && !self.state_.isApplicationDeletionPresented) {
                       self.state_.deletionApplicationID.reset();
                       self.changed();
                       if (bundleWasTrashed) self.animateApplicationDeletion(application);
                       else self.store().cancelApplicationDeletion(application);
                       return;
                   }
                   // The panel was reset during the fade-out: the dialog is gone, but the bundle
                   // is in the Trash, so the application must still leave the layout, or its
                   // cells stay taken by an item no one sees.
                   if (bundleWasTrashed && self.state_.deletionApplicationID != application)
                       self.finishApplicationDeletion(application);
               });
}

void PanelFlows::animateApplicationDeletion(const ApplicationID& application) {
    // The timer below and the animation both end in finishApplicationDeletion. Whichever comes
    // second finds the application already gone from the document and changes nothing.
    std::weak_ptr<PanelFlows> weak = weak_from_this();
    // Whatever plays the removal, the application is gone at the latest after this.
    foundation::MainQueue::postAfter(deletionSafetyNetDelay, [weak, application] {
        if (auto self = weak.lock()) self->finishApplicationDeletion(application);
    });
    if (state_.expandedBlockID && state_.isExpandedBlockPresented) {
        const auto block = store().blockSnapshot(*state_.expandedBlockID);
        // The overlay plays the removal only if the application is among its block's cells.
        // Otherwise the request falls through to the pager.
        const bool shown = block && std::any_of(block->applications.begin(), block->applications.end(),
                                                [&](const auto& cell) { return cell.resolved.id == application; });
        if (shown) {
            state_.expandedApplicationToDelete = application;
            state_.expandedApplicationDeletionRequest = foundation::Uuid::random();
            changed();
            return;
        }
    }
    auto finish = [weak, application] {
        auto self = weak.lock();
        return self && self->finishApplicationDeletion(application);
    };
    // The visible pager is used, so during a search the removal plays in the results. If it
    // declines, the application is removed directly.
    if (auto pager = visiblePager(); pager && pager->animateApplicationDeletion(application, finish)) return;
    finish();
}

bool PanelFlows::finishApplicationDeletion(const ApplicationID& application) {
    const auto& references = store().document().applications;
    // This check makes the method safe to call more than once: after the first successful call the
    // reference is missing, so the callback doesn't fire again.
    if (std::none_of(references.begin(), references.end(), [&](const auto& r) { return r.id == application; }))
        return false;
    store().applicationWasDeleted(application);
    if (callbacks_.onApplicationDeleted) callbacks_.onApplicationDeleted();
    state_.expandedApplicationToDelete.reset();
    changed();
    return true;
}

}  // namespace vintrel
