/*
 * Puts a used application at the front of the recents list. It is looked up by standardized
 * location and, failing that, by bundle identifier, so a copy that was moved on disk is still
 * recognised.
 */
#include <algorithm>

#include "store/DashboardStore.h"

namespace vintrel {

void DashboardStore::recordApplicationUse(const foundation::FileUrl& url,
                                          const std::optional<std::string>& bundleIdentifier) {
    assertMainThread();
    const auto& references = document().applications;
    const foundation::FileUrl location = url.standardized();
    auto reference = std::find_if(references.begin(), references.end(), [&](const ApplicationReference& r) {
        return r.lastKnownURL.standardized() == location;
    });
    if (reference == references.end() && bundleIdentifier) {
        reference = std::find_if(references.begin(), references.end(),
                                 [&](const ApplicationReference& r) { return r.bundleIdentifier == bundleIdentifier; });
    }
    if (reference == references.end()) return;
    // Only installed applications are remembered as used.
    if (!resolvedApplications_.count(reference->id)) return;

    const ApplicationID id = reference->id;
    DashboardDocument candidate = document();
    auto& recents = candidate.recentApplicationIDs;
    // Removing the ID before inserting it keeps it in the list once: using C turns A, B, C into C,
    // A, B.
    recents.erase(std::remove(recents.begin(), recents.end(), id), recents.end());
    recents.insert(recents.begin(), id);
    // An application already in front changes nothing, so nothing is committed; other uses are
    // stored without becoming an undo step.
    if (candidate == document()) return;
    commitWithoutHistory(std::move(candidate));
}

}  // namespace vintrel
