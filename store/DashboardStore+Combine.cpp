/*
 * Makes a new block out of two applications when one is dropped on the other's tile. It checks
 * target and source against the current document, then works on a copy: it replays the drag's last
 * position, removes both applications from their old places, and puts a block holding them in the
 * target's cell. The copy is compacted, validated and committed at the end, so a failure before
 * that changes nothing in the store. The order of the steps matters, because replaying the drag
 * can move the target.
 */
#include "document/BlockKinds.h"
#include "grid/GridLayoutEngine.h"
#include "store/DashboardStore.h"
#include "store/DocumentEditing.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

using DocumentEditing::fail;
using Case = DashboardStoreError::Case;

void DashboardStore::combineGridApplications(const ApplicationDragPayload& payload, const PlacementID& targetPlacementID,
                                             const std::optional<PageID>& draggedPageID,
                                             const std::optional<GridPoint>& draggedOrigin,
                                             const std::vector<PageID>& additionalPageIDs) {
    const DashboardDocument& current = document();
    const auto target = location(targetPlacementID, current);
    if (!target) fail(Case::placementNotFound);
    const auto targetApplication = current.pages[target->pageIndex].placements[target->placementIndex].item.applicationID();
    // The target has to be a tile with an application; a tile that holds a block has none to
    // combine with.
    if (!targetApplication) fail(Case::applicationNotFound);
    const ApplicationID& draggedApplication = payload.applicationID;

    // The identifier the dragged application's cell keeps, and the manual block it leaves.
    PlacementID draggedID;
    // Stays empty unless the application comes out of a manual block; only then is there a block
    // to clean up below.
    std::optional<BlockID> sourceBlock;
    if (!payload.source) fail(Case::applicationNotFound);
    switch (payload.source->kind()) {
        case ApplicationDragSource::Case::placement: {
            draggedID = *payload.source->placementID();
            // A tile dropped on itself would give a block with the same cell twice.
            if (draggedID == targetPlacementID) fail(Case::placementNotFound);
            // The identifier may belong to a grid tile or to a cell in a manual block. The grid is
            // tried first, and a tile found there must still hold the dragged application, or the
            // payload is out of date.
            if (auto tile = location(draggedID, current)) {
                if (current.pages[tile->pageIndex].placements[tile->placementIndex].item.applicationID() !=
                    draggedApplication)
                    fail(Case::applicationNotFound);
                break;
            }
            for (const auto& block : current.blocks) {
                if (!DocumentEditing::holdsOwnApplications(block)) continue;
                const auto& cells = block.content.placements;
                if (std::any_of(cells.begin(), cells.end(), [&](const BlockApplicationPlacement& cell) {
                        return cell.id == draggedID && cell.applicationID == draggedApplication;
                    })) {
                    sourceBlock = block.id;
                    break;
                }
            }
            if (!sourceBlock) fail(Case::applicationNotFound);
            break;
        }
        case ApplicationDragSource::Case::automaticBlock: {
            // The block merely lists the application, so it loses nothing. The new block's cell
            // needs an identifier of its own, hence the random one.
            if (!automaticBlockShows(*payload.source->blockID(), draggedApplication)) fail(Case::applicationNotFound);
            draggedID = PlacementID::random();
            break;
        }
        case ApplicationDragSource::Case::search:
            if (!resolvedApplications_.count(draggedApplication)) fail(Case::applicationNotFound);
            draggedID = PlacementID::random();
            break;
    }

    DashboardDocument candidate = current;
    // Put the dragged application where the drag left it first, so the items it pushed aside
    // keep their new cells; the target may be among them.
    if (draggedPageID.has_value() != draggedOrigin.has_value()) fail(Case::placementNotFound);
    // Page and origin come together or not at all, as checked above. Without them the grid stays
    // as it is, and the pages added during the drag are not appended.
    if (draggedPageID) {
        appendDragPages(additionalPageIDs, candidate);
        const GridPlacement tile{draggedID, DashboardItemReference::application(draggedApplication), *draggedOrigin,
                                 GridSpan{1, 1}};
        auto pages = GridLayoutEngine{candidate.settings.gridSize}.placing(tile, *draggedPageID, *draggedOrigin,
                                                                           candidate.pages);
        if (!pages) fail(Case::placementNotFound);
        candidate.pages = std::move(*pages);
    }

    // Looked up again in the copy, because the placing above may have moved the target to another
    // cell or page. The earlier indices belong to the old document.
    const auto targetNow = location(targetPlacementID, candidate);
    if (!targetNow) fail(Case::placementNotFound);
    const std::size_t targetPage = targetNow->pageIndex;
    // Copied out now, since the tile it is read from is erased next.
    const GridPoint targetCell = candidate.pages[targetPage].placements[targetNow->placementIndex].origin;

    // Clears the target and the dragged tile, the one just placed included. Both identifiers are
    // then free to be reused as cells of the new block.
    for (auto& page : candidate.pages)
        std::erase_if(page.placements, [&](const GridPlacement& placement) {
            return placement.id == draggedID || placement.id == targetPlacementID;
        });

    if (sourceBlock) {
        if (BlockRecord* block = DocumentEditing::findBlock(candidate, *sourceBlock)) {
            std::erase_if(block->content.placements,
                          [&](const BlockApplicationPlacement& cell) { return cell.id == draggedID; });
            // An emptied source block goes only after the placing, so its tile still took up its
            // cell while the other items were being pushed aside.
            if (block->content.placements.empty()) DocumentEditing::deleteBlock(candidate, *sourceBlock);
        }
    }

    BlockRecord combined;
    combined.id = BlockID::random();
    combined.kind = std::string(BlockKinds::standardGroup);
    combined.title = L10n::tr("New Block");
    // The target takes the first cell and the dragged application the one to its right. The target
    // keeps its placement identifier, and so does an application dragged from a tile or a manual
    // block.
    combined.content = BlockContent{BlockSourceDescriptor::manual(),
                                    {BlockApplicationPlacement{targetPlacementID, *targetApplication, GridPoint{0, 0}},
                                     BlockApplicationPlacement{draggedID, draggedApplication, GridPoint{1, 0}}}};
    combined.compactPresentation = BlockPresentationDescriptor::compactStandardGroup();
    combined.expandedPresentation = BlockPresentationDescriptor::expandedGrid();
    combined.configuration = BlockConfigurationPayload::empty();
    // The block's tile needs a new identifier, because the target's lives on inside the block.
    // This must come before the move of `combined` below, as it reads the block's identifier.
    candidate.pages[targetPage].placements.push_back(
        GridPlacement{PlacementID::random(), DashboardItemReference::block(combined.id), targetCell, GridSpan{1, 1}});
    candidate.blocks.push_back(std::move(combined));

    // Both applications now count as placed by hand, so the automatic mark is removed from the
    // target as well as from the dragged one.
    DocumentEditing::clearAutomaticPlacementMark(candidate, draggedApplication);
    DocumentEditing::clearAutomaticPlacementMark(candidate, *targetApplication);
    compactManualBlockPlacements(candidate);
    candidate.validate();
    commit(std::move(candidate));
    // Sent after the commit, so a commit that throws reports no block.
    sendUsageEvent("block_created");
}

}  // namespace vintrel
