#pragma once

namespace vintrel {

// What the launcher window needs of an application cell of an expanded block when it leaves
// the screen. The cell view derives from ui::View and from this interface; the shell finds
// cells by type in the view tree. Main thread only.
class BlockApplicationSlotInterface {
public:
    virtual ~BlockApplicationSlotInterface() = default;

    virtual bool isDragging() const = 0;
    // Final clean-up of the running drag with no drag operation (the window is leaving):
    // clears the drag state, runs a pending settlement completion, restores the drag scene,
    // clears the drag artwork and reports the end of the drag to the cell's owner.
    virtual void completeDrag() = 0;
    // Whether a floating drag scene is kept (lifted for a drag that has not started).
    virtual bool hasDragScene() const = 0;
    // Puts the lifted layer back into its saved parent with its saved geometry and contents
    // and hides the floating scene.
    virtual void restoreDragScene() = 0;
    virtual void forgetDragScene() = 0;
    virtual void clearMouseDownPoint() = 0;
    // A drag inside the launcher that is not yet landing: Escape cancels it.
    virtual bool runsCancellableDrag() const = 0;
    // Flies the picture back and ends the drag empty.
    virtual void cancelOperation() = 0;
    // The drag has left the launcher's own tracking as a system drag: Escape is for the
    // platform's drag controller, which cancels it.
    virtual bool runsSystemDrag() const = 0;
};

}  // namespace vintrel
