/*
 * Reduces gesture events to touch frames for one handler: other kinds and types, a repeat of the
 * last timestamp and repeated empty frames stop here, while `start` logs once and returns false.
 */
#include "shell/GestureEventTap.h"

#include "platform/foundation/Log.h"

namespace vintrel {

GestureEventTap& GestureEventTap::shared() {
    static GestureEventTap tap;
    return tap;
}

bool GestureEventTap::start() {
    if (!loggedUnavailable_) {
        loggedUnavailable_ = true;
        foundation::log("This desktop sends no touch gesture events: gestures are read from the touchpad through evdev only");
    }
    return false;
}

void GestureEventTap::handle(const SystemGestureEvent& event) {
    if (event.kind != SystemGestureEvent::Kind::event)
        return;  // no tap of our own to re-enable
    if (event.effectiveType() != SystemGestureEvent::gestureType)
        return;
    if (lastEventTimestamp_ == event.timestamp)
        return;  // the same event, seen by the arbitration's tap as well
    lastEventTimestamp_ = event.timestamp;
    // Touch counts 2, 0, 0 yield frames 2, 0, so the handler hears of the lift once.
    if (event.touches.empty() && previousFrameWasEmpty_)
        return;
    previousFrameWasEmpty_ = event.touches.empty();
    if (onFrame_)
        onFrame_(TouchFrame{event.touches, event.seconds});
}

}  // namespace vintrel
