#pragma once
#include <memory>
#include <optional>

#include "platform/graphics/Geometry.h"
#include "store/ResolvedBlockApplication.h"

namespace vintrel::ui {
class DraggingItem;
}

namespace vintrel {

struct ApplicationDropArtwork;
class ApplicationDraggingArtworkState;

// The coordinator of one expanded block's application drags, as the pager sees it: the pager
// only ends a running drag when its presentation ends. The expanded-block drag code, which
// sits above the pager, implements it. Main thread only.
class ExpandedApplicationDragContext {
public:
    virtual ~ExpandedApplicationDragContext() = default;
    // Ends a running drag of the block: completes or restores the dragged cell and finishes
    // the drag with no operation.
    virtual void endPresentation() = 0;
};

// An expanded block's application cell whose application is dragged over the pages. While the
// pager holds one (weakly), an item drag is under way.
class ExpandedApplicationDragSource {
public:
    virtual ~ExpandedApplicationDragSource() = default;
    // The drag coordinator of the cell's block; null once it is gone.
    virtual std::shared_ptr<ExpandedApplicationDragContext> dragContext() const = 0;

    // ---- What a system drop's landing reads of the cell (a cell that tells nothing has none)
    // The application being dragged, and the one the cell shows.
    virtual std::optional<ResolvedBlockApplication> dragApplication() const { return std::nullopt; }
    virtual std::optional<ResolvedBlockApplication> application() const { return std::nullopt; }
    // The live picture of the cell's system drag; null before the drag has left the launcher.
    virtual std::shared_ptr<ApplicationDraggingArtworkState> nativeArtworkState() const { return nullptr; }
    // The cell's own bounds, the size its application is dragged at.
    virtual graphics::Rect cellBounds() const { return {}; }
    // Makes `artwork` the image of the system drag's `item` at `frame` (the item's space).
    virtual void installNativeDraggingArtwork(const ApplicationDropArtwork&, const std::shared_ptr<ui::DraggingItem>&,
                                              const graphics::Rect&) {}
};

}  // namespace vintrel
