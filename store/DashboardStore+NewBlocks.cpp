/*
 * Creates blocks and puts them on the grid in one commit, so a block record and its placement
 * arrive together. One path searches for a free place, starting from the page and cell the request
 * prefers; the other takes an exact cell, as from a drop, and fails when the engine cannot place
 * the block there. Both check the span first and adapt the record to it before it is stored.
 */
#include "document/BlockCreationKind.h"
#include "grid/GridCells.h"
#include "grid/GridLayoutEngine.h"
#include "store/DashboardStore.h"
#include "store/DocumentEditing.h"

namespace vintrel {

using DocumentEditing::fail;
using Case = DashboardStoreError::Case;

namespace {

// Has to run before the search for a place, which gives a fresh page's first cell to the span
// without checking its size.
void checkSpanFitsGrid(const GridSpan& span, const GridSize& grid) {
    if (!gridcells::fitsAtAll(grid, span)) fail(Case::invalidSpan);
}

}  // namespace

BlockID DashboardStore::createBlock(const BlockCreationRequest& request) {
    assertMainThread();
    const bool isStandardGroup = request.kind == BlockCreationKind::standardGroup;
    BlockRecord record;
    record.id = BlockID::random();
    record.kind = std::string(isStandardGroup ? BlockKinds::standardGroup : BlockKinds::manualGroup);
    record.title = request.title;
    record.content = BlockContent::manual();
    record.compactPresentation = request.compactPresentation.value_or(
        isStandardGroup ? BlockPresentationDescriptor::compactStandardGroup() : BlockPresentationDescriptor::compactGrid());
    record.expandedPresentation = request.expandedPresentation.value_or(BlockPresentationDescriptor::expandedGrid());
    record.configuration = BlockConfigurationPayload::empty();
    // A standard group is one cell, whatever size the request names.
    const GridSpan span = isStandardGroup ? GridSpan{1, 1} : request.span;

    checkSpanFitsGrid(span, document().settings.gridSize);
    DashboardDocument candidate = document();
    // Replaces the source that the manual content started with: the request's own source wins,
    // otherwise the content kind decides.
    record.content.source = request.source.value_or(DocumentEditing::sourceDescriptor(request.contentKind)).migratingLegacyRecentApplications();
    record.adaptToSpan(span);

    // The search gets the copy, because it may insert a page there and the returned index counts
    // that page.
    const Destination destination =
        firstAvailableDestination(span, request.preferredPageID, request.preferredOrigin, candidate);
    candidate.blocks.push_back(record);
    candidate.pages[destination.pageIndex].placements.push_back(
        GridPlacement{PlacementID::random(), DashboardItemReference::block(record.id), destination.origin, span});

    // The request comes from the palette's own templates; the document is not validated
    // again here.
    commit(std::move(candidate));
    sendUsageEvent("block_created");
    return record.id;
}

void DashboardStore::placeNewBlock(BlockRecord block, const PlacementID& placementID, const GridSpan& span,
                                   const PageID& pageID, const GridPoint& origin,
                                   const std::vector<PageID>& additionalPageIDs) {
    assertMainThread();
    checkSpanFitsGrid(span, document().settings.gridSize);
    // A settings block exists in one size only, even where the grid has room for another.
    if (block.kind == BlockKinds::settings && span != GridSpan{3, 3}) fail(Case::invalidSpan);

    DashboardDocument candidate = document();
    appendDragPages(additionalPageIDs, candidate);
    // Reads the block's ID now, as the record is moved into the document further down.
    const GridPlacement placement{placementID, DashboardItemReference::block(block.id), origin, span};
    auto pages = GridLayoutEngine{candidate.settings.gridSize}.placing(placement, pageID, origin, candidate.pages);
    if (!pages) fail(Case::occupiedDestination);

    block.content.source = block.content.source.migratingLegacyRecentApplications();
    block.adaptToSpan(span);
    candidate.pages = std::move(*pages);
    candidate.blocks.push_back(std::move(block));
    candidate.validate();
    commit(std::move(candidate));
    sendUsageEvent("block_created");
}

}  // namespace vintrel
