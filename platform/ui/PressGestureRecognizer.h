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

    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

private:
    PressGestureRecognizer() = default;
    void cancelTimer();
    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    graphics::Point start_;
    std::uint64_t timer_ = 0;
};

}  // namespace vintrel::ui
