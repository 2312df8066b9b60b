#pragma once
// An application that left the launcher as a system drag, as its source pager keeps it: the
// in-grid drag it came from, whether the pager still draws its picture, and the record a pager
// that receives it back lands it from. Main thread only.
#include <memory>
#include <optional>

#include "pager/ApplicationDraggingArtwork.h"
#include "pager/ApplicationDropArtwork.h"
#include "platform/graphics/Geometry.h"
#include "platform/layers/Layer.h"
#include "platform/ui/Dragging.h"
#include "store/ApplicationDragPayload.h"

namespace vintrel {

struct BlockDragState;

// The picture and the start of an application drag that left as a system drag.
struct NativeApplicationDrag {
    std::shared_ptr<layers::Layer> layer;
    ApplicationDropArtwork artwork;
    graphics::Rect startScreenFrame;
    graphics::Point startScreenPoint;
};

class ApplicationSystemDrag {
public:
    ApplicationSystemDrag();
    ~ApplicationSystemDrag();

    // The operations the source offers: a move within the launcher (a copy for copies from an
    // automatic block or the search results); outside it copy, link and generic, never a move,
    // so no other program can take the application away. None without a payload.
    static ui::DragOperation operationMask(ui::DraggingContext context, const std::optional<ApplicationDragPayload>& payload);
    // Whether an end's operation holds any of copy, link and generic.
    static bool isAccepted(ui::DragOperation operation) {
        return (operation & (ui::DragOperations::copy | ui::DragOperations::link | ui::DragOperations::generic)) != 0;
    }

    // The in-grid drag as it was when the system drag began.
    std::unique_ptr<BlockDragState> sourceState;
    // Set by a pager that took the drag back and committed it.
    bool dropCommitted = false;
    // The pager keeps drawing the preview; the dragging item shows nothing.
    bool usesLiveArtwork = false;
    std::optional<NativeApplicationDrag> nativeDrag;
    // The image of an item that shows one (kept while the drag runs).
    std::shared_ptr<ApplicationDraggingArtworkState> artworkState;

    // Forgets everything of the drag.
    void reset();
};

}  // namespace vintrel
