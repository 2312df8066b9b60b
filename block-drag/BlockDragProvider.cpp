/*
 * Fills a provider with three captureless factories, so it holds no state and each call of a
 * factory makes a new object. The boundary is the one part linked to a context here.
 */
#include "block-drag/BlockDragProvider.h"

#include "block-drag/BlockApplicationDragContext.h"
#include "block-drag/BlockApplicationSlotView.h"
#include "block-drag/DragBoundaryView.h"

namespace vintrel {

BlockApplicationProvider blockDragApplicationProvider() {
    BlockApplicationProvider provider;
    provider.makeDragContext = []() -> std::shared_ptr<ExpandedBlockDragContext> {
        return BlockApplicationDragContext::create();
    };
    provider.makeCell = [](const BlockApplicationSlot&) -> std::shared_ptr<BlockApplicationCellView> {
        // The panel hands the slot over through update() right after.
        return BlockApplicationSlotView::create();
    };
    provider.makeBoundary = [](const std::shared_ptr<ExpandedBlockDragContext>& context) -> std::shared_ptr<ui::View> {
        auto boundary = DragBoundaryView::create();
        // A context of another type casts to null; setDragContext then keeps an empty link and
        // registers no boundary.
        boundary->setDragContext(std::dynamic_pointer_cast<BlockApplicationDragContext>(context));
        return boundary;
    };
    return provider;
}

}  // namespace vintrel
