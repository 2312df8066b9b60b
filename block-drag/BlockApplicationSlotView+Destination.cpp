// A manual block's cell as the destination of the launcher's own application drags (a tile
// of the pages, a search result): it takes them into the block at its origin.
#include "block-drag/BlockApplicationDragContext.h"
#include "block-drag/BlockApplicationSlotView.h"
#include "block-drag/BlockApplicationSystemDrag.h"
#include "ui-kit/ApplicationDragPasteboard.h"

namespace vintrel {

std::optional<BlockApplicationSlotView::AcceptedDrop> BlockApplicationSlotView::acceptedDrop(const ui::DraggingInfo& info) const {
    if (isAutomatic_ || isPageExtractionActive || !info.draggingPasteboard()) return std::nullopt;
    // Read on every callback: the pasteboard is the drag's, and its reader refuses anything
    // over the payload's size limit before parsing.
    auto payload = ApplicationDragPasteboard::payload(*info.draggingPasteboard());
    if (!payload) return std::nullopt;
    const ui::DragOperation operation = BlockApplicationSystemDrag::dropOperation(*payload, info.draggingSourceOperationMask());
    if (operation == ui::DragOperations::none) return std::nullopt;
    return AcceptedDrop{std::move(*payload), operation};
}

ui::DragOperation BlockApplicationSlotView::draggingEntered(ui::DraggingInfo& info) {
    const auto drop = acceptedDrop(info);
    return drop ? drop->operation : ui::DragOperations::none;
}

ui::DragOperation BlockApplicationSlotView::draggingUpdated(ui::DraggingInfo& info) { return draggingEntered(info); }

bool BlockApplicationSlotView::prepareForDragOperation(ui::DraggingInfo& info) {
    if (!acceptedDrop(info)) return false;
    info.animatesToDestination = !bounds().isEmpty();
    return true;
}

bool BlockApplicationSlotView::performDragOperation(ui::DraggingInfo& info) {
    const auto drop = acceptedDrop(info);
    if (!drop || !onMoveApplication) return false;
    // The store's answer re-lays the block, which hands this cell new callbacks and values
    // while they run (or lets it go): call copies, with the origin the drop was made at.
    const auto keep = sharedAs<BlockApplicationSlotView>();
    const GridPoint origin = this->origin;
    const auto propose = onMoveApplication;
    const auto committed = onDropCommitted;
    if (!propose(drop->payload, ApplicationDropDestination::block(blockID_, origin))) return false;
    if (committed) committed(origin);

    // The application shows up where the block packs it (or where the block's own running
    // drag previews it), which need not be this cell.
    std::shared_ptr<ui::View> landing;
    if (const auto context = blockDragContext()) landing = context->landingView(origin, drop->payload);
    if (!landing) landing = std::static_pointer_cast<ui::View>(shared_from_this());
    const graphics::Rect frame = convertRectFrom(landing->bounds(), landing.get());

    info.animatesToDestination = !frame.isEmpty();
    info.enumerateDraggingItems(*this, [&](ui::DraggingItem& item, std::size_t index) {
        // Only the first item is this drag's application.
        if (index == 0 && !frame.isEmpty()) item.draggingFrame = frame;
    });
    return true;
}

}  // namespace vintrel
