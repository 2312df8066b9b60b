/*
 * Runs drags that start in our windows and drags arriving from other programs, and shows the
 * dragged image. DragController::begin sets up a drag, then mouse events feed pointerMoved, which
 * steps a DestinationTracker; the tracker sends views their entered, updated, exited and drop
 * calls. Over another client the drag can pass to the window system, which reports back through
 * the systemDrag methods when it is over our windows. A release leads to a drop, perhaps a landing
 * slide, then the end. Callbacks to sources and views may end the drag, hence the repeated checks
 * of drag_ and its session.
 */
#include <algorithm>
#include <cassert>

#include "platform/foundation/Clock.h"
#include "platform/layers/FrameTicker.h"
#include "platform/layers/TimingFunction.h"
#include "platform/ui/DragControllerPrivate.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/LeavingDrag.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBackend.h"
#include "platform/ui/WindowRegistry.h"
#include "platform/ui/XWindowSystemPrivate.h"

namespace vintrel::ui::detail {

using graphics::Point;
using graphics::Rect;

namespace {

constexpr double periodicUpdateInterval = 0.05;
constexpr double landingDuration = 0.3;
// How long the image of an ended drag waits at most for a window the drop showed to put its
// first frame on screen: one ordered out meanwhile, or never exposed, puts none.
constexpr double firstFrameWaitLimit = 0.25;

// An answer outside what the source allows is no answer.
DragOperation allowed(DragOperation answer, DragOperation mask) { return (answer & mask) != 0 ? answer : DragOperations::none; }

bool offersType(const View& view, const Pasteboard& pasteboard) {
    for (const auto& type : view.registeredDraggedTypes())
        if (pasteboard.hasType(type)) return true;
    return false;
}

}  // namespace

// ---- One destination at a time

DestinationTracker::DestinationTracker(DraggingInfo::State state)
    : info_(std::make_unique<DraggingInfo>(std::move(state))) {}

DestinationTracker::~DestinationTracker() { cancelPeriodic(); }

// Starts from the view the hit test finds and climbs to the first one registered for a type on the
// pasteboard. A plain view inside a drop area therefore does not block the area, and a view
// registered only for other types is passed over. Null without a window or a pasteboard.
std::shared_ptr<View> DestinationTracker::destinationAt(const std::shared_ptr<Window>& window, Point windowPoint) const {
    if (!window || !info_->draggingPasteboard()) return nullptr;
    for (auto view = window->frameView()->hitTest(windowPoint); view; view = view->superview())
        if (!view->registeredDraggedTypes().empty() && offersType(*view, *info_->draggingPasteboard())) return view;
    return nullptr;
}

// Moves the drag to a point and returns the operation the view there accepts, none where there is
// no destination. A change of view sends the old one its exit before the new one its enter;
// staying over the same view sends an update instead. The answer stays in lastOperation_, which
// drop() relies on.
DragOperation DestinationTracker::step(const std::shared_ptr<Window>& window, Point windowPoint, DragOperation mask,
                                       Point screenPoint) {
    mask_ = mask;
    screenPoint_ = screenPoint;
    info_->update(windowPoint, window, mask, screenPoint);
    auto next = destinationAt(window, windowPoint);
    auto current = destination_.lock();
    if (next != current) {
        cancelPeriodic();
        // The old destination is forgotten before it hears of the exit, so a call back into the
        // tracker from draggingExited finds nothing to exit a second time.
        destination_.reset();
        lastOperation_ = DragOperations::none;
        if (current) current->draggingExited(*info_);
        if (next) {
            destination_ = next;
            // An answer that shares no bit with the mask counts as none: a view that answers link
            // to a source allowing only copy gets no drop.
            lastOperation_ = allowed(next->draggingEntered(*info_), mask_);
        }
    } else if (next) {
        lastOperation_ = allowed(next->draggingUpdated(*info_), mask_);
    }
    schedulePeriodic();
    return lastOperation_;
}

void DestinationTracker::schedulePeriodic() {
    cancelPeriodic();
    auto destination = destination_.lock();
    if (!destination || !destination->wantsPeriodicDraggingUpdates()) return;
    std::weak_ptr<bool> alive = alive_;
    periodic_ = foundation::MainQueue::postAfter(periodicUpdateInterval, [this, alive] {
        if (alive.expired()) return;
        periodic_ = 0;
        auto view = destination_.lock();
        if (!view || !view->wantsPeriodicDraggingUpdates()) return;
        lastOperation_ = allowed(view->draggingUpdated(*info_), mask_);
        // Each update queues the next, so a resting pointer still produces updates until the view
        // goes, stops wanting them or cancelPeriodic steps in.
        if (!alive.expired()) schedulePeriodic();
    });
}

void DestinationTracker::cancelPeriodic() {
    if (periodic_ != 0) foundation::MainQueue::cancel(periodic_);
    periodic_ = 0;
}

void DestinationTracker::exit() {
    cancelPeriodic();
    auto current = destination_.lock();
    destination_.reset();
    lastOperation_ = DragOperations::none;
    if (current) current->draggingExited(*info_);
}

// Asks the destination to prepare and then to perform, and returns the operation it last accepted.
// A refusal at either step gives the default result and does not set concluded_, so no conclusion
// follows.
DestinationTracker::DropResult DestinationTracker::drop() {
    cancelPeriodic();
    auto target = destination_.lock();
    if (!target || lastOperation_ == DragOperations::none) {
        exit();
        return {};
    }
    const DragOperation operation = lastOperation_;
    // From here the view is the drop target and no longer the hovered destination, so a later
    // exit() does not send it draggingExited. It is recorded before prepareForDragOperation, so a
    // view that refuses still gets draggingEnded from ended().
    destination_.reset();
    dropTarget_ = target;
    info_->beginDrop();
    if (!target->prepareForDragOperation(*info_)) return {};
    if (!target->performDragOperation(*info_)) return {};
    concluded_ = true;
    DropResult result{operation, std::nullopt};
    if (info_->animatesToDestination && info_->landingFrame()) result.slideTo = info_->landingFrame();
    return result;
}

// Kept apart from drop() so that a landing slide can finish before the view is told. The flag is
// cleared before the call, so a second conclude() does nothing.
void DestinationTracker::conclude() {
    if (!concluded_) return;
    concluded_ = false;
    if (auto target = dropTarget_.lock()) target->concludeDragOperation(*info_);
}

void DestinationTracker::ended() {
    auto target = dropTarget_.lock();
    dropTarget_.reset();
    if (target) target->draggingEnded(*info_);
}

// ---- The drag

struct DragController::Drag {
    std::shared_ptr<DraggingSession> session;
    std::weak_ptr<DraggingSource> source;
    std::weak_ptr<View> sourceView;
    std::weak_ptr<Window> sourceWindow;
    std::vector<std::shared_ptr<DraggingItem>> items;
    std::vector<Rect> offsets;  // each item's screen frame, relative to the pointer
    // Each item's screen size over its size in its view: a view inside a scaled container
    // shows its item larger or smaller than its own units, and the image shows it as seen.
    std::vector<graphics::Size> scales;
    Point pointer;
    Phase phase = Phase::inProcess;
    // The source asked for the window system to carry the drag wherever the pointer is.
    bool leaving = false;
    bool willBeginDelivered = false;
    std::unique_ptr<DestinationTracker> tracker;
    // The system phase: what our own destination took, and how far the end has come.
    bool droppedOnOurs = false;
    DragOperation ourDropOperation = DragOperations::none;
    bool systemReturned = false;
    // True unless a landing slide is running, so after a drop without a slide runSystemPhase can
    // end the drag as soon as the system drag returns.
    bool landed = true;
    // The landing slide.
    Rect landingFrom;
    Rect landingTo;
    double landingStart = 0;
    DragOperation landingOperation = DragOperations::none;
    layers::FrameTicker::Token frames = 0;

