/*
 * Builds the picture of the dashboard that is drawn from the document and the resolved
 * applications. sharedRenderSnapshot keeps the last result along with a key of revision counters
 * and calls makeRenderSnapshot again when the kept one is no longer current. Building only reads
 * the store, so the document's own order and placements stay untouched.
 */
#include <algorithm>
#include <unordered_map>

#include "store/DashboardStore.h"
#include "store/DocumentEditing.h"

namespace vintrel {

// Data newly read by makeRenderSnapshot needs a counter here, or the key would not show that it
// changed.
DashboardStore::SnapshotKey DashboardStore::snapshotKey() const {
    return {documentRevision_, resolvedApplications_.revision(), catalogRevision_, dynamicArtworkRevision()};
}

SharedRenderSnapshot DashboardStore::sharedRenderSnapshot() const {
    assertMainThread();
    if (!keptSnapshotIsCurrent())
        keptSnapshot_ = KeptSnapshot{snapshotKey(), std::make_shared<const DashboardRenderSnapshot>(makeRenderSnapshot())};
    return SharedRenderSnapshot(keptSnapshot_->value);
}

DashboardRenderSnapshot DashboardStore::makeRenderSnapshot() const {
    const DashboardDocument& document = this->document();

    std::unordered_map<BlockID, const BlockRecord*> blocks;
    blocks.reserve(document.blocks.size());
    // The map points into the stored document, which does not change during the build. Should an
    // identifier occur twice, emplace keeps the first record.
    for (const auto& block : document.blocks) blocks.emplace(block.id, &block);

    const std::optional<BlockID>& setupBlock = document.initialSetupBlockID;
    // An application tile has no block identifier, and an empty optional never equals a set one,
    // so tiles drop out while a setup block exists.
    auto isSetupPlacement = [&](const GridPlacement& placement) {
        return placement.item.blockID() == setupBlock;
    };

    DashboardRenderSnapshot snapshot;
    snapshot.gridSize = document.settings.gridSize;
    // Without a setup block each page gets a snapshot, also an empty one, so page indices match
    // those of the document.
    for (const auto& page : document.pages) {
        std::vector<const GridPlacement*> placements;
        placements.reserve(page.placements.size());
        for (const auto& placement : page.placements)
            if (!setupBlock || isSetupPlacement(placement)) placements.push_back(&placement);
        // During the initial setup only the page of the setup block is shown.
        if (setupBlock && placements.empty()) continue;
        // Only the pointers are sorted; placements that compare equal keep their document order.
        std::stable_sort(placements.begin(), placements.end(),
                         [](const GridPlacement* a, const GridPlacement* b) { return DocumentEditing::inCellOrder(*a, *b); });

        DashboardPageSnapshot pageSnapshot{page.id, {}};
        pageSnapshot.items.reserve(placements.size());
        for (const GridPlacement* placement : placements) {
            if (auto id = placement->item.applicationID()) {
                // An application that does not resolve is left out of the picture, while its
                // placement stays in the document.
                if (auto item = resolvedApplications_.find(*id); item != resolvedApplications_.end())
                    pageSnapshot.items.push_back(
                        {*placement, DashboardGridItemContent::application({*id, item->second})});
            } else if (auto blockID = placement->item.blockID()) {
                if (auto block = blocks.find(*blockID); block != blocks.end())
                    pageSnapshot.items.push_back(
                        {*placement, DashboardGridItemContent::block(resolve(*block->second, resolvedApplications_))});
            }
        }
        snapshot.pages.push_back(std::move(pageSnapshot));
    }

    snapshot.signature.document = document;
    snapshot.signature.resolvedApplications.reserve(resolvedApplications_.size());
    for (const auto& [id, item] : resolvedApplications_)
        snapshot.signature.resolvedApplications.push_back({id, item.url, item.name});
    // Sorted by identifier so that equal content gives an equal signature, whatever order the
    // container is walked in.
    std::sort(snapshot.signature.resolvedApplications.begin(), snapshot.signature.resolvedApplications.end(),
              [](const ResolvedApplicationSignature& a, const ResolvedApplicationSignature& b) { return a.id < b.id; });
    snapshot.signature.catalogRevision = catalogRevision_;
    // Stored beside the signature and not in it, so new artwork alone leaves the signature equal.
    snapshot.dynamicArtworkRevision = dynamicArtworkRevision();
    return snapshot;
}

std::optional<AppItem> DashboardStore::application(const ApplicationID& id) const {
    assertMainThread();
    if (auto item = resolvedApplications_.find(id); item != resolvedApplications_.end()) return item->second;
    return std::nullopt;
}

}  // namespace vintrel
