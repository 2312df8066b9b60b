/*
 * Steps a gesture recogniser through its states, giving the delegate a veto before a start and
 * reporting the outcome to the action.
 */
#include "platform/ui/GestureRecognizer.h"

#include <cmath>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/View.h"

namespace vintrel::ui {

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Cancelling before the reset lets the action hear that a running gesture stopped; reset()
    // alone changes the state silently.
    if (!enabled && (state_ == State::began || state_ == State::changed)) setState(State::cancelled);
    if (!enabled) reset();
}

graphics::Point GestureRecognizer::locationInView(const View* view) const {
    return view ? view->convertPointFrom(location_, nullptr) : location_;
}

void GestureRecognizer::setState(State state) {
    if (state == State::began && shouldBegin_ && !shouldBegin_(*this)) state = State::failed;
    state_ = state;
    auto self = shared_from_this();  // the action may remove the recognizer from its view
    if (state == State::began || state == State::changed || state == State::ended || state == State::cancelled)
        if (action_) action_(*this);
}

}  // namespace vintrel::ui
