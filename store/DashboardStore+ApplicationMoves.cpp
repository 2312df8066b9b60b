/*
 * Carries out the drop of one dragged application. The work runs on a copy of the document: the
 * application is first taken out of its old place, or copied from a place that merely lists it,
 * and then put at the destination. The copy is tidied, validated and committed as the last step,
 * so a move that fails before then leaves the store's document as it was. A drop that is to form a
 * new block goes to combineGridApplications instead.
 */
#include "grid/GridLayoutEngine.h"
#include "store/DashboardStore.h"
#include "store/DocumentEditing.h"

namespace vintrel {

using DocumentEditing::fail;
using Case = DashboardStoreError::Case;

void DashboardStore::moveApplication(const ApplicationDragPayload& payload,
                                     const ApplicationDropDestination& destination) {
    assertMainThread();
    if (auto combine = destination.newBlockValue()) {
        combineGridApplications(payload, combine->targetPlacementID, combine->draggedPageID, combine->draggedOrigin,
                                combine->additionalPageIDs);
        return;
    }

    // From here on, edits go to `candidate`, while `document()` keeps the state before the move
    // for the tile count near the end.
    const ApplicationID& applicationID = payload.applicationID;
    DashboardDocument candidate = document();

    // A manual block the application is dragged out of; it goes when it is left empty.
    std::optional<BlockID> sourceBlock;
    // The block has to be found before the removal below, because the search goes by the cell's
    // identifier and that cell is gone afterwards.
    if (payload.source && payload.source->placementID()) {
        const PlacementID id = *payload.source->placementID();
        for (const auto& block : candidate.blocks) {
            if (!DocumentEditing::holdsOwnApplications(block)) continue;
            const auto& cells = block.content.placements;
            if (std::any_of(cells.begin(), cells.end(), [&](const auto& cell) { return cell.id == id; })) {
                sourceBlock = block.id;
                break;
            }
        }
    }

    // Take the application out, or copy it from a place that only shows it.
    RemovedApplication taken;
    // An automatic block computes its cells, so there is nothing to take out of it. The
    // application gets a new random placement identifier and stays listed in the block.
    if (payload.source && payload.source->kind() == ApplicationDragSource::Case::automaticBlock) {
        if (!automaticBlockShows(*payload.source->blockID(), applicationID)) fail(Case::applicationNotFound);
        taken = RemovedApplication{applicationID, PlacementID::random()};
    } else if (payload.source && payload.source->isSearch()) {
        if (!resolvedApplications_.count(applicationID)) fail(Case::applicationNotFound);
        taken = RemovedApplication{applicationID, PlacementID::random()};
    } else {
        // With no source, or one that names no placement, the identifier is empty and
        // removeApplication has just the application to go by.
        const std::optional<PlacementID> id = payload.source ? payload.source->placementID() : std::nullopt;
        auto removed = removeApplication(applicationID, id, candidate);
        if (!removed) fail(Case::applicationNotFound);
        taken = *removed;
    }

    // An emptied source block: kept when the application goes back into it, deleted after
    // the placement for a page drop (so the engine still sees its tile in the way), and at
    // once for any other destination.
    bool deletesSourceBlockAfterPlacing = false;
    if (sourceBlock) {
        const BlockRecord* block = DocumentEditing::findBlock(candidate, *sourceBlock);
        if (block && block->content.placements.empty()) {
            // Example: a block's one application dropped back into that block gives a target equal
            // to `sourceBlock`, and the block stays. A drop on the first available page has no
            // target, so the emptied block goes before a free cell is looked for.
            const std::optional<BlockID> target = destination.blockValue()            ? destination.blockValue()->blockID
                                                  : destination.blockInsertionValue() ? destination.blockInsertionValue()->blockID
                                                                                      : std::optional<BlockID>();
            if (destination.pageValue())
                deletesSourceBlockAfterPlacing = true;
            else if (target != sourceBlock)
                DocumentEditing::deleteBlock(candidate, *sourceBlock);
        }
    }

    if (auto page = destination.pageValue()) {
        // Pages that came up during the drag join the copy first, so that the page lookup below
        // can find them as a drop target.
        appendDragPages(page->additionalPageIDs, candidate);
        const GridSize grid = candidate.settings.gridSize;
        // Cells count from zero: on a grid of 7 columns and 5 rows, column 6 and row 4 are the
        // last that pass.
        if (page->origin.column < 0 || page->origin.row < 0 || page->origin.column >= grid.columns ||
            page->origin.row >= grid.rows)
            fail(Case::occupiedDestination);
        if (!DocumentEditing::findPage(candidate, page->pageID)) fail(Case::pageNotFound);
        const GridPlacement tile{taken.placementID, DashboardItemReference::application(applicationID), page->origin,
                                 GridSpan{1, 1}};
        auto pages = GridLayoutEngine{grid}.placing(tile, page->pageID, page->origin, candidate.pages);
        if (!pages) fail(Case::occupiedDestination);
        candidate.pages = std::move(*pages);
        if (deletesSourceBlockAfterPlacing) DocumentEditing::deleteBlock(candidate, *sourceBlock);
    } else if (auto block = destination.blockValue()) {
        placeApplication(taken, block->blockID, block->origin, candidate);
    } else if (auto insertion = destination.blockInsertionValue()) {
        insertApplication(taken, insertion->blockID, insertion->index, candidate);
    } else if (auto first = destination.firstAvailablePageValue()) {
        const Destination found = firstAvailableDestination(GridSpan{1, 1}, first->preferredPageID, std::nullopt, candidate);
        candidate.pages[found.pageIndex].placements.push_back(GridPlacement{
            taken.placementID, DashboardItemReference::application(applicationID), found.origin, GridSpan{1, 1}});
    }

    // The application has now been placed by hand. Without the mark, an automatic block set to
    // hide manually placed applications stops listing it.
    DocumentEditing::clearAutomaticPlacementMark(candidate, applicationID);
    compactManualBlockPlacements(candidate);
    candidate.validate();

    // Both counts are taken before the commit, which replaces `document()`. Moving a tile about
    // the grid gives 1 and 1 and sends nothing; dropping a search result beside an existing tile
    // gives 1 and 2 and sends 1.
    const std::size_t tilesBefore = DocumentEditing::gridPlacementCount(document(), applicationID);
    const std::size_t tilesAfter = DocumentEditing::gridPlacementCount(candidate, applicationID);
    commit(std::move(candidate));
    if (tilesAfter > tilesBefore)
        sendUsageEvent("application_added_to_grid", static_cast<std::int64_t>(tilesAfter - tilesBefore));
}

}  // namespace vintrel