    std::shared_ptr<DraggingSource> liveSource() const { return source.lock(); }
};

DragController& DragController::shared() {
    // Never destroyed: its image window must not outlive the window system at exit.
    static auto* controller = new DragController;
    return *controller;
}

// Returns null and changes nothing unless a left press or drag event of the view's visible window
// starts it, with a source, an item and no drag under way. On success the session exists at once,
// but the source hears of it later, from the task queued below or the first pointer move, which
// leaves the caller time to call leaveApplication.
std::shared_ptr<DraggingSession> DragController::begin(View& view, std::vector<std::shared_ptr<DraggingItem>> items,
                                                       const Event& event,
                                                       const std::shared_ptr<DraggingSource>& source) {
    assert(foundation::MainQueue::isMainThread());
    auto window = view.window();
    const bool leftButton = event.type() == EventType::leftMouseDown || event.type() == EventType::leftMouseDragged;
    if (drag_ || !source || items.empty() || !window || !window->isVisible() || !leftButton || event.window() != window)
        return nullptr;
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    // A list of nothing but null pointers passes the first test, so emptiness is checked again
    // once they are gone; imagePieces relies on at least one offset.
    if (items.empty()) return nullptr;

    auto drag = std::make_unique<Drag>();
    drag->pointer = window->convertPointToScreen(event.locationInWindow());
    std::vector<std::shared_ptr<PasteboardItem>> writers;
    for (const auto& item : items) {
        const Rect onScreen = window->convertRectToScreen(view.convertRectTo(item->draggingFrame, nullptr));
        // Kept relative to the pointer, so following it takes one addition: an item at x 120
        // grabbed at x 130 has offset -10 and sits at 190 when the pointer reaches 200.
        drag->offsets.push_back(onScreen.offsetBy(-drag->pointer.x, -drag->pointer.y));
        const graphics::Size& own = item->draggingFrame.size;
        // An item 50 wide in its view but 100 wide on screen gets scale 2; a zero width falls back
        // to 1 rather than dividing by zero.
        drag->scales.push_back({own.width > 0 ? onScreen.width() / own.width : 1.0,
                                own.height > 0 ? onScreen.height() / own.height : 1.0});
        if (item->pasteboardWriter()) writers.push_back(item->pasteboardWriter());
    }
    auto pasteboard = Pasteboard::withItems(writers);
    drag->session = std::make_shared<DraggingSession>(nextSequenceNumber_++, pasteboard, items);
    drag->source = source;
    drag->sourceView = std::static_pointer_cast<View>(view.shared_from_this());
    drag->sourceWindow = window;
    drag->items = items;

    DraggingInfo::State state;
    state.pasteboard = pasteboard;
    state.source = source;
    state.window = window;
    state.sequenceNumber = drag->session->draggingSequenceNumber();
    state.formation = drag->session->draggingFormation;
    state.items = items;
    state.screenPointer = drag->pointer;
    state.offsets = drag->offsets;
    drag->tracker = std::make_unique<DestinationTracker>(std::move(state));

    auto session = drag->session;
    // startImage stores its frame token in drag_, so the drag must be in place first.
    drag_ = std::move(drag);
    startImage();
    std::weak_ptr<DraggingSession> weak = session;
    foundation::MainQueue::post([this, weak] {
        if (!drag_ || drag_->session != weak.lock()) return;
        deliverWillBegin();
        // A drag that leaves at once need not wait for the pointer to move again.
        if (drag_ && drag_->session == weak.lock() && drag_->leaving && drag_->phase == Phase::inProcess)
            pointerMoved(drag_->pointer);
    });
    return session;
}

// Tells the source once that the drag begins. pointerMoved and end call it as well as the queued
// task, so the source hears of the beginning ahead of a move or the end, whichever comes first.
// The flag is set before the call, which keeps a nested call from repeating it.
void DragController::deliverWillBegin() {
    if (!drag_ || drag_->willBeginDelivered) return;
    drag_->willBeginDelivered = true;
    if (auto source = drag_->liveSource()) source->draggingSessionWillBegin(*drag_->session, drag_->pointer);
}

void DragController::leaveApplication(const DraggingSession& session) {
    if (drag_ && drag_->session.get() == &session) drag_->leaving = true;
}

// True means the event belonged to the drag and is used up. Only the source window's events count,
// apart from the one release that a finished system drag leaves behind for its window.
bool DragController::takeMouse(Window& window, const Event& event) {
    const EventType type = event.type();
    if (auto swallow = swallowReleaseOf_.lock(); swallow.get() == &window) {
        if (type == EventType::leftMouseUp) {
            swallowReleaseOf_.reset();
            return true;
        }
        if (type == EventType::leftMouseDown) swallowReleaseOf_.reset();
    }
    if (!drag_ || drag_->sourceWindow.lock().get() != &window) return false;
    const Point screenPoint = window.convertPointToScreen(event.locationInWindow());
    switch (drag_->phase) {
    case Phase::inProcess:
        if (type == EventType::leftMouseDragged) {
            pointerMoved(screenPoint);
            return true;
        }
        // A move without the button held means the release happened where we did not see it.
        if (type == EventType::leftMouseUp || type == EventType::mouseMoved) {
            release(screenPoint);
            return true;
        }
        return false;
    case Phase::systemPending:
        // The system drag has not started yet; a release here ends the drag over nothing.
        if (type == EventType::leftMouseUp || type == EventType::mouseMoved) {
            cancel();
            return true;
        }
        return type == EventType::leftMouseDragged;
    case Phase::system:
    case Phase::landing:
        return type == EventType::leftMouseDragged || type == EventType::leftMouseUp;
    }
    return false;
}

bool DragController::takeKey(Window&, const Event& event) {
    if (!drag_ || event.type() != EventType::keyDown || event.keyCode() != KeyCode::escape) return false;
    // Escape works only before the window system or the landing takes over; by the landing the
    // drop has already been performed.
    if (drag_->phase != Phase::inProcess && drag_->phase != Phase::systemPending) return false;
    cancel();
    return true;
}

void DragController::windowOrderedOut(Window& window) {
    if (auto incoming = incomingWindow_.lock(); incoming.get() == &window && incoming_) {
        incoming_->exit();
        incoming_.reset();
    }
    if (!drag_ || drag_->sourceWindow.lock().get() != &window) return;
    if (drag_->phase == Phase::inProcess || drag_->phase == Phase::systemPending) cancel();
}

void DragController::viewLeftWindow(Window& window, const View& view) {
    if (!drag_ || drag_->sourceWindow.lock().get() != &window) return;
    if (drag_->phase != Phase::inProcess && drag_->phase != Phase::systemPending) return;
    auto sourceView = drag_->sourceView.lock();
    if (!sourceView || sourceView->isDescendantOf(view)) cancel();
}

void DragController::pointerMoved(Point screenPoint) {
    if (!drag_) return;
    deliverWillBegin();
    if (!drag_) return;
    auto sourceView = drag_->sourceView.lock();
    auto sourceWindow = drag_->sourceWindow.lock();
    if ((drag_->phase == Phase::inProcess || drag_->phase == Phase::systemPending) &&
        (!sourceView || !sourceWindow || sourceView->window() != sourceWindow)) {
        cancel();
        return;
    }
    drag_->pointer = screenPoint;
    auto session = drag_->session;
    if (auto source = drag_->liveSource()) source->draggingSessionMoved(*session, screenPoint);
    if (!drag_ || drag_->session != session) return;
    if (drag_->phase == Phase::inProcess) {
        const PointOwner owner = ownerAtScreenPoint(screenPoint);
        auto source = drag_->liveSource();
        const bool leaving = drag_->leaving;
        if (owner.ours && !leaving) {
            const DragOperation mask =
                source ? source->draggingSessionOperationMask(*session, DraggingContext::withinApplication) : 0;
            if (!drag_ || drag_->session != session) return;
            drag_->tracker->step(owner.ours, owner.ours->convertPointFromScreen(screenPoint), mask, screenPoint);
        } else {
            drag_->tracker->exit();
            if (!drag_ || drag_->session != session) return;
            // The hand-over needs another client under the pointer, or a drag set to leave, and a
            // source that allows some operation outside. Otherwise the drag stays in process with
            // no destination.
            if ((owner.anotherClient || leaving) && source &&
                source->draggingSessionOperationMask(*session, DraggingContext::outsideApplication) != 0 && drag_ &&
                drag_->session == session)
                enterSystemPhase();
        }
    }
    drawImageFrame();
}

void DragController::release(Point screenPoint) {
    if (!drag_) return;
    auto session = drag_->session;
    if (screenPoint != drag_->pointer) pointerMoved(screenPoint);
    if (!drag_ || drag_->session != session) return;
    // The move just made may have queued the hand-over to the window system. With the button
    // already up there is nothing left to carry, so the drag ends.
    if (drag_->phase == Phase::systemPending) {
        cancel();
        return;
    }
    auto result = drag_->tracker->drop();
    if (!drag_ || drag_->session != session) return;
    land(result);
}

// Finishes at once, or starts a slide if the drop gave a frame and there is an image to move. For
// a slide this only records where and when it starts: drawImageFrame plays it, and finishLanding
// concludes and ends the drag.
void DragController::land(DestinationTracker::DropResult result) {
    if (result.slideTo && image_) {
        drag_->phase = Phase::landing;
        drag_->landed = false;
        drag_->landingFrom = image_->frame();
        drag_->landingTo = *result.slideTo;
        drag_->landingStart = foundation::Clock::shared()->uptime();
        drag_->landingOperation = result.operation;
        return;
    }
    drag_->tracker->conclude();
    end(result.operation);
}

void DragController::cancel() {
    if (!drag_) return;
    auto session = drag_->session;
    drag_->tracker->exit();
    if (drag_ && drag_->session == session) end(DragOperations::none);
}

void DragController::end(DragOperation operation) {
    if (!drag_) return;
    deliverWillBegin();
    if (!drag_) return;
    // Taking the drag out first lets the source begin a new one from draggingSessionEnded, and
    // makes a nested cancel() or end() do nothing. The target's draggingEnded comes last.
    auto drag = std::move(drag_);
    stopImage(*drag);
    if (auto source = drag->liveSource()) source->draggingSessionEnded(*drag->session, drag->pointer, operation);
    drag->tracker->ended();
}

// ---- Across to other programs

DragOperation DragController::fromSystemAction(DragOperation taken, DragOperation offered) {
    // runSystemPhase offers generic as copy, so a copy taken by the other program is turned back:
    // with only generic offered the source is told generic, with copy offered it is told copy.
    if (taken & DragOperations::copy) return (offered & DragOperations::copy) ? DragOperations::copy : DragOperations::generic;
    if (taken & DragOperations::link) return DragOperations::link;
    if (taken & DragOperations::move) return DragOperations::move;
    return DragOperations::none;
}

void DragController::enterSystemPhase() {
    // The system drag holds its caller until it is over, so it starts from a queued task and not
    // inside the mouse event being handled. A release or Escape may cancel in between, which is
    // why the task checks session and phase.
    drag_->phase = Phase::systemPending;
    std::weak_ptr<DraggingSession> weak = drag_->session;
    foundation::MainQueue::post([this, weak] {
        if (drag_ && drag_->session == weak.lock() && drag_->phase == Phase::systemPending) runSystemPhase();
    });
}

void DragController::runSystemPhase() {
    auto session = drag_->session;
    auto window = drag_->sourceWindow.lock();
    auto source = drag_->liveSource();
    if (!window || !source) {
        cancel();
        return;
    }
    const DragOperation mask = source->draggingSessionOperationMask(*session, DraggingContext::outsideApplication);
    if (!drag_ || drag_->session != session) return;
    OutgoingDrag outgoing;
    if (const auto& items = session->draggingPasteboard()->items(); !items.empty())
        for (const auto& type : items.front()->types()) {
            auto bytes = items.front()->data(type).value_or(std::string());
            if (type == PasteboardType::fileURL) bytes += "\r\n";
            outgoing.formats.emplace_back(type, std::move(bytes));
        }
    if (mask & (DragOperations::copy | DragOperations::generic)) outgoing.actions |= DragOperations::copy;
    if (mask & DragOperations::link) outgoing.actions |= DragOperations::link;
    if (mask & DragOperations::move) outgoing.actions |= DragOperations::move;
    // Copy is proposed ahead of move, and link only when it stands alone: link with move proposes
    // move.
    if (outgoing.actions & DragOperations::copy) outgoing.proposed = DragOperations::copy;
    else if (outgoing.actions & DragOperations::move) outgoing.proposed = DragOperations::move;
    else outgoing.proposed = outgoing.actions;
    if (outgoing.actions == DragOperations::none) {
        drag_->phase = Phase::inProcess;
        return;
    }
    // Set before the call because the systemDrag methods, which run during it, use the phase to
    // tell our own drag from a foreign one.
    drag_->phase = Phase::system;
    drag_->droppedOnOurs = false;
    drag_->systemReturned = false;
    // Waits here until the system drag is over, while the pointer callback and the systemDrag
    // methods go on working with the same drag_. A runner, when set, is called in place of the
    // window system.
    const DragOperation taken = runner_ ? runner_(*window, outgoing)
                                        : runSystemDrag(*window, outgoing, [this] { pointerMoved(systemPointerLocation()); });
    // The window system delivers the release of the drag to the source window afterwards.
    swallowReleaseOf_ = window;
    if (!drag_ || drag_->session != session) return;
    drag_->systemReturned = true;
    if (drag_->droppedOnOurs) {
        // Our own view took the drop, so its operation counts and not the system's answer. If the
        // slide is still running, finishLanding ends the drag later.
        if (drag_->landed) end(drag_->ourDropOperation);
        return;
    }
    drag_->tracker->exit();
    if (drag_ && drag_->session == session) end(fromSystemAction(taken, mask));
}

// Serves both kinds of system drag. Our own, in the system phase, keeps its tracker and asks the
// source what it allows within the application; a foreign one gets a tracker on its first move,
// with the actions it offers as the mask.
DragOperation DragController::systemDragMoved(Window& window, Point windowPoint, const std::vector<std::string>& types,
                                              DragOperation actions, const Pasteboard::Reader& reader) {
    auto self = std::static_pointer_cast<Window>(window.shared_from_this());
    const Point screenPoint = window.convertPointToScreen(windowPoint);
    if (drag_ && drag_->phase == Phase::system) {
        auto session = drag_->session;
        auto source = drag_->liveSource();
        const DragOperation mask =
            source ? source->draggingSessionOperationMask(*session, DraggingContext::withinApplication) : 0;
        if (!drag_ || drag_->session != session) return DragOperations::none;
        return drag_->tracker->step(self, windowPoint, mask, screenPoint);
    }
    if (drag_) return DragOperations::none;
    // An incoming tracker serves one window: crossing to another sends the exit and starts over
    // with a new sequence number.
    if (incoming_ && incomingWindow_.lock() != self) {
        incoming_->exit();
        incoming_.reset();
    }
    if (!incoming_) {
        DraggingInfo::State state;
        state.pasteboard = Pasteboard::offered(types, reader);
        state.sourceMask = actions;
        state.window = self;
        state.sequenceNumber = nextSequenceNumber_++;
        state.screenPointer = screenPoint;
        incoming_ = std::make_unique<DestinationTracker>(std::move(state));
        incomingWindow_ = self;
    }
    return incoming_->step(self, windowPoint, actions, screenPoint);
}

void DragController::systemDragLeft(Window& window) {
    if (drag_ && drag_->phase == Phase::system) {
        drag_->tracker->exit();
        return;
    }
    if (incoming_ && incomingWindow_.lock().get() == &window) {
        auto tracker = std::move(incoming_);
        tracker->exit();
    }
}

DragOperation DragController::systemDragDropped(Window& window, Point windowPoint) {
    if (drag_ && drag_->phase == Phase::system) {
        auto session = drag_->session;
        // The drop lands where the last move was; a drop elsewhere first moves there.
        auto result = drag_->tracker->drop();
        if (!drag_ || drag_->session != session) return result.operation;
        // The drag is not ended here: runSystemPhase is still waiting for the system drag to
        // return and reads these two fields to finish.
        drag_->droppedOnOurs = true;
        drag_->ourDropOperation = result.operation;
        if (result.slideTo && image_) {
            drag_->landed = false;
            drag_->phase = Phase::landing;
            drag_->landingFrom = image_->frame();
            drag_->landingTo = *result.slideTo;
            drag_->landingStart = foundation::Clock::shared()->uptime();
            drag_->landingOperation = result.operation;
        } else {
            drag_->tracker->conclude();
        }
        return result.operation;
    }
    (void)windowPoint;
    if (!incoming_ || incomingWindow_.lock().get() != &window) return DragOperations::none;
    // A foreign drag shows no image of ours, so there is no slide to wait for: drop, conclude and
    // ended follow one another, and the tracker goes with this call.
    auto tracker = std::move(incoming_);
    auto result = tracker->drop();
    tracker->conclude();
    tracker->ended();
    return result.operation;
}

// ---- The image

std::vector<DragImagePiece> DragController::imagePieces(const Drag& drag, Rect& screenFrame) {
    // Lays the components out around the current pointer. `screenFrame` receives the rectangle
    // around them all, and each piece's frame becomes relative to it: pieces at x 100 and 130 give
    // a frame at 100 with pieces at 0 and 30.
    std::vector<DragImagePiece> pieces;
    Rect bounds = Rect::null();
    for (std::size_t i = 0; i < drag.items.size(); ++i) {
        const Rect itemFrame = drag.offsets[i].offsetBy(drag.pointer.x, drag.pointer.y);
        const graphics::Size scale = i < drag.scales.size() ? drag.scales[i] : graphics::Size{1, 1};
        for (const auto& component : drag.items[i]->imageComponents()) {
            if (!component || component->contents.isNull()) continue;
            const Rect& own = component->frame;
            // Component frames are in the item's own units, so position and size are both scaled:
            // x 10 in an item shown at scale 2 lies 20 from the item's left edge.
            const Rect frame{itemFrame.origin.x + own.origin.x * scale.width, itemFrame.origin.y + own.origin.y * scale.height,
                             own.size.width * scale.width, own.size.height * scale.height};
            pieces.push_back({component->contents, frame});
            bounds = bounds.isNull() ? frame : bounds.unionWith(frame);
        }
    }
    if (bounds.isNull()) bounds = drag.offsets.front().offsetBy(drag.pointer.x, drag.pointer.y);
    for (auto& piece : pieces) piece.frame = piece.frame.offsetBy(-bounds.origin.x, -bounds.origin.y);
    screenFrame = bounds;
    return pieces;
}

void DragController::drawImageFrame() {
    if (!drag_) return;
    if (!image_) image_ = makeDragImageWindow();
    Rect frame;
    auto pieces = imagePieces(*drag_, frame);
    if (drag_->phase == Phase::landing && !drag_->landed) {
        static const layers::TimingFunction curve(0.22, 0.72, 0.18, 1.0);
        const double elapsed = foundation::Clock::shared()->uptime() - drag_->landingStart;
        // The clamp makes a late frame count as the end of the slide: 0.15 into the duration of
        // 0.3 gives 0.5, and 0.4 gives 1.
        const double t = std::clamp(elapsed / landingDuration, 0.0, 1.0);
        const double p = curve.valueAt(t);
        const Rect& a = drag_->landingFrom;
        const Rect& b = drag_->landingTo;
        const Rect now{a.origin.x + (b.origin.x - a.origin.x) * p, a.origin.y + (b.origin.y - a.origin.y) * p,
                       a.size.width + (b.size.width - a.size.width) * p, a.size.height + (b.size.height - a.size.height) * p};
        // The pieces keep their places within the image, scaled with it.
        const double sx = frame.size.width > 0 ? now.size.width / frame.size.width : 1;
        const double sy = frame.size.height > 0 ? now.size.height / frame.size.height : 1;
        for (auto& piece : pieces)
            piece.frame = {piece.frame.origin.x * sx, piece.frame.origin.y * sy, piece.frame.size.width * sx,
                           piece.frame.size.height * sy};
        changeImage([&] { image_->update(now, pieces); });
        if (t >= 1) finishLanding();
        return;
    }
    changeImage([&] { image_->update(frame, pieces); });
}

// Applies a change to the image window, then has the windows beneath show their last frame again
// where the image was. This matters only without a compositing manager, and is skipped when the
// image was hidden before or has kept its frame.
void DragController::changeImage(const std::function<void()>& change) {
    const std::optional<Rect> left = image_->isVisible() ? std::optional<Rect>(image_->frame()) : std::nullopt;
    change();
    if (!repairsUncoveredPixels_ || !left || (image_->isVisible() && image_->frame() == *left)) return;
    for (const auto& window : WindowRegistry::shared().orderedWindows()) {
        if (!window->isVisible()) continue;
        const Rect frame = window->frame();
        const Rect uncovered = frame.intersection(*left);
        if (uncovered.isNull() || uncovered.isEmpty()) continue;
        // The backend measures down from the window's top left, while global points go up: for a
        // window with left edge 100 and top 500, an uncovered part with left edge 120 and top 450
        // starts at 20, 50.
        window->backend()->showLastFrame(
            {uncovered.minX() - frame.minX(), frame.maxY() - uncovered.maxY(), uncovered.width(), uncovered.height()});
    }
}

// The view hears concludeDragOperation only now, with the slide played out. `landed` is set first,
// so if the system drag is still running, runSystemPhase finds it true and ends the drag itself.
void DragController::finishLanding() {
    auto session = drag_->session;
    drag_->landed = true;
    drag_->tracker->conclude();
    if (!drag_ || drag_->session != session) return;
    // A drop onto our own window during the system phase ends once the system drag returned.
    if (drag_->droppedOnOurs && !drag_->systemReturned) return;
    end(drag_->landingOperation);
}

void DragController::startImage() {
    cancelImageHide();
    repairsUncoveredPixels_ = !xwindow::hasCompositingManager();
    drag_->frames = layers::FrameTicker::shared().requestFrames([](double) { DragController::shared().drawImageFrame(); });
}

void DragController::stopImage(Drag& drag) {
    if (drag.frames != 0) layers::FrameTicker::shared().remove(drag.frames);
    drag.frames = 0;
    if (!image_ || !image_->isVisible()) return;
    cancelImageHide();
    // The image stays a frame longer over what the destination drew of the drop: it shows the
    // items as the drop left them (a landing that leaves the caption behind took it off), not
    // as the last frame before the drop drew them. A slide has drawn its end already.
    if (drag.phase != Phase::landing) {
        Rect frame;
        auto pieces = imagePieces(drag, frame);
        changeImage([&] { image_->update(frame, pieces); });
    }
    // A drop that ordered one of our windows front (a landing's own panel) raised it over the
    // image, whose last frame showed it above them: until the image goes it stays on top.
    image_->raise();
    imageHideFrame_ = layers::FrameTicker::shared().requestFrames(
        [](double) { DragController::shared().hideImageOnceDrawn(); }, {.afterDrawing = true});
    // A window that took the drop draws it at once, ahead of the next frame: the image goes as
    // soon as that drawing is on screen. Left to the next frame, both showed for a few
    // milliseconds (two tiles and two captions just apart).
    const std::uint64_t generation = imageHideGeneration_;
    for (const auto& window : WindowRegistry::shared().orderedWindows())
        if (window->isVisible() && window->hasUpdatePending())
            window->afterNextFrameOnScreen([generation] {
                DragController& controller = DragController::shared();
                if (controller.imageHideGeneration_ == generation) controller.hideImageOnceDrawn();
            });
}

void DragController::hideImageOnceDrawn() {
    // Reached from the frame callback or from a window's drawing, whichever is first; cancelling
    // here retires the other one.
    cancelImageHide();
    if (!image_ || drag_) return;
    // A window the drop showed (a landing's own panel) has drawn its frame, but X exposes it a
    // round trip or more after mapping it, and only then is that frame on screen: the image
    // stays above it until it is, or the drop would show nowhere meanwhile.
    const std::uint64_t generation = imageHideGeneration_;
    auto hide = [generation] {
        DragController& controller = DragController::shared();
        // Each waiting window and the time limit hold a copy of this; the first to run raises the
        // generation, and the rest return here.
        if (controller.imageHideGeneration_ != generation) return;
        controller.cancelImageHide();
        if (controller.image_ && !controller.drag_) controller.changeImage([&] { controller.image_->hide(); });
    };
    bool waits = false;
    for (const auto& window : WindowRegistry::shared().orderedWindows())
        if (window->awaitsFirstFrameOnScreen()) {
            window->afterNextFrameOnScreen(hide);
            waits = true;
        }
    if (!waits) {
        hide();
        return;
    }
    imageHideLimit_ = foundation::MainQueue::postAfter(firstFrameWaitLimit, hide);
}

// Withdraws a pending hide of either kind. The ticker and timer entries are removed by their ids;
// window callbacks stay queued, and the raised generation makes them do nothing.
void DragController::cancelImageHide() {
    if (imageHideFrame_ != 0) layers::FrameTicker::shared().remove(imageHideFrame_);
    imageHideFrame_ = 0;
    if (imageHideLimit_ != 0) foundation::MainQueue::cancel(imageHideLimit_);
    imageHideLimit_ = 0;
    // A hide still waiting for a window's first frame has nothing left to do.
    ++imageHideGeneration_;
}

}  // namespace vintrel::ui::detail

namespace vintrel::ui {

void leaveApplication(const DraggingSession& session) { detail::DragController::shared().leaveApplication(session); }

}  // namespace vintrel::ui
