#pragma once
// Private to platform/ui: the one drag of the process, from its start in a view to its end,
// inside our windows and across to other programs.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/Event.h"

namespace vintrel::ui {

class View;
class Window;

namespace detail {

// What a drag leaving the application hands the window system: every pasteboard type as a
// MIME format with its bytes, the actions offered and the one proposed.
struct OutgoingDrag {
    std::vector<std::pair<std::string, std::string>> formats;
    DragOperation actions = DragOperations::none;  // of copy, link and move
    DragOperation proposed = DragOperations::none;
};
// Runs the cross-process drag (a nested event loop) and answers the action the target took.
using OutgoingDragRunner = std::function<DragOperation(Window& source, const OutgoingDrag& drag)>;

// One piece of the drag image, in points relative to the image's lower-left corner.
struct DragImagePiece {
    graphics::Image image;
    graphics::Rect frame;
    friend bool operator==(const DragImagePiece& a, const DragImagePiece& b) {
        return a.image.isSameImage(b.image) && a.frame == b.frame;
    }
};

// The window that shows the drag image above all of ours, passing every input through.
class DragImageWindow {
public:
    virtual ~DragImageWindow() = default;
    // Places the image at `screenFrame` (bottom-up points); redraws when the pieces changed.
    virtual void update(const graphics::Rect& screenFrame, const std::vector<DragImagePiece>& pieces) = 0;
    virtual void hide() = 0;
    // Puts the shown image above our other windows again (a window ordered front is raised
    // above it).
    virtual void raise() = 0;
    virtual graphics::Rect frame() const = 0;
    virtual bool isVisible() const = 0;
    // The pixels drawn last (top-down rows at the screen's scale).
    virtual graphics::Image snapshot() const = 0;
};

// Window-system services the controller needs (Qt and X in the program).
std::unique_ptr<DragImageWindow> makeDragImageWindow();
// What lies at a global point: one of our windows, another program's top-level window, or
// nothing. Without X, any point outside our windows counts as another program's.
struct PointOwner {
    std::shared_ptr<Window> ours;
    bool anotherClient = false;
};
PointOwner ownerAtScreenPoint(graphics::Point screenPoint);
// The real cross-process drag through Qt.
DragOperation runSystemDrag(Window& source, const OutgoingDrag& drag, const std::function<void()>& everyFrame);
// The pointer's global position now, from the window system.
graphics::Point systemPointerLocation();

// Where a drag stands at one destination after the pointer moved: the destination window's
// registered views are found anew each step, entered, updated and exited.
class DestinationTracker {
public:
    explicit DestinationTracker(DraggingInfo::State state);
    ~DestinationTracker();
    DestinationTracker(const DestinationTracker&) = delete;
    DestinationTracker& operator=(const DestinationTracker&) = delete;

    DraggingInfo& info() { return *info_; }
    // The pointer is at `windowPoint` of `window` (null: over none of ours); `mask` is the
    // source's operation mask now. Answers the destination's operation.
    DragOperation step(const std::shared_ptr<Window>& window, graphics::Point windowPoint, DragOperation mask,
                       graphics::Point screenPoint);
    // The pointer left the destination, or the drag was cancelled.
    void exit();
    DragOperation lastOperation() const { return lastOperation_; }
    bool hasDestination() const { return !destination_.expired(); }

    // The drop: none when the last answer was none (the destination hears exited); else
    // prepare and perform. `slide` is called with the landing screen frame when the image
    // should slide there before concluding; the caller then calls conclude().
    struct DropResult {
        DragOperation operation = DragOperations::none;
        std::optional<graphics::Rect> slideTo;
    };
    DropResult drop();
    // After a successful drop (and its slide): the destination concludes.
    void conclude();
    // The drop's destination hears that the drag is over.
    void ended();

private:
    void schedulePeriodic();
    void cancelPeriodic();
    std::shared_ptr<View> destinationAt(const std::shared_ptr<Window>& window, graphics::Point windowPoint) const;

