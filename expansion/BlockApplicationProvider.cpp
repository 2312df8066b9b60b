/*
 * Fills each empty function on a copy of the provider, so a caller of the result can invoke all
 * three without testing them.
 */
#include "expansion/BlockApplicationProvider.h"

#include "expansion/PlainBlockApplicationCell.h"

namespace vintrel {

BlockApplicationProvider BlockApplicationProvider::completed() const {
    BlockApplicationProvider result = *this;
    if (!result.makeDragContext) result.makeDragContext = [] { return IdleExpandedBlockDragContext::create(); };
    if (!result.makeCell) {
        result.makeCell = [](const BlockApplicationSlot& slot) -> std::shared_ptr<BlockApplicationCellView> {
            return PlainBlockApplicationCell::create(slot);
        };
    }
    // The fallback returns a null view, which callers must accept as no boundary.
    if (!result.makeBoundary) result.makeBoundary = [](const std::shared_ptr<ExpandedBlockDragContext>&) { return nullptr; };
    return result;
}

}  // namespace vintrel
