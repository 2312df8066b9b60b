/*
 * Turns a left-button press, its drags and its release into the states possible, began, changed,
 * and ended or failed. Each handler ignores other event types, and the press comes first because
 * it sets the start the distance is measured from.
 */
#include "platform/ui/DragGestureRecognizer.h"

#include <cmath>

namespace vintrel::ui {

bool DragGestureRecognizer::takesOverMouseSequence() const {
    return state() == State::began || state() == State::changed;
}

void DragGestureRecognizer::mouseDown(const Event& event) {
    if (event.type() != EventType::leftMouseDown) return;
    reset();
    start_ = location_ = event.locationInWindow();
}

void DragGestureRecognizer::mouseDragged(const Event& event) {
    if (event.type() != EventType::leftMouseDragged) return;
    location_ = event.locationInWindow();
    if (state() == State::possible) {
        // Reaching the distance exactly is enough: with 3 points, (2, 2) is about 2.83 and waits,
        // (3, 0) begins.
        if (std::hypot(location_.x - start_.x, location_.y - start_.y) >= minimumDistance_) setState(State::began);
    } else if (state() == State::began || state() == State::changed) {
        setState(State::changed);
    }
}

void DragGestureRecognizer::mouseUp(const Event& event) {
    if (event.type() != EventType::leftMouseUp) return;
    location_ = event.locationInWindow();
    if (state() == State::began || state() == State::changed) setState(State::ended);
    else if (state() == State::possible) setState(State::failed);
}

}  // namespace vintrel::ui
