/*
 * Turns a picked template into the values that the store and the pager need. A click becomes a
 * creation request, a drag becomes a preview record, and both take their title and content source
 * from the same helpers, so they match for the same template and choice. The remaining functions
 * convert a canvas point for the pager and find the page a block or placement landed on.
 */
#include "panel/PanelBlockCreation.h"

#include <algorithm>

#include "document/BlockKinds.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

std::string PanelBlockCreation::title(const BlockPaletteTemplate& blockTemplate) {
    return blockTemplate.kind == BlockCreationKind::standardGroup ? L10n::tr("New Group") : L10n::tr("New Block");
}

BlockCreationRequest PanelBlockCreation::request(const BlockPaletteTemplate& blockTemplate,
                                                 BlockCreationContentChoice choice, const std::optional<GridPoint>& near,
                                                 const DashboardRenderSnapshot& snapshot, std::int64_t visiblePage,
                                                 GridSize gridSize) {
    BlockCreationRequest request;
    request.title = title(blockTemplate);
    request.kind = blockTemplate.kind;
    request.contentKind = BlockContentKind::manual;
    request.source = source(choice);
    request.span = blockTemplate.span;
    // A page index outside the snapshot leaves the preferred page unset instead of reading past
    // the end.
    if (visiblePage >= 0 && visiblePage < std::int64_t(snapshot.pages.size()))
        request.preferredPageID = snapshot.pages[std::size_t(visiblePage)].id;
    // A block 2 columns wide in a grid of 7 starts at column (7 - 2) / 2 = 2, rounded down. A
    // block larger than the grid starts at 0, never at a negative cell.
    request.preferredOrigin =
        near ? *near
             : GridPoint{std::max<std::int64_t>(0, gridSize.columns - blockTemplate.span.columns) / 2,
                         std::max<std::int64_t>(0, gridSize.rows - blockTemplate.span.rows) / 2};
    return request;
}

BlockRecord PanelBlockCreation::previewBlock(const BlockPaletteTemplate& blockTemplate, BlockCreationContentChoice choice) {
    const bool isGroup = blockTemplate.kind == BlockCreationKind::standardGroup;
    BlockRecord block;
    block.id = BlockID::random();
    block.kind = std::string(isGroup ? BlockKinds::standardGroup : BlockKinds::manualGroup);
    block.title = title(blockTemplate);
    block.content = BlockContent::manual();
    block.content.source = source(choice);
    block.compactPresentation =
        isGroup ? BlockPresentationDescriptor::compactStandardGroup() : BlockPresentationDescriptor::compactGrid();
    block.expandedPresentation = BlockPresentationDescriptor::expandedGrid();
    block.configuration = BlockConfigurationPayload::empty();
    return block;
}

// With a viewport frame at (40, 100) that is 500 high, maxY is 600, so canvas point (140, 250)
// becomes (100, 350): x is shifted and y is measured up from the bottom edge.
graphics::Point PanelBlockCreation::pagerPoint(graphics::Point canvasPoint, const graphics::Rect& viewportFrame) {
    return {canvasPoint.x - viewportFrame.minX(), viewportFrame.maxY() - canvasPoint.y};
}

std::optional<std::int64_t> PanelBlockCreation::pageIndex(const DashboardRenderSnapshot& snapshot, const BlockID& block) {
    // Items that are not blocks have no block value and are skipped.
    for (std::size_t page = 0; page < snapshot.pages.size(); ++page)
        for (const auto& item : snapshot.pages[page].items)
            if (const auto* value = item.content.blockValue(); value && value->id() == block) return std::int64_t(page);
    return std::nullopt;
}

std::optional<std::int64_t> PanelBlockCreation::pageIndex(const DashboardDocument& document, const PlacementID& placement) {
    for (std::size_t page = 0; page < document.pages.size(); ++page)
        for (const auto& item : document.pages[page].placements)
            if (item.id == placement) return std::int64_t(page);
    return std::nullopt;
}

}  // namespace vintrel
