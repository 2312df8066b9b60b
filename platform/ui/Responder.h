#pragma once
#include <memory>

#include "platform/ui/Event.h"

namespace vintrel::ui {

// An object in the responder chain: views, then their window. Every event hook's default
// passes the event to the next responder, so a view handles what it overrides and lets the
// rest travel up. Reference objects (made through shared_ptr); main thread only.
class Responder : public std::enable_shared_from_this<Responder> {
public:
    virtual ~Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // A view's superview, the content view's window; null at the end of the chain.
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual bool acceptsFirstResponder() const { return false; }
    // Asked before the status changes; refusing keeps the chain as it was.
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    virtual void mouseDown(const Event& event) { forward(&Responder::mouseDown, event); }
    virtual void mouseDragged(const Event& event) { forward(&Responder::mouseDragged, event); }
    virtual void mouseUp(const Event& event) { forward(&Responder::mouseUp, event); }
    virtual void rightMouseDown(const Event& event) { forward(&Responder::rightMouseDown, event); }
    virtual void rightMouseDragged(const Event& event) { forward(&Responder::rightMouseDragged, event); }
    virtual void rightMouseUp(const Event& event) { forward(&Responder::rightMouseUp, event); }
    virtual void otherMouseDown(const Event& event) { forward(&Responder::otherMouseDown, event); }
    virtual void otherMouseDragged(const Event& event) { forward(&Responder::otherMouseDragged, event); }
    virtual void otherMouseUp(const Event& event) { forward(&Responder::otherMouseUp, event); }
    virtual void mouseMoved(const Event& event) { forward(&Responder::mouseMoved, event); }
    virtual void mouseEntered(const Event& event) { forward(&Responder::mouseEntered, event); }
    virtual void mouseExited(const Event& event) { forward(&Responder::mouseExited, event); }
    virtual void scrollWheel(const Event& event) { forward(&Responder::scrollWheel, event); }
    virtual void keyDown(const Event& event) { forward(&Responder::keyDown, event); }
    virtual void keyUp(const Event& event) { forward(&Responder::keyUp, event); }
    virtual void flagsChanged(const Event& event) { forward(&Responder::flagsChanged, event); }
    // Escape (and Command-period): "stop what you are doing", sent along the chain from the
    // first responder when nobody took the key itself.
    virtual void cancelOperation() {
        if (auto next = nextResponder()) next->cancelOperation();
    }

protected:
    Responder() = default;

    template <class T>
    std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

private:
    void forward(void (Responder::*hook)(const Event&), const Event& event) {
        if (auto next = nextResponder()) ((*next).*hook)(event);
    }
};

}  // namespace vintrel::ui
