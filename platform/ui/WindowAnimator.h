#pragma once
#include <memory>

namespace vintrel::ui {

class Window;

// The animating face of a window: sets the alpha at once, as the plain setter does, and fades
// what is on screen now to it with the current animation group's duration and timing; the
// group's completion waits for the fade.
class WindowAnimator {
public:
    explicit WindowAnimator(std::shared_ptr<Window> window) : window_(std::move(window)) {}
    void setAlphaValue(double alpha);

private:
    std::shared_ptr<Window> window_;
};

}  // namespace vintrel::ui
