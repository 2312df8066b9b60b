/*
 * Chooses the operations a system drag offers from its destination and source, and clears the
 * record kept of it.
 */
#include "pager/ApplicationSystemDrag.h"

#include "pager/BlockDrag.h"

namespace vintrel {

// Defined here, where BlockDrag.h completes BlockDragState; the header only declares that type,
// and the unique_ptr to it needs the full one to delete it.
ApplicationSystemDrag::ApplicationSystemDrag() = default;
ApplicationSystemDrag::~ApplicationSystemDrag() = default;

ui::DragOperation ApplicationSystemDrag::operationMask(ui::DraggingContext context,
                                                       const std::optional<ApplicationDragPayload>& payload) {
    if (!payload) return ui::DragOperations::none;
    if (context == ui::DraggingContext::outsideApplication)
        return ui::DragOperations::copy | ui::DragOperations::link | ui::DragOperations::generic;
    // A payload without a source counts as a placed tile and moves.
    if (!payload->source || payload->source->kind() == ApplicationDragSource::Case::placement) return ui::DragOperations::move;
    return ui::DragOperations::copy;
}

void ApplicationSystemDrag::reset() {
    sourceState.reset();
    dropCommitted = false;
    usesLiveArtwork = false;
    nativeDrag.reset();
    artworkState.reset();
}

}  // namespace vintrel
