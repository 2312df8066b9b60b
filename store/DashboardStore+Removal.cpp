/*
 * Takes blocks, application tiles and block cells off the dashboard. The methods without a
 * document parameter copy the current document, change the copy, validate it and hand it to
 * commit, so a failure on the way leaves the stored document as it was. The overloads that receive
 * a document only edit it and leave validation and commit to their caller. removeFromDashboard
 * uses them to serve several kinds of removal with one commit at the end.
 */
#include "document/AllApplicationsBlockSettings.h"
#include "store/DashboardStore.h"
#include "store/DocumentEditing.h"

namespace vintrel {

using DocumentEditing::fail;
using Case = DashboardStoreError::Case;

namespace {

// The application a placement identifier stands for: a tile first, else a manual block's cell.
std::optional<ApplicationID> applicationOfPlacement(const PlacementID& id, const DashboardDocument& document) {
    // The identifier of a block's own placement is found here too, but its item has no
    // application, so the search goes on to the cells and normally ends empty.
    if (auto found = DashboardStore::location(id, document)) {
        if (auto application = document.pages[found->pageIndex].placements[found->placementIndex].item.applicationID())
            return application;
    }
    for (const auto& block : document.blocks) {
        if (block.content.source.kind != BlockKinds::manualSource) continue;
        for (const auto& cell : block.content.placements)
            if (cell.id == id) return cell.applicationID;
    }
    return std::nullopt;
}

}  // namespace

void DashboardStore::removeBlock(const BlockID& blockID) {
    assertMainThread();
    // This pointer leads into the stored document, not into the candidate, so it still gives the
    // block's applications after the record has been erased from the copy.
    const BlockRecord* found = DocumentEditing::findBlock(document(), blockID);
    if (!found) fail(Case::blockNotFound);
    const auto placement = location(blockID, document());
    if (!placement) fail(Case::placementNotFound);

    DashboardDocument candidate = document();
    const PageID blockPage = candidate.pages[placement->pageIndex].id;
    auto& placements = candidate.pages[placement->pageIndex].placements;
    // The placement goes before the applications are put back, so the cells the block covered are
    // free when they look for a place.
    placements.erase(placements.begin() + static_cast<std::ptrdiff_t>(placement->placementIndex));
    std::erase_if(candidate.blocks, [&](const BlockRecord& block) { return block.id == blockID; });

    if (candidate.initialSetupBlockID == blockID) {
        // The onboarding is over; a user who chose to start empty gets an empty grid.
        if (candidate.initialLayout == DashboardInitialLayout::empty) {
            candidate.blocks.clear();
            candidate.pages = {DashboardPage{PageID::random(), {}}};
        }
        // While this identifier is set, makeRenderSnapshot keeps only the placements of that
        // block. Left behind after the block is gone, it would hide all pages.
        candidate.initialSetupBlockID.reset();
        candidate.initialLayout.reset();
    }

    // The block's own applications are not lost with it: they return to the grid.
    returnApplicationsToGrid(found->content.placements, blockPage, candidate);

    candidate.validate();
    commit(std::move(candidate));
}

// Turns block cells into 1 by 1 tiles, with pageID telling the search where to start. Cell
// identifiers become placement identifiers, so they must no longer be in use elsewhere in the
// document.
void DashboardStore::returnApplicationsToGrid(std::vector<BlockApplicationPlacement> cells, const PageID& pageID,
                                              DashboardDocument& document) {
    for (const auto& cell : DocumentEditing::inReadingOrder(std::move(cells))) {
        const Destination destination = firstAvailableDestination(GridSpan{1, 1}, pageID, std::nullopt, document);
        // The tile is added before the next search, so the following cell sees this destination as
        // taken.
        document.pages[destination.pageIndex].placements.push_back(GridPlacement{
            cell.id, DashboardItemReference::application(cell.applicationID), destination.origin, GridSpan{1, 1}});
    }
}

// Finds the application first and then removes it together with the placement identifier, so other
// placements of the same application stay. Compacting closes the gap in a manual block: when the
// second of three cells goes, the third takes its position.
void DashboardStore::hideApplicationPlacement(const PlacementID& placementID, DashboardDocument& document) {
    const auto application = applicationOfPlacement(placementID, document);
    if (!application) fail(Case::placementNotFound);
    if (!removeApplication(*application, placementID, document)) fail(Case::placementNotFound);
    compactManualBlockPlacements(document);
}

void DashboardStore::removeFromDashboard(const DashboardRemovalTarget& target) {
    assertMainThread();
    if (interactionMode() != DashboardInteractionMode::editing) fail(Case::editingRequired);

    DashboardDocument candidate = document();
    // The kind decides which of the target's optional identifiers are read. They are dereferenced
    // directly, so a target must carry the ones its kind calls for.
    switch (target.kind()) {
        case DashboardRemovalTarget::Case::recentApplication: {
            const ApplicationID id = *target.applicationID();
            auto& recents = candidate.recentApplicationIDs;
            // Erasing an identifier that is not in the list would change nothing and still go on
            // to a commit, so its absence is reported first.
            if (std::find(recents.begin(), recents.end(), id) == recents.end()) fail(Case::applicationNotFound);
            std::erase(recents, id);
            compactManualBlockPlacements(candidate);
            break;
        }
        case DashboardRemovalTarget::Case::automaticBlockApplication:
            hideApplicationInAutomaticBlock(*target.applicationID(), *target.blockID(), candidate);
            compactManualBlockPlacements(candidate);
            break;
        // Unlike removeBlock, this case does not return the block's applications to the grid.
        case DashboardRemovalTarget::Case::block: {
            const BlockID id = *target.blockID();
            if (!DocumentEditing::findBlock(candidate, id)) fail(Case::blockNotFound);
            // The badge takes the block and what it holds off the dashboard; the
            // applications stay known as references.
            DocumentEditing::deleteBlock(candidate, id);
            compactManualBlockPlacements(candidate);
            break;
        }
        case DashboardRemovalTarget::Case::applicationPlacement:
            hideApplicationPlacement(*target.placementID(), candidate);
            break;
    }
    candidate.validate();
    commit(std::move(candidate));
}

void DashboardStore::hideApplicationPlacement(const PlacementID& placementID) {
    assertMainThread();
    DashboardDocument candidate = document();
    hideApplicationPlacement(placementID, candidate);
    candidate.validate();
    commit(std::move(candidate));
}

// An automatic block has no cell to erase, so the application goes on the hidden list in the
// source's configuration. Whether it is shown is asked of blockSnapshot, which is not given the
// document being edited, so callers pass a fresh copy of the current one.
void DashboardStore::hideApplicationInAutomaticBlock(const ApplicationID& applicationID, const BlockID& blockID,
                                                     DashboardDocument& document) const {
    const auto snapshot = blockSnapshot(blockID);
    if (!snapshot) fail(Case::applicationNotFound);
    const bool shown = std::any_of(snapshot->applications.begin(), snapshot->applications.end(),
                                   [&](const ResolvedBlockApplication& cell) { return cell.resolved.id == applicationID; });
    if (!shown) fail(Case::applicationNotFound);

    BlockRecord* block = DocumentEditing::findBlock(document, blockID);
    if (!block || block->content.source.kind != BlockKinds::allApplicationsSource) fail(Case::blockNotFound);
    AllApplicationsBlockSettings settings = AllApplicationsBlockSettings::resolve(block->content.source);
    settings.hiddenApplicationIDs.push_back(applicationID);
    settings.hiddenApplicationIDs = AllApplicationsBlockSettings::sortedUnique(std::move(settings.hiddenApplicationIDs));
    // The configuration is replaced as a whole. Starting from the resolved settings is what keeps
    // the identifiers hidden earlier.
    block->content.source.configuration = settings.configuration();
}

// Does not ask for the editing mode, whereas the same removal through removeFromDashboard does.
void DashboardStore::hideApplicationInAutomaticBlock(const ApplicationID& applicationID, const BlockID& blockID) {
    assertMainThread();
    DashboardDocument candidate = document();
    hideApplicationInAutomaticBlock(applicationID, blockID, candidate);
    candidate.validate();
    commit(std::move(candidate));
}

}  // namespace vintrel
