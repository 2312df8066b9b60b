/*
 * Moves applications out of and into blocks within a document the caller owns; validation and
 * commit are the caller's part. removeApplication returns the application with its placement
 * identifier, and the same pair can go to insertApplication or placeApplication, so the identifier
 * survives a move. The cells of a manual block are meant to form an unbroken run from position 0.
 * Insertion and compactManualBlockPlacements renumber them, while removeApplication leaves the
 * gap.
 */
#include <limits>

#include "store/DashboardStore.h"
#include "store/DocumentEditing.h"

namespace vintrel {

using DocumentEditing::fail;
using Case = DashboardStoreError::Case;

// Removes at most one occurrence. Without a placement identifier the first match goes, tiles
// before cells; with one, both the application and the identifier have to match.
std::optional<DashboardStore::RemovedApplication> DashboardStore::removeApplication(
    const ApplicationID& applicationID, const std::optional<PlacementID>& placementID, DashboardDocument& document) {
    auto matches = [&](const PlacementID& id) { return !placementID || id == *placementID; };

    // A tile wins over a block cell: the grid is where the user sees the application first.
    const auto item = DashboardItemReference::application(applicationID);
    for (auto& page : document.pages) {
        for (auto it = page.placements.begin(); it != page.placements.end(); ++it) {
            if (it->item == item && matches(it->id)) {
                // Copied before the erase, which invalidates the iterator; returning at once also
                // keeps the loop from using it again.
                RemovedApplication removed{applicationID, it->id};
                page.placements.erase(it);
                return removed;
            }
        }
    }
    for (auto& block : document.blocks) {
        auto& cells = block.content.placements;
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            if (it->applicationID == applicationID && matches(it->id)) {
                RemovedApplication removed{applicationID, it->id};
                cells.erase(it);
                return removed;
            }
        }
    }
    return std::nullopt;
}

namespace {

BlockRecord& writableManualBlock(DashboardDocument& document, const BlockID& blockID) {
    BlockRecord* block = DocumentEditing::findBlock(document, blockID);
    if (!block) fail(Case::blockNotFound);
    // Tested before the settings kind, so a settings block with a source other than manual is
    // reported as automatic.
    if (block->content.source.kind != BlockKinds::manualSource) fail(Case::automaticBlockIsReadOnly);
    if (block->kind == BlockKinds::settings) fail(Case::settingsBlockIsReadOnly);
    return *block;
}

}  // namespace

void DashboardStore::insertApplication(const RemovedApplication& application, const BlockID& blockID,
                                       std::optional<std::int64_t> index, DashboardDocument& document) {
    BlockRecord& block = writableManualBlock(document, blockID);
    std::vector<BlockApplicationPlacement> cells = block.content.placements;
    DocumentEditing::sortInBlockOrder(cells);

    const auto count = static_cast<std::int64_t>(cells.size());
    // With three cells, index 9 becomes 3, index -2 becomes 0, and no index appends at 3.
    const std::int64_t position = index ? std::clamp<std::int64_t>(*index, 0, count) : count;
    // The origin (0, 0) is a placeholder; the loop below gives all cells their final origins.
    cells.insert(cells.begin() + position,
                 BlockApplicationPlacement{application.placementID, application.applicationID, GridPoint{0, 0}});
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i].origin = DocumentEditing::blockCell(i);
    block.content.placements = std::move(cells);
}

void DashboardStore::placeApplication(const RemovedApplication& application, const BlockID& blockID,
                                      const std::optional<GridPoint>& cell, DashboardDocument& document) {
    // Called only for its failures, so a block that cannot be written is reported before a bad
    // cell position.
    writableManualBlock(document, blockID);
    if (!cell) return insertApplication(application, blockID, std::nullopt, document);
    // Four columns; the row must leave column + 4 × row inside 64 bits.
    constexpr std::int64_t maximumRow = (std::numeric_limits<std::int64_t>::max() - 3) / 4;
    if (cell->column < 0 || cell->column > 3 || cell->row < 0 || cell->row > maximumRow)
        fail(Case::invalidBlockPosition);
    // Column 2 in row 1 gives 2 + 4 × 1 = 6. In a block with four cells insertApplication limits
    // that to 4, so the application lands right after the last one and leaves no hole.
    insertApplication(application, blockID, cell->column + 4 * cell->row, document);
}

// Sorting first keeps the visible order: cells at positions 0, 2 and 5 become 0, 1 and 2. Other
// sources are skipped.
void DashboardStore::compactManualBlockPlacements(DashboardDocument& document) {
    for (auto& block : document.blocks) {
        if (block.content.source.kind != BlockKinds::manualSource) continue;
        auto& cells = block.content.placements;
        DocumentEditing::sortInBlockOrder(cells);
        for (std::size_t i = 0; i < cells.size(); ++i) cells[i].origin = DocumentEditing::blockCell(i);
    }
}

}  // namespace vintrel
