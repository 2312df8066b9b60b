#include <unordered_map>
#include <unordered_set>

#include "platform/foundation/Clock.h"
#include "store/DashboardStore.h"

namespace vintrel {

namespace {

// Same structure: the same applications, names and bundle identifiers in the same order.
// Tiles play no part.
bool sameStructure(const std::vector<AppItem>& a, const std::vector<AppItem>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].bundleIdentifier != b[i].bundleIdentifier) return false;
        if (a[i].url.standardized() != b[i].url.standardized()) return false;
    }
    return true;
}

// A copy of `snapshot` (the views may hold it) with the applications in `changed` drawn with
// their new artwork, wherever it shows them.
std::shared_ptr<const DashboardRenderSnapshot> retiled(const DashboardRenderSnapshot& snapshot,
                                                       const std::unordered_map<ApplicationID, const AppItem*>& changed,
                                                       std::uint64_t artworkRevision) {
    auto copy = std::make_shared<DashboardRenderSnapshot>(snapshot);
    auto retile = [&](ResolvedDashboardApplication& shown) {
        if (auto found = changed.find(shown.id); found != changed.end()) shown.application = *found->second;
    };
    for (auto& page : copy->pages)
        for (auto& item : page.items) {
            if (auto* application = item.content.mutableApplicationValue()) retile(*application);
            if (auto* block = item.content.mutableBlockValue())
                for (auto& cell : block->applications) retile(cell.resolved);
        }
    copy->dynamicArtworkRevision = artworkRevision;
    return copy;
}

}  // namespace

void DashboardStore::refreshInstalledApplications(std::vector<AppItem> applications, bool refreshArtwork) {
    assertMainThread();
    lastObservedApplications_ = applications;

    // An application whose uninstall dialog is open stays installed for the store until the
    // deletion completes or is cancelled, even when its bundle has already gone from a scan.
    std::vector<AppItem> working = std::move(applications);
    if (!applicationsPendingDeletion_.empty()) {
        std::unordered_set<foundation::FileUrl> listed;
        for (const auto& item : working) listed.insert(item.url.standardized());
        for (const auto& id : applicationsPendingDeletion_) {
            auto resolved = resolvedApplications_.find(id);
            if (resolved == resolvedApplications_.end()) continue;
            if (listed.insert(resolved->second.url.standardized()).second) working.push_back(resolved->second);
        }
    }

    const bool structureChanged = !sameStructure(working, installedApplications_);
    if (!structureChanged && !refreshArtwork) return;
    const foundation::Date now = foundation::Clock::shared()->now();
    installedApplications_ = std::move(working);
    ++catalogRevision_;
    if (structureChanged) ++catalogStructureRevision_;
    searchRevision_.set(searchRevision_.value() + 1);

    ReconciliationResult result = reconcile(document(), installedApplications_, now, environment_);
    resolvedApplications_.edit() = std::move(result.resolvedApplications);
    recordAutomaticallyAddedGridApplications(document(), result.document);
    if (result.document == document()) {
        assignDocument(std::move(result.document));
        return;
    }
    commitWithoutHistory(std::move(result.document));
}

void DashboardStore::recordAutomaticallyAddedGridApplications(const DashboardDocument& before,
                                                              const DashboardDocument& after) const {
    if (!usageEventLogger_) return;
    std::unordered_set<ApplicationID> known;
    for (const auto& reference : before.applications) known.insert(reference.id);
    std::unordered_set<ApplicationID> added;
    for (const auto& reference : after.applications)
        if (!known.count(reference.id) && reference.isAutomaticallyPlaced == true) added.insert(reference.id);
    if (added.empty()) return;
    for (const auto& page : after.pages)
        for (const auto& placement : page.placements)
            if (auto id = placement.item.applicationID(); id && added.count(*id))
                usageEventLogger_("application_added_to_grid");
}

void DashboardStore::refreshDynamicApplicationArtwork(const std::vector<AppItem>& items,
                                                      const std::unordered_set<foundation::FileUrl>& urls) {
    assertMainThread();
    if (urls.empty()) return;
    std::unordered_set<foundation::FileUrl> refreshed;
    for (const auto& url : urls) refreshed.insert(url.standardized());
    std::unordered_map<foundation::FileUrl, const AppItem*> rendered;
    for (const auto& item : items) rendered.emplace(item.url.standardized(), &item);  // the first wins

    auto replacement = [&](const AppItem& item) -> const AppItem* {
        const foundation::FileUrl url = item.url.standardized();
        if (!refreshed.count(url)) return nullptr;
        auto found = rendered.find(url);
        return found == rendered.end() ? nullptr : found->second;
    };

    for (auto& item : installedApplications_)
        if (const AppItem* fresh = replacement(item)) item = *fresh;
    if (lastObservedApplications_)
        for (auto& item : *lastObservedApplications_)
            if (const AppItem* fresh = replacement(item)) item = *fresh;
    // A live icon changes every second: the kept snapshot takes the new artwork where it shows
    // those applications, rather than being made again for all of them.
    const bool patchesKeptSnapshot = keptSnapshotIsCurrent();
    std::unordered_map<ApplicationID, const AppItem*> changed;
    for (auto& [id, item] : resolvedApplications_.edit()) {
        if (const AppItem* fresh = replacement(item)) {
            // Location, name (a custom one included) and identifier stay; the artwork is new.
            item = AppItem::make(item.url, item.name, item.bundleIdentifier, fresh->tileImage, fresh->iconContentBounds);
            changed.emplace(id, &item);
        }
    }
    const std::uint64_t artworkRevision = dynamicArtworkRevision_.value() + 1;
    if (patchesKeptSnapshot) {
        SnapshotKey key = snapshotKey();
        key.artwork = artworkRevision;
        keptSnapshot_ = KeptSnapshot{key, retiled(*keptSnapshot_->value, changed, artworkRevision)};
    }
    dynamicArtworkRevision_.set(artworkRevision);
}

void DashboardStore::receiveRenderedTiles(const std::vector<AppItem>& items) {
    assertMainThread();
    std::unordered_map<foundation::FileUrl, const AppItem*> rendered;
    for (const auto& item : items)
        if (item.tileImage && !item.isTilePending) rendered.emplace(item.url.standardized(), &item);
    if (rendered.empty()) return;

    bool changed = false;
    auto finish = [&](AppItem& item) {
        if (!item.isTilePending) return;
        auto found = rendered.find(item.url.standardized());
        // A late tile for what has since become another application is not this one's.
        if (found == rendered.end() || found->second->bundleIdentifier != item.bundleIdentifier) return;
        AppItem finished = *found->second;
        finished.name = std::move(item.name);  // a custom name stays
        item = std::move(finished);
        changed = true;
    };
    for (auto& item : installedApplications_) finish(item);
    if (lastObservedApplications_)
        for (auto& item : *lastObservedApplications_) finish(item);
    for (auto& [id, item] : resolvedApplications_.edit()) finish(item);
    if (!changed) return;
    // A new generation of tile artwork: the render signature must differ, or a grid that
    // keeps the blocks it drew while the signature holds would show their placeholders on;
    // and search results ranked before carry the placeholders too.
    ++catalogRevision_;
    searchRevision_.set(searchRevision_.value() + 1);
    dynamicArtworkRevision_.set(dynamicArtworkRevision_.value() + 1);
}

}  // namespace vintrel
