/*
 * Exports the layout as a backup and replaces the whole document by an imported, a standard or a
 * first-launch one. Each replacement is built and validated aside, written synchronously, and only
 * then taken into memory, so a write that throws leaves the store's state untouched. Import and
 * reset share adoptWrittenDocument and enter the history; restarting onboarding clears the history
 * instead.
 */
#include "document/DashboardBackupCodec.h"
#include "store/DashboardInitialStateBuilder.h"
#include "store/DashboardStore.h"

namespace vintrel {

foundation::Data DashboardStore::exportBackup(const std::optional<DashboardSettings>& applying) const {
    assertMainThread();
    if (!applying) return DashboardBackupCodec::encode(document());
    // The settings overlay's working copy may hold a grid size not committed yet; the
    // archive holds the layout as that size would show it.
    DashboardDocument candidate = applying->gridSize == document().settings.gridSize
                                      ? document()
                                      : reflowedDocument(document(), applying->gridSize);
    // The settings are replaced whole, grid size included, so the layout must already have been
    // reflowed to that size.
    candidate.settings = *applying;
    removeEmptyPages(candidate);
    candidate.validate();
    return DashboardBackupCodec::encode(candidate);
}

// Expects a document that is already on disk. The previous one is copied first, because
// assignDocument replaces it and the history entry needs both.
void DashboardStore::adoptWrittenDocument(DashboardDocument replacement) {
    DashboardDocument previous = document();
    if (interactionMode() == DashboardInteractionMode::editing) setInteractionMode(DashboardInteractionMode::browsing);
    assignDocument(std::move(replacement));
    rebaseSettingsGridLayout();
    recordHistory(std::move(previous), document(), false);
}

void DashboardStore::importBackup(const DashboardDocument& backup) {
    assertMainThread();
    DashboardBackupCodec::validate(backup);
    // Matches the backup to the applications installed here. The result is a new document, hence
    // the second validation before it is written.
    ReconciliationResult reconciled = reconcile(backup, installedApplications_, std::nullopt, environment_);
    DashboardBackupCodec::validate(reconciled.document);

    writeSynchronously(reconciled.document);
    resolvedApplications_.edit() = std::move(reconciled.resolvedApplications);
    adoptWrittenDocument(std::move(reconciled.document));
}

void DashboardStore::resetToStandardLayout() {
    assertMainThread();
    // Only what is installed now comes back; references of missing applications are dropped.
    std::vector<ApplicationReference> installed;
    // Example: with references A, B and C and only A and C resolved, the standard layout is built
    // from A and C.
    for (const auto& reference : document().applications)
        if (resolvedApplications_.count(reference.id)) installed.push_back(reference);
    DashboardDocument standard = initialStateBuilder().build(installed, document().recentApplicationIDs);
    // The user's settings carry over, except for the grid size, which goes back to 7 by 5. The
    // order matters, since the first assignment overwrites the size as well.
    standard.settings = document().settings;
    standard.settings.gridSize = GridSize{7, 5};
    standard.validate();

    writeSynchronously(standard);
    adoptWrittenDocument(std::move(standard));
}

void DashboardStore::restartOnboarding() {
    assertMainThread();
    ReconciliationResult reconciled = reconcile(initialStateBuilder().buildFirstLaunch(installedApplications_),
                                                installedApplications_, std::nullopt, environment_);
    reconciled.document.validate();

    writeSynchronously(reconciled.document);
    // State tied to the old document goes too: the settings baseline, reported errors and pending
    // login item values. It is cleared after the write, so a failed write loses none of it.
    settingsGridLayoutBaseline_.reset();
    lastHistoryError_.set(std::nullopt);
    initialLoginItemError_.set(std::nullopt);
    pendingLoginItemDisplayState_.reset();
    shouldEnableLoginAtFirstLaunch_ = false;
    resolvedApplications_.edit() = std::move(reconciled.resolvedApplications);
    if (interactionMode() == DashboardInteractionMode::editing) setInteractionMode(DashboardInteractionMode::browsing);
    assignDocument(std::move(reconciled.document));
    // Both stacks are emptied, so undo cannot lead back to the layout from before the restart.
    undoStack_.clear();
    redoStack_.clear();
    historyRestorationRevision_.set(historyRestorationRevision_.value() + 1);
}

}  // namespace vintrel
