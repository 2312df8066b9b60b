#include "platform/ui/PressGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/View.h"
#include "platform/ui/XWindowSystemPrivate.h"

namespace vintrel::ui {

void PressGestureRecognizer::cancelTimer() {
    if (timer_ != 0) foundation::MainQueue::cancel(timer_);
    timer_ = 0;
}

void PressGestureRecognizer::mouseDown(const Event& event) {
    cancelTimer();
    reset();
    movedAway_ = false;
    start_ = location_ = event.locationInWindow();
    std::weak_ptr<GestureRecognizer> weak = shared_from_this();
    timer_ = foundation::MainQueue::postAfter(minimumPressDuration_, [weak] {
        auto self = std::static_pointer_cast<PressGestureRecognizer>(weak.lock());
        if (!self) return;
        self->timer_ = 0;
        // The clock runs from when this process read the press: after a stall the release may
        // already wait in its queue. A button the server no longer holds was a click, and the
        // release on its way fails the gesture.
        if (const auto held = xwindow::primaryButtonHeld(); held && !*held) return;
        if (self->state() == State::possible && self->isEnabled() && self->view()) self->setState(State::began);
    });
}

void PressGestureRecognizer::mouseDragged(const Event& event) {
    location_ = event.locationInWindow();
    if (std::hypot(location_.x - start_.x, location_.y - start_.y) > allowableMovement_) movedAway_ = true;
    if (state() == State::possible) {
        if (std::hypot(location_.x - start_.x, location_.y - start_.y) > allowableMovement_) {
            cancelTimer();
            setState(State::failed);
        }
    } else if (state() == State::began || state() == State::changed) {
        setState(State::changed);
    }
}

bool PressGestureRecognizer::consumesMouseUp(const Event& event) const {
    if (!consumesRelease_ || movedAway_ || !(state() == State::began || state() == State::changed)) return false;
    const graphics::Point at = event.locationInWindow();
    return std::hypot(at.x - start_.x, at.y - start_.y) <= allowableMovement_;
}

void PressGestureRecognizer::mouseUp(const Event& event) {
    location_ = event.locationInWindow();
    cancelTimer();
    if (state() == State::began || state() == State::changed) setState(State::ended);
    else if (state() == State::possible) setState(State::failed);
}

}  // namespace vintrel::ui
