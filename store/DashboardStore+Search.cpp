/*
 * Supplies the application search with names and paths, and turns its ranked identifiers back into
 * a snapshot to draw. Both directions read resolvedApplications_, so only resolved applications
 * can be found or shown.
 */
#include "store/ApplicationSearchSnapshot.h"
#include "store/DashboardStore.h"

namespace vintrel {

std::vector<ApplicationSearch::Candidate> DashboardStore::searchCandidates() const {
    assertMainThread();
    std::vector<ApplicationSearch::Candidate> candidates;
    candidates.reserve(resolvedApplications_.size());
    // The display name is what is searched, so a custom name is found.
    for (const auto& [id, item] : resolvedApplications_) candidates.push_back({id, item.name, item.url.path()});
    return candidates;
}

// Keeps the order of the ranking and leaves out identifiers that no longer resolve: of three
// ranked applications whose second is gone, the first and third remain, in that order. Grid and
// title settings are those of the document at the time of the call.
DashboardRenderSnapshot DashboardStore::searchSnapshot(const std::vector<ApplicationID>& rankedIDs) const {
    assertMainThread();
    std::vector<ResolvedDashboardApplication> applications;
    applications.reserve(rankedIDs.size());
    // The catalog may have changed since the ranking started.
    for (const auto& id : rankedIDs)
        if (auto item = resolvedApplications_.find(id); item != resolvedApplications_.end())
            applications.push_back({id, item->second});
    const DashboardSettings& s = document().settings;
    return ApplicationSearch::snapshot(applications, s.gridSize, s.applicationTitleFontSize, s.tileIconTitleSpacing,
                                       s.tileContentInset, s.applicationIconScale, s.minimumApplicationTitleSpacing,
                                       catalogRevision_, dynamicArtworkRevision());
}

}  // namespace vintrel
