#include "store/DashboardStore.h"

namespace vintrel {

void DashboardStore::beginApplicationDeletion(const ApplicationID& applicationID) {
    assertMainThread();
    if (resolvedApplications_.count(applicationID)) applicationsPendingDeletion_.insert(applicationID);
}

void DashboardStore::cancelApplicationDeletion(const ApplicationID& applicationID) {
    assertMainThread();
    if (!applicationsPendingDeletion_.erase(applicationID)) return;
    // A rescan while the dialog was open may have missed the bundle; it counts now.
    if (lastObservedApplications_) refreshInstalledApplications(*lastObservedApplications_, false);
}

void DashboardStore::applicationWasDeleted(const ApplicationID& applicationID) {
    assertMainThread();
    const auto& references = document().applications;
    if (std::none_of(references.begin(), references.end(),
                     [&](const ApplicationReference& r) { return r.id == applicationID; }))
        return;

    applicationsPendingDeletion_.erase(applicationID);
    if (auto resolved = resolvedApplications_.find(applicationID); resolved != resolvedApplications_.end()) {
        const foundation::FileUrl url = resolved->second.url.standardized();
        auto sameApplication = [&](const AppItem& item) { return item.url.standardized() == url; };
        std::erase_if(installedApplications_, sameApplication);
        if (lastObservedApplications_) std::erase_if(*lastObservedApplications_, sameApplication);
    }

    DashboardDocument candidate = document();
    std::erase_if(candidate.applications, [&](const ApplicationReference& r) { return r.id == applicationID; });
    std::erase(candidate.recentApplicationIDs, applicationID);
    const auto item = DashboardItemReference::application(applicationID);
    for (auto& page : candidate.pages)
        std::erase_if(page.placements, [&](const GridPlacement& placement) { return placement.item == item; });
    for (auto& block : candidate.blocks)
        std::erase_if(block.content.placements,
                      [&](const BlockApplicationPlacement& cell) { return cell.applicationID == applicationID; });
    compactManualBlockPlacements(candidate);
    // The hidden lists of all-applications blocks may keep the identifier: it matches
    // nothing any more.

    try {
        candidate.validate();
    } catch (...) {
        // Nothing to report to: the bundle is already gone, and the next reconciliation
        // treats the application like any other missing one.
        return;
    }
    resolvedApplications_.edit().erase(applicationID);
    commitWithoutHistory(std::move(candidate));
    // The history's documents still hold the application; restoring one would bring back
    // tiles of something that is in the Trash.
    undoStack_.clear();
    redoStack_.clear();
}

}  // namespace vintrel
