#pragma once
#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Event.h"

namespace vintrel::ui {

class View;

// Watches the mouse events of its view (and of the view's subviews) and recognises a gesture.
// It only observes (the views still receive every event), unless it takes the sequence over
// once begun (takesOverMouseSequence). Main thread only.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { possible, began, changed, ended, cancelled, failed };
    using Action = std::function<void(GestureRecognizer&)>;

    virtual ~GestureRecognizer() = default;

    State state() const { return state_; }
    // Called on began, changed, ended and cancelled.
    void setAction(Action action) { action_ = std::move(action); }
    // The delegate's say before the gesture begins; refusing makes it fail.
    void setShouldBegin(std::function<bool(GestureRecognizer&)> shouldBegin) { shouldBegin_ = std::move(shouldBegin); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    std::shared_ptr<View> view() const { return view_.lock(); }
    // Where the gesture is, in `view`'s bounds space (window space for null).
    graphics::Point locationInView(const View* view) const;

    // True while the recogniser owns the mouse sequence: the window then keeps the rest of
    // it (drags and the mouse-up) from the view under the pointer, which hears mouseCancelled.
    virtual bool takesOverMouseSequence() const { return false; }
    // True when the release `event` belongs to this recogniser alone: asked before the
    // recognisers hear it, and the view under the pointer then hears mouseCancelled instead.
    virtual bool consumesMouseUp(const Event&) const { return false; }

    // For the window's dispatch.
    virtual void mouseDown(const Event& event) = 0;
    virtual void mouseDragged(const Event& event) = 0;
    virtual void mouseUp(const Event& event) = 0;
    void setView(std::weak_ptr<View> view) { view_ = std::move(view); }

protected:
    GestureRecognizer() = default;
    // Moves to `state`, asking the delegate before began, and tells the action.
    void setState(State state);
    void reset() { state_ = State::possible; }
    graphics::Point location_;  // window space

private:
    State state_ = State::possible;
    bool enabled_ = true;
    Action action_;
    std::function<bool(GestureRecognizer&)> shouldBegin_;
    std::weak_ptr<View> view_;
};

}  // namespace vintrel::ui
