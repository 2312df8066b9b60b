/*
 * Turns a block record into the snapshot that views draw. A block that shows all applications has
 * its cells computed from the resolved applications, the block's settings and the document's
 * discovery dates and recent list; other blocks use their stored cells. Both kinds then go through
 * resolve, which joins each cell with its application and leaves out those that are not resolved.
 * Nothing here changes the document, so the computed cells and the packed positions exist in the
 * snapshot alone.
 */
#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "document/AllApplicationsBlockSettings.h"
#include "document/BlockKinds.h"
#include "platform/foundation/TextServices.h"
#include "store/DashboardStore.h"
#include "store/DocumentEditing.h"

namespace vintrel {

namespace {

// The placements of an automatic block: every resolved application the settings do not
// exclude, in the settings' order, each cell named after its application so it keeps its
// identity across refreshes and re-sorts.
std::vector<BlockApplicationPlacement> automaticPlacements(const BlockRecord& block, const DashboardDocument& document,
                                                           const DashboardStore::ResolvedApplications& resolved) {
    const AllApplicationsBlockSettings settings = AllApplicationsBlockSettings::resolve(block.content.source);

    std::unordered_map<ApplicationID, foundation::Date> discovered;
    std::unordered_set<ApplicationID> reliablyDated;
    std::unordered_set<ApplicationID> automaticallyPlaced;
    // Both flags are optional. A date without an estimate flag counts as reliable, and an
    // application without the automatic flag counts as placed by hand.
    for (const auto& reference : document.applications) {
        if (reference.firstDiscoveredAt) {
            discovered.emplace(reference.id, *reference.firstDiscoveredAt);
            if (reference.firstDiscoveredAtIsEstimated != true) reliablyDated.insert(reference.id);
        }
        if (reference.isAutomaticallyPlaced == true) automaticallyPlaced.insert(reference.id);
    }

    std::unordered_set<ApplicationID> excluded(settings.hiddenApplicationIDs.begin(),
                                               settings.hiddenApplicationIDs.end());
    if (settings.hidesManuallyPlacedApplications) {
        // An application that automatic adding put on the grid is still listed.
        for (const auto& id : document.manuallyPlacedApplicationIDs())
            if (!automaticallyPlaced.count(id)) excluded.insert(id);
    }

    // Maps each recent application to its index in the list. `emplace` keeps the first entry, so a
    // repeated identifier counts at its earliest position.
    std::unordered_map<ApplicationID, std::size_t> recentPositions;
    for (std::size_t i = 0; i < document.recentApplicationIDs.size(); ++i)
        recentPositions.emplace(document.recentApplicationIDs[i], i);

    // Each candidate carries its sort keys, so the comparisons below look nothing up.
    struct Candidate {
        ApplicationID id;
        // Points into `resolved`, so that map must outlive the candidates and stay unchanged while
        // they are in use.
        const AppItem* item;
        std::size_t recentPosition;
        bool reliablyDated;
        std::optional<foundation::Date> discoveredAt;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(resolved.size());
    for (const auto& [id, item] : resolved) {
        if (excluded.count(id)) continue;
        const auto recent = recentPositions.find(id);
        const auto date = discovered.find(id);
        // An application missing from the recent list gets the largest possible position, which
        // sorts it behind those that are in the list.
        candidates.push_back({id, &item,
                              recent == recentPositions.end() ? std::numeric_limits<std::size_t>::max() : recent->second,
                              reliablyDated.count(id) > 0,
                              date == discovered.end() ? std::nullopt : std::optional<foundation::Date>(date->second)});
    }

    // Orders by localized name, then by path, and by identifier when even the location is the
    // same. Two applications with one name thus keep a fixed order between refreshes.
    auto tieBreak = [](const Candidate& a, const Candidate& b) {
        const auto byName = foundation::TextServices::localizedStandardCompare(a.item->name, b.item->name);
        if (byName != 0) return byName < 0;
        if (a.item->url == b.item->url) return a.id < b.id;
        return a.item->url.path() < b.item->url.path();
    };

    // The map has no order of its own; the tie-break makes the order total.
    switch (settings.sortOrder) {
        case ApplicationBlockSortOrder::alphabetical:
            std::stable_sort(candidates.begin(), candidates.end(), tieBreak);
            break;
        case ApplicationBlockSortOrder::recentlyUsed:
            // Example: with the recent list C, A and the applications A, B, C, the order is C, A,
            // B. Applications never used share one position and fall back to the name order.
            std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
                if (a.recentPosition != b.recentPosition) return a.recentPosition < b.recentPosition;
                return tieBreak(a, b);
            });
            break;
        case ApplicationBlockSortOrder::recentlyInstalled:
            // Reliable dates come first, whatever the estimated ones say: an application reliably
            // found on day 1 precedes one estimated at day 5. Within each group newer comes before
            // older, and a known date before none.
            std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
                if (a.reliablyDated != b.reliablyDated) return a.reliablyDated;
                if (a.discoveredAt && b.discoveredAt && *a.discoveredAt != *b.discoveredAt)
                    return *a.discoveredAt > *b.discoveredAt;
                if (a.discoveredAt.has_value() != b.discoveredAt.has_value()) return a.discoveredAt.has_value();
                return tieBreak(a, b);
            });
            break;
    }

    std::vector<BlockApplicationPlacement> placements;
    placements.reserve(candidates.size());
    // The index after sorting decides the cell, so the sort order survives the sorting by cell in
    // resolve.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        placements.push_back({PlacementID(candidates[i].id.rawValue), candidates[i].id, DocumentEditing::blockCell(i)});
    return placements;
}

}  // namespace

