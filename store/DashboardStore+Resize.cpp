/*
 * Resizes and moves blocks and applies the changes of their settings sheet. resizedBlockDocument
 * does the layout work: it returns a changed copy of the document it is given, or fails, and
 * leaves the store alone. resizeBlock commits that copy, validateBlockResize wants only the
 * failure, and updateBlockSettings edits the copy further, so size and settings reach the store in
 * one commit.
 */
#include "grid/GridCells.h"
#include "grid/GridLayoutEngine.h"
#include "platform/foundation/TextServices.h"
#include "store/DashboardStore.h"
#include "store/DocumentEditing.h"

namespace vintrel {

using DocumentEditing::fail;
using Case = DashboardStoreError::Case;

DashboardDocument DashboardStore::resizedBlockDocument(const DashboardDocument& document, const BlockID& blockID,
                                                       const GridSpan& span, const std::optional<GridPoint>& origin) {
    const GridSize grid = document.settings.gridSize;
    if (!gridcells::fitsAtAll(grid, span)) fail(Case::invalidSpan);
    const BlockRecord* block = DocumentEditing::findBlock(document, blockID);
    if (!block) fail(Case::blockNotFound);
    // A settings block can be moved but not resized: 3 by 3 passes, 4 by 3 fails.
    if (block->kind == BlockKinds::settings && span != GridSpan{3, 3}) fail(Case::invalidSpan);
    const auto found = location(blockID, document);
    if (!found) fail(Case::placementNotFound);

    DashboardDocument result = document;
    const GridPlacement& current = result.pages[found->pageIndex].placements[found->placementIndex];
    const GridPoint target = origin.value_or(current.origin);
    // The layout engine is not needed when the placement stays as it is, but adaptToSpan still
    // runs on the record. The returned document can therefore differ from the input even here.
    if (target == current.origin && span == current.span) {
        DocumentEditing::findBlock(result, blockID)->adaptToSpan(span);
        return result;
    }

    // Built as a separate value because current refers into result.pages, which is replaced below.
    const GridPlacement resized{current.id, current.item, target, span};
    auto pages = GridLayoutEngine{grid}.placing(resized, result.pages[found->pageIndex].id, target, result.pages);
    // No pages means that the engine found no arrangement with the block at the target.
    if (!pages) fail(Case::occupiedDestination);
    result.pages = std::move(*pages);
    DocumentEditing::findBlock(result, blockID)->adaptToSpan(span);
    result.validate();
    return result;
}

void DashboardStore::resizeBlock(const BlockID& blockID, const GridSpan& span, const std::optional<GridPoint>& origin) {
    assertMainThread();
    if (interactionMode() != DashboardInteractionMode::editing) fail(Case::editingRequired);
    DashboardDocument resized = resizedBlockDocument(document(), blockID, span, origin);
    // Without this test a resize that changes nothing would still go through commit and schedule a
    // save.
    if (resized == document()) return;
    commit(std::move(resized));
}

// Throws what resizeBlock would throw for the same layout, but does not ask for the editing mode.
void DashboardStore::validateBlockResize(const BlockID& blockID, const GridSpan& span,
                                         const std::optional<GridPoint>& origin) const {
    assertMainThread();
    (void)resizedBlockDocument(document(), blockID, span, origin);
}

// Gives a copy of the placement, or nothing when the block is on no page.
std::optional<GridPlacement> DashboardStore::blockPlacement(const BlockID& id) const {
    assertMainThread();
    const auto found = location(id, document());
    if (!found) return std::nullopt;
    return document().pages[found->pageIndex].placements[found->placementIndex];
}

void DashboardStore::updateBlockSettings(const BlockID& blockID, const BlockSettingsUpdate& update) {
    assertMainThread();
    const std::string title = foundation::TextServices::trimmingWhitespaceAndNewlines(update.title);
    if (title.empty()) fail(Case::invalidBlockTitle);

    // The block keeps its origin: a larger span grows to the right and downwards.
    DashboardDocument candidate = resizedBlockDocument(document(), blockID, update.span, std::nullopt);
    BlockRecord* block = DocumentEditing::findBlock(candidate, blockID);
    if (!block) fail(Case::blockNotFound);
    // A settings block gets this far only with a 3 by 3 span; with another one
    // resizedBlockDocument has already failed with invalidSpan.
    if (block->kind == BlockKinds::settings) fail(Case::settingsBlockIsReadOnly);

    block->title = title;
    // One cell always draws as a standard group, whatever the sheet offered.
    block->compactPresentation = block->kind == BlockKinds::standardGroup
                                     ? BlockPresentationDescriptor::compactStandardGroup()
                                     : update.compactPresentation;
    block->expandedPresentation = update.expandedPresentation;

    // Choosing the kind the block already has leaves its source, with its configuration and cells,
    // as it is.
    if (update.sourceKind && rawValue(*update.sourceKind) != block->content.source.kind) {
        if (*update.sourceKind != BlockContentKind::manual) {
            // The block's own applications would be lost to an automatic source: they go
            // back to the grid as tiles, its page first, keeping their identifiers.
            const auto found = location(blockID, candidate);
            if (!found) fail(Case::placementNotFound);
            const PageID blockPage = candidate.pages[found->pageIndex].id;
            std::vector<BlockApplicationPlacement> cells = std::move(block->content.placements);
            // A moved-from vector has no promised content, so it is cleared. A cell left here
            // would share its identifier with the tile made from it.
            block->content.placements.clear();
            returnApplicationsToGrid(std::move(cells), blockPage, candidate);
            // The candidate was handed over for changes in between, so the record is looked up
            // again instead of trusting the earlier pointer.
            block = DocumentEditing::findBlock(candidate, blockID);
        }
        block->content.source = DocumentEditing::sourceDescriptor(*update.sourceKind);
    }
    // Has to follow the change of source, which replaces the whole descriptor and would drop a
    // configuration set before it.
    if (update.sourceConfiguration) block->content.source.configuration = *update.sourceConfiguration;

    candidate.validate();
    if (candidate == document()) return;
    commit(std::move(candidate));
}

}  // namespace vintrel
