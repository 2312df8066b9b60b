#pragma once
#include <functional>
#include <memory>

#include "expansion/BlockApplicationSlot.h"
#include "expansion/ExpandedBlockDragContext.h"
#include "platform/ui/View.h"

namespace vintrel {

// What an open block's applications are made of: its drag context, the cell of each slot and
// the mouse-transparent boundary laid behind the panel so the context knows the block's
// bounds. The drag code above this library fills it at start-up; each empty function falls
// back to the idle context, the plain cell and no boundary.
struct BlockApplicationProvider {
    // One per overlay, made when the overlay is made.
    std::function<std::shared_ptr<ExpandedBlockDragContext>()> makeDragContext;
    // One per slot origin, then updated in place.
    std::function<std::shared_ptr<BlockApplicationCellView>(const BlockApplicationSlot& slot)> makeCell;
    std::function<std::shared_ptr<ui::View>(const std::shared_ptr<ExpandedBlockDragContext>& dragContext)> makeBoundary;

    // The functions above, each empty one replaced by the fallback.
    BlockApplicationProvider completed() const;
};

}  // namespace vintrel
