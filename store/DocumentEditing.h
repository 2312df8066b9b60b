#pragma once
// Small document helpers shared by the store's editing operations (DashboardStore+*.cpp).
#include <algorithm>
#include <vector>

#include "document/BlockContentKind.h"
#include "document/BlockKinds.h"
#include "document/DashboardDocument.h"
#include "store/DashboardStoreError.h"

namespace vintrel::DocumentEditing {

[[noreturn]] inline void fail(DashboardStoreError::Case c) { throw DashboardStoreError(c); }

inline BlockRecord* findBlock(DashboardDocument& document, const BlockID& id) {
    auto found = std::find_if(document.blocks.begin(), document.blocks.end(),
                              [&](const BlockRecord& block) { return block.id == id; });
    return found == document.blocks.end() ? nullptr : &*found;
}
inline const BlockRecord* findBlock(const DashboardDocument& document, const BlockID& id) {
    return findBlock(const_cast<DashboardDocument&>(document), id);
}

inline DashboardPage* findPage(DashboardDocument& document, const PageID& id) {
    auto found = std::find_if(document.pages.begin(), document.pages.end(),
                              [&](const DashboardPage& page) { return page.id == id; });
    return found == document.pages.end() ? nullptr : &*found;
}

// A block that holds applications of its own: its source is manual and it is not the
// settings block.
inline bool holdsOwnApplications(const BlockRecord& block) {
    return block.content.source.kind == BlockKinds::manualSource && block.kind != BlockKinds::settings;
}

// Cell order of grid placements and block cells alike: row, column, then the identifier's
// text (byte order of the UUID is that order), so equal cells still sort the same way.
template <class Placement>
bool inCellOrder(const Placement& a, const Placement& b) {
    if (a.origin.row != b.origin.row) return a.origin.row < b.origin.row;
    if (a.origin.column != b.origin.column) return a.origin.column < b.origin.column;
    return a.id < b.id;
}

// The order every insertion and packing starts from.
inline void sortInBlockOrder(std::vector<BlockApplicationPlacement>& placements) {
    std::stable_sort(placements.begin(), placements.end(), inCellOrder<BlockApplicationPlacement>);
}

// The columns of a block's grid of applications.
inline constexpr std::int64_t kBlockColumns = 4;

// Cell i of a block's grid.
inline GridPoint blockCell(std::size_t index) {
    const auto i = static_cast<std::int64_t>(index);
    return GridPoint{i % kBlockColumns, i / kBlockColumns};
}

// Row, then column, keeping the stored order of entries on the same cell: the order in which
// a block's applications return to the grid.
inline std::vector<BlockApplicationPlacement> inReadingOrder(std::vector<BlockApplicationPlacement> placements) {
    std::stable_sort(placements.begin(), placements.end(),
                     [](const BlockApplicationPlacement& a, const BlockApplicationPlacement& b) {
                         if (a.origin.row != b.origin.row) return a.origin.row < b.origin.row;
                         return a.origin.column < b.origin.column;
                     });
    return placements;
}

// The source a block of that content kind starts with.
inline const BlockSourceDescriptor& sourceDescriptor(BlockContentKind kind) {
    switch (kind) {
        case BlockContentKind::manual: return BlockSourceDescriptor::manual();
        case BlockContentKind::recentApplications: return BlockSourceDescriptor::recentApplications();
        case BlockContentKind::allApplications: return BlockSourceDescriptor::allApplications();
    }
    return BlockSourceDescriptor::manual();
}

// A tile the user put somewhere is no longer one that automatic adding placed.
inline void clearAutomaticPlacementMark(DashboardDocument& document, const ApplicationID& id) {
    for (auto& reference : document.applications) {
        if (reference.id == id) {
            reference.isAutomaticallyPlaced.reset();
            return;
        }
    }
}

// Removes the block's records and every grid placement that shows it.
inline void deleteBlock(DashboardDocument& document, const BlockID& id) {
    std::erase_if(document.blocks, [&](const BlockRecord& block) { return block.id == id; });
    const auto item = DashboardItemReference::block(id);
    for (auto& page : document.pages)
        std::erase_if(page.placements, [&](const GridPlacement& placement) { return placement.item == item; });
}

inline std::size_t gridPlacementCount(const DashboardDocument& document, const ApplicationID& id) {
    const auto item = DashboardItemReference::application(id);
    std::size_t count = 0;
    for (const auto& page : document.pages)
        for (const auto& placement : page.placements)
            if (placement.item == item) ++count;
    return count;
}

}  // namespace vintrel::DocumentEditing
