#pragma once
#include <functional>
#include <memory>

#include "platform/layers/FrameTicker.h"
#include "platform/ui/SpringTiming.h"

namespace vintrel::ui {

// Moves one number along a spring, frame by frame on the frame ticker, and lets it be sent
// somewhere else while it moves: a new target starts from the value on screen with the
// velocity it has, so a reversal bends the motion instead of restarting it from rest (which is
// all SpringTiming's curve can do). The motion is the spring's exact solution at each frame's
// time, so what it shows does not depend on the frame rate. Main thread only.
class SpringDriver : public std::enable_shared_from_this<SpringDriver> {
public:
    struct Options {
        SpringTiming timing;
        // How near the target, in the value's own units, counts as there: the motion settles
        // once both it and the distance one more response would carry it are within this.
        double tolerance = 0.001;
        // Each frame of a run, with the value it shows.
        std::function<void(double value)> onChange;
        // Once a run has come to rest on its target (not after stop() or setValue()).
        std::function<void()> onSettled;
    };

    // At rest at `value` (0 when it is not finite).
    static std::shared_ptr<SpringDriver> create(double value, Options options);
    ~SpringDriver();
    SpringDriver(const SpringDriver&) = delete;
    SpringDriver& operator=(const SpringDriver&) = delete;

    // Springs to `target` from the value and velocity of now. Already at rest on it, it
    // settles at once: onSettled runs before this returns. A target that is not finite is
    // ignored.
    void animate(double target);
    // The same with another spring, kept for later runs.
    void animate(double target, const SpringTiming& timing);
    // Puts the value at `value`, at rest, ending any run without onSettled; onChange hears
    // the new value.
    void setValue(double value);
    // Ends the run where the value stands now, at rest, without onSettled.
    void stop();

    // The value shown by the last frame (or set).
    double value() const { return value_; }
    // Value units per second at the last frame.
    double velocity() const { return velocity_; }
    double target() const { return target_; }
    bool isSettled() const { return frames_ == 0; }
    const SpringTiming& timing() const { return options_.timing; }

private:
    SpringDriver(double value, Options options);
    struct State {
        double value;
        double velocity;
    };
    // Where the run that started at `start_` stands at `time`.
    State stateAt(double time) const;
    void step(double time);
    void endFrames();

    Options options_;
    double value_ = 0;
    double velocity_ = 0;
    double target_ = 0;
    // The run: the displacement from the target and the velocity it started with, and when.
    double start_ = 0;
    double startDisplacement_ = 0;
    double startVelocity_ = 0;
    layers::FrameTicker::Token frames_ = 0;
};

}  // namespace vintrel::ui
