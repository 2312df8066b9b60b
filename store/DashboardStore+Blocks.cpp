#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "document/AllApplicationsBlockSettings.h"
#include "document/BlockKinds.h"
#include "platform/foundation/TextServices.h"
#include "store/DashboardStore.h"

namespace vintrel {

namespace {

constexpr std::int64_t kBlockColumns = 4;

GridPoint blockCell(std::size_t position) {
    const auto i = static_cast<std::int64_t>(position);
    return GridPoint{i % kBlockColumns, i / kBlockColumns};
}

// The placements of an automatic block: every resolved application the settings do not
// exclude, in the settings' order, each cell named after its application so it keeps its
// identity across refreshes and re-sorts.
std::vector<BlockApplicationPlacement> automaticPlacements(const BlockRecord& block, const DashboardDocument& document,
                                                           const DashboardStore::ResolvedApplications& resolved) {
    const AllApplicationsBlockSettings settings = AllApplicationsBlockSettings::resolve(block.content.source);

    std::unordered_map<ApplicationID, foundation::Date> discovered;
    std::unordered_set<ApplicationID> reliablyDated;
    std::unordered_set<ApplicationID> automaticallyPlaced;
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

    std::unordered_map<ApplicationID, std::size_t> recentPositions;
    for (std::size_t i = 0; i < document.recentApplicationIDs.size(); ++i)
        recentPositions.emplace(document.recentApplicationIDs[i], i);
    auto recentPosition = [&](const ApplicationID& id) {
        auto found = recentPositions.find(id);
        return found == recentPositions.end() ? std::numeric_limits<std::size_t>::max() : found->second;
    };

    struct Candidate {
        ApplicationID id;
        const AppItem* item;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(resolved.size());
    for (const auto& [id, item] : resolved)
        if (!excluded.count(id)) candidates.push_back({id, &item});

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
            std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
                const auto pa = recentPosition(a.id);
                const auto pb = recentPosition(b.id);
                if (pa != pb) return pa < pb;
                return tieBreak(a, b);
            });
            break;
        case ApplicationBlockSortOrder::recentlyInstalled:
            std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
                const bool ra = reliablyDated.count(a.id) > 0;
                const bool rb = reliablyDated.count(b.id) > 0;
                if (ra != rb) return ra;
                const auto da = discovered.find(a.id);
                const auto db = discovered.find(b.id);
                const bool hasA = da != discovered.end();
                const bool hasB = db != discovered.end();
                if (hasA && hasB && da->second != db->second) return da->second > db->second;
                if (hasA != hasB) return hasA;
                return tieBreak(a, b);
            });
            break;
    }

    std::vector<BlockApplicationPlacement> placements;
    placements.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i)
        placements.push_back({PlacementID(candidates[i].id.rawValue), candidates[i].id, blockCell(i)});
    return placements;
}

}  // namespace

DashboardBlockSnapshot DashboardStore::resolve(const BlockRecord& block, const ResolvedApplications& resolved) const {
    const DashboardDocument& document = this->document();
    const bool isAutomatic = block.content.source.kind == BlockKinds::allApplicationsSource;

    std::vector<BlockApplicationPlacement> placements =
        isAutomatic ? automaticPlacements(block, document, resolved) : block.content.placements;
    std::stable_sort(placements.begin(), placements.end(),
                     [](const BlockApplicationPlacement& a, const BlockApplicationPlacement& b) {
                         if (a.origin.row != b.origin.row) return a.origin.row < b.origin.row;
                         if (a.origin.column != b.origin.column) return a.origin.column < b.origin.column;
                         return a.id < b.id;
                     });

    DashboardBlockSnapshot snapshot;
    snapshot.record = block;
    snapshot.applications.reserve(placements.size());
    for (auto& placement : placements) {
        auto item = resolved.find(placement.applicationID);
        if (item == resolved.end()) continue;
        // A manual block is shown packed: no holes, no uninstalled applications. The document
        // keeps the stored cells.
        if (!isAutomatic) placement.origin = blockCell(snapshot.applications.size());
        snapshot.applications.push_back({placement, {placement.applicationID, item->second}});
    }
    snapshot.copyMetrics(document.settings);
    return snapshot;
}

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

}  // namespace vintrel