    std::unique_ptr<DraggingInfo> info_;
    std::weak_ptr<View> destination_;
    std::weak_ptr<View> dropTarget_;
    DragOperation lastOperation_ = DragOperations::none;
    DragOperation mask_ = DragOperations::none;
    bool concluded_ = false;
    graphics::Point screenPoint_;
    foundation::MainQueue::Token periodic_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The one drag this process runs, and the drags of other programs over our windows.
class DragController {
public:
    static DragController& shared();

    std::shared_ptr<DraggingSession> begin(View& view, std::vector<std::shared_ptr<DraggingItem>> items,
                                           const Event& event, const std::shared_ptr<DraggingSource>& source);
    bool isDragging() const { return drag_ != nullptr; }
    // The drag of `session` leaves the application from the next turn on (see LeavingDrag.h).
    void leaveApplication(const DraggingSession& session);

    // Window hooks: true when the drag took the event away from the views.
    bool takeMouse(Window& window, const Event& event);
    bool takeKey(Window& window, const Event& event);
    void windowOrderedOut(Window& window);
    void viewLeftWindow(Window& window, const View& view);

    // A drag over one of our windows as the window system delivers it (XDND): ours while
    // our own cross-process drag runs, else another program's offering `types` and `actions`.
    DragOperation systemDragMoved(Window& window, graphics::Point windowPoint, const std::vector<std::string>& types,
                                  DragOperation actions, const Pasteboard::Reader& reader);
    void systemDragLeft(Window& window);
    DragOperation systemDragDropped(Window& window, graphics::Point windowPoint);

    // Tests put a stand-in for the system drag; null restores the real one.
    void setOutgoingDragRunner(OutgoingDragRunner runner) { runner_ = std::move(runner); }
    bool hasOutgoingDragRunner() const { return bool(runner_); }
    // The drag image window, for tests (null when no drag shows one).
    DragImageWindow* imageWindow() { return image_.get(); }

    // Steps the image once (the frame callback); public for the benchmark.
    void drawImageFrame();
    // Applies a pointer move of the drag (the source window's drag events, or the poll while
    // the system runs it).
    void pointerMoved(graphics::Point screenPoint);

private:
    struct Drag;
    enum class Phase { inProcess, systemPending, system, landing };

    DragController() = default;
    void release(graphics::Point screenPoint);
    void cancel();
    void enterSystemPhase();
    void runSystemPhase();
    void land(DestinationTracker::DropResult result);
    void finishLanding();
    void end(DragOperation operation);
    void deliverWillBegin();
    static std::vector<DragImagePiece> imagePieces(const Drag& drag, graphics::Rect& screenFrame);
    void startImage();
    // Moves or hides the image window by `change`, then puts our windows' last frames back
    // where it was: without a compositing manager its old pixels stay on screen until the
    // window beneath has painted them again. With one there is nothing to put back.
    void changeImage(const std::function<void()>& change);
    // The image goes with the next frame, once our windows have drawn it (a window just shown,
    // once its first frame is on screen): what the drag's end put where the image was (a
    // landing's picture, a rebuilt page) is on screen before the image leaves, not after it.
    void stopImage(Drag& drag);
    // The hide of an ended drag's image, at the frame that drew the drop: at once, or when a
    // window shown but not yet on screen has put its first frame there.
    void hideImageOnceDrawn();
    void cancelImageHide();
    static DragOperation fromSystemAction(DragOperation taken, DragOperation offered);

    std::unique_ptr<Drag> drag_;
    std::unique_ptr<DestinationTracker> incoming_;  // another program's drag over our windows
    std::weak_ptr<Window> incomingWindow_;
    std::unique_ptr<DragImageWindow> image_;
    // The frame that hides the image of a drag that has ended; 0 when none waits.
    std::uint64_t imageHideFrame_ = 0;
    // The wait for a shown window's first frame on screen: its limit, and the count that makes
    // the hides of an earlier wait do nothing.
    foundation::MainQueue::Token imageHideLimit_ = 0;
    std::uint64_t imageHideGeneration_ = 0;
    // Asked of the X server once a drag, not on every frame of it.
    bool repairsUncoveredPixels_ = true;
    OutgoingDragRunner runner_;
    std::weak_ptr<Window> swallowReleaseOf_;
    int nextSequenceNumber_ = 1;
};

}  // namespace detail
}  // namespace vintrel::ui
