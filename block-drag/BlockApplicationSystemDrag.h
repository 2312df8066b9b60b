#pragma once
// The rules of an opened block's application as a system drag: what its cell offers as the
// drag's source, what it writes, and what a manual block's cell takes as a destination.
#include <memory>

#include "document/Identifier.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Dragging.h"
#include "store/ApplicationDragPayload.h"
#include "store/ResolvedBlockApplication.h"

namespace vintrel::BlockApplicationSystemDrag {

// Over another program: copy, link and generic, never a move, so no other program can take
// the application out of the layout. Over the launcher: a copy from an automatic block (its
// applications are computed), a move from a manual one.
ui::DragOperation sourceOperationMask(ui::DraggingContext context, bool isAutomatic);

// The payload of `application` dragged out of block `blockID`: the automatic block as its
// source, or the application's own placement in a manual block.
ApplicationDragPayload payload(const ResolvedBlockApplication& application, const BlockID& blockID, bool isAutomatic);

// The operation a drop of `payload` is taken with: copy for an automatic block's or a search
// result's application, move for a placement or an unknown source; none when `sourceMask`
// lacks it.
ui::DragOperation dropOperation(const ApplicationDragPayload& payload, ui::DragOperation sourceMask);

// The dragging item of `application`: the payload and the bundle's file URL, nothing shown.
std::shared_ptr<ui::DraggingItem> makeDraggingItem(const ApplicationDragPayload& payload,
                                                   const ResolvedBlockApplication& application);

// The workspace's icon of the application's bundle, decoded only at the representation that
// serves `size` points at `scale`.
graphics::Image workspaceIcon(const ResolvedBlockApplication& application, graphics::Size size, double scale);

}  // namespace vintrel::BlockApplicationSystemDrag
