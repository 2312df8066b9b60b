/*
 * Stateless rules that turn a resolved application into the parts of a system drag. The source
 * side gets its mask, payload, pasteboard item and icon here; the destination side hands the
 * payload back to dropOperation, which weighs it against the source's mask.
 */
#include "block-drag/BlockApplicationSystemDrag.h"

#include <algorithm>
#include <cmath>

#include "platform/system/WorkspaceIcons.h"
#include "ui-kit/ApplicationDragPasteboard.h"

namespace vintrel::BlockApplicationSystemDrag {

namespace Op = ui::DragOperations;

ui::DragOperation sourceOperationMask(ui::DraggingContext context, bool isAutomatic) {
    if (context == ui::DraggingContext::outsideApplication) return Op::copy | Op::link | Op::generic;
    return isAutomatic ? Op::copy : Op::move;
}

ApplicationDragPayload payload(const ResolvedBlockApplication& application, const BlockID& blockID, bool isAutomatic) {
    return {application.resolved.id,
            isAutomatic ? ApplicationDragSource::automaticBlock(blockID) : ApplicationDragSource::placement(application.id())};
}

ui::DragOperation dropOperation(const ApplicationDragPayload& payload, ui::DragOperation sourceMask) {
    const bool copies = payload.source && payload.source->kind() != ApplicationDragSource::Case::placement;
    const ui::DragOperation operation = copies ? Op::copy : Op::move;
    // The mask decides in the end. A placement wants a move, so offered copy, link and generic
    // alone it gives none; an automatic block's application wants a copy and gets it from the same
    // mask.
    return (sourceMask & operation) != 0 ? operation : Op::none;
}

std::shared_ptr<ui::DraggingItem> makeDraggingItem(const ApplicationDragPayload& payload,
                                                   const ResolvedBlockApplication& application) {
    const std::string& url = application.resolved.application.url.absoluteString();
    return ui::DraggingItem::create(ApplicationDragPasteboard::pasteboardItem(payload, url));
}

graphics::Image workspaceIcon(const ResolvedBlockApplication& application, graphics::Size size, double scale) {
    // The longer side sets the pixel count, rounded up: 32 by 20 points at scale 2 asks for 64. A
    // scale below 1 counts as 1, and an empty size still asks for one pixel.
    const int pixels = std::max(1, int(std::ceil(std::max(size.width, size.height) * std::max(scale, 1.0))));
    return system::WorkspaceIcons::iconForFile(application.resolved.application.url.path(), pixels).image();
}

}  // namespace vintrel::BlockApplicationSystemDrag
