#pragma once
#include <cstdint>
#include <memory>

#include "platform/ui/GestureRecognizer.h"

namespace vintrel::ui {

// A press held long enough without moving far: begins when the press has lasted
// `minimumPressDuration` seconds, fails when the pointer moves more than `allowableMovement`
// points before that or the button comes up early.
class PressGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PressGestureRecognizer> create() {
        return std::shared_ptr<PressGestureRecognizer>(new PressGestureRecognizer());
    }
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    // Whether the release of a press that began, still within the allowable movement of where
    // it went down, is this gesture's own (no click follows it). A press that then moved on
    // releases to the view as usual, so what it dragged can land.
    bool consumesRelease() const { return consumesRelease_; }
    void setConsumesRelease(bool consumes) { consumesRelease_ = consumes; }

    bool consumesMouseUp(const Event& event) const override;

    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

private:
    PressGestureRecognizer() = default;
    void cancelTimer();
    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    bool consumesRelease_ = false;
    bool movedAway_ = false;
    graphics::Point start_;
    std::uint64_t timer_ = 0;
};

}  // namespace vintrel::ui