DashboardBlockSnapshot DashboardStore::resolve(const BlockRecord& block, const ResolvedApplications& resolved) const {
    const DashboardDocument& document = this->document();
    const bool isAutomatic = block.content.source.kind == BlockKinds::allApplicationsSource;

    std::vector<BlockApplicationPlacement> placements =
        isAutomatic ? automaticPlacements(block, document, resolved) : block.content.placements;
    // Stored cells may lie in the record in another order than on screen. The packing below
    // numbers them as they come, so they must be in block order first.
    DocumentEditing::sortInBlockOrder(placements);

    DashboardBlockSnapshot snapshot;
    snapshot.record = block;
    snapshot.applications.reserve(placements.size());
    for (auto& placement : placements) {
        auto item = resolved.find(placement.applicationID);
        // Skipped before the cell is assigned, so a missing application uses up no position.
        // Example: with A, B and C stored and B not resolved, A gets index 0 and C index 1.
        if (item == resolved.end()) continue;
        // A manual block is shown packed: no holes, no uninstalled applications. The document
        // keeps the stored cells.
        if (!isAutomatic) placement.origin = DocumentEditing::blockCell(snapshot.applications.size());
        snapshot.applications.push_back({placement, {placement.applicationID, item->second}});
    }
    snapshot.copyMetrics(document.settings);
    return snapshot;
}

// Returns nothing for an unknown block. A given `sourceConfiguration` replaces the stored one in a
// copy of the record, so a block can be shown with other settings without committing them.
std::optional<DashboardBlockSnapshot> DashboardStore::blockSnapshot(
    const BlockID& id, const std::optional<BlockConfigurationPayload>& sourceConfiguration) const {
    assertMainThread();
    const auto& blocks = document().blocks;
    auto found = std::find_if(blocks.begin(), blocks.end(), [&](const BlockRecord& b) { return b.id == id; });
    if (found == blocks.end()) return std::nullopt;
    BlockRecord record = *found;
    if (sourceConfiguration) record.content.source.configuration = *sourceConfiguration;
    return resolve(record, resolvedApplications_);
}

// Answers from the full snapshot, so an application that the settings exclude or that is not
// resolved counts as not shown. Drops from an automatic block check this before they copy the
// application. A manual block or an unknown one gives false.
bool DashboardStore::automaticBlockShows(const BlockID& blockID, const ApplicationID& applicationID) const {
    const auto snapshot = blockSnapshot(blockID);
    return snapshot && snapshot->record.content.source.kind != BlockKinds::manualSource &&
           std::any_of(snapshot->applications.begin(), snapshot->applications.end(),
                       [&](const ResolvedBlockApplication& a) { return a.resolved.id == applicationID; });
}

}  // namespace vintrel
