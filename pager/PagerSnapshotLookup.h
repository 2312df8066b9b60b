#pragma once
#include "document/Identifier.h"
#include "store/DashboardRenderSnapshot.h"

namespace vintrel {

// The block `id` as the snapshot's pages draw it, first page first; null when no page shows it.
inline const DashboardBlockSnapshot* findBlock(const DashboardRenderSnapshot& snapshot, const BlockID& id) {
    for (const auto& page : snapshot.pages)
        for (const auto& item : page.items)
            if (const auto* block = item.content.blockValue(); block && block->record.id == id) return block;
    return nullptr;
}

}  // namespace vintrel
