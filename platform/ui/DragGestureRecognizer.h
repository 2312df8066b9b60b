#pragma once
#include <memory>

#include "platform/ui/GestureRecognizer.h"

namespace vintrel::ui {

// A drag with the left button: begins once the pointer has moved `minimumDistance` points from
// where it was pressed, then reports every move and the release. The translation is measured
// in window space, so a view that moves with the drag does not feed back into it. Once begun
// it takes the rest of the mouse sequence over: the views under the pointer hear
// mouseCancelled and no further drags or the mouse-up (a button under it does not act).
class DragGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<DragGestureRecognizer> create(double minimumDistance = 3) {
        auto recognizer = std::shared_ptr<DragGestureRecognizer>(new DragGestureRecognizer());
        recognizer->minimumDistance_ = minimumDistance;
        return recognizer;
    }
    double minimumDistance() const { return minimumDistance_; }
    void setMinimumDistance(double points) { minimumDistance_ = points; }
    // From the press to the pointer now, in window points (x to the right, y upward).
    graphics::Point translation() const { return {location_.x - start_.x, location_.y - start_.y}; }

    bool takesOverMouseSequence() const override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

private:
    DragGestureRecognizer() = default;
    double minimumDistance_ = 3;
    graphics::Point start_;
};

}  // namespace vintrel::ui
