/*
 * Moves a number to a target along a damped spring, computed directly from the time since the run
 * began, so late or uneven frames do not alter its course. animate() records the starting state
 * and asks the shared ticker for frames; step() reports each value until the spring settles, then
 * lands exactly on the target. Calling animate() during a run carries position and velocity over,
 * while setValue() and stop() end the run without onSettled.
 */
#include "platform/ui/SpringDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/layers/MediaTime.h"

namespace vintrel::ui {

namespace {

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// The spring of a timing with its speed applied: angular frequency and damping ratio.
struct Oscillator {
    double omega = 1;
    double zeta = 1;

    // A ratio of 1 is critical damping: stiffness 100, mass 1 and damping 20 give omega 10 and
    // zeta 20 / (2 * 10) = 1. Speed scales omega alone, leaving zeta as it was; a speed that is
    // not positive and finite counts as 1.
    explicit Oscillator(const SpringTiming& timing) {
        const layers::SpringCurve curve = timing.curve();
        const double speed = std::isfinite(timing.speed) && timing.speed > 0 ? timing.speed : 1;
        omega = std::sqrt(curve.stiffness / curve.mass) * speed;
        zeta = curve.damping / (2 * std::sqrt(curve.stiffness * curve.mass));
    }

    // Displacement from the target and velocity `t` seconds after leaving `x0` at `v0`.
    std::pair<double, double> at(double x0, double v0, double t) const {
        // Below 1 the spring oscillates, above 1 it creeps in without oscillating. The narrow band
        // around 1 has its own form because the other two divide by wd or r2 - r1, which both
        // shrink to 0 there.
        if (zeta < 0.999999) {
            const double wd = omega * std::sqrt(1 - zeta * zeta);
            const double b = (v0 + zeta * omega * x0) / wd;
            const double decay = std::exp(-zeta * omega * t), c = std::cos(wd * t), s = std::sin(wd * t);
            const double x = decay * (x0 * c + b * s);
            const double v = decay * ((b * wd - zeta * omega * x0) * c - (x0 * wd + zeta * omega * b) * s);
            return {x, v};
        }
        if (zeta <= 1.000001) {
            const double b = v0 + omega * x0;
            const double decay = std::exp(-omega * t);
            return {(x0 + b * t) * decay, (b - omega * (x0 + b * t)) * decay};
        }
        const double root = std::sqrt(zeta * zeta - 1);
        const double r1 = -omega * (zeta - root), r2 = -omega * (zeta + root);
        // These solve c1 + c2 = x0 and c1 * r1 + c2 * r2 = v0, so the curve starts at the given
        // place and velocity.
        const double c2 = (v0 - r1 * x0) / (r2 - r1), c1 = x0 - c2;
        const double e1 = std::exp(r1 * t), e2 = std::exp(r2 * t);
        return {c1 * e1 + c2 * e2, c1 * r1 * e1 + c2 * r2 * e2};
    }
};

}  // namespace

std::shared_ptr<SpringDriver> SpringDriver::create(double value, Options options) {
    return std::shared_ptr<SpringDriver>(new SpringDriver(value, std::move(options)));
}

SpringDriver::SpringDriver(double value, Options options)
    : options_(std::move(options)), value_(finiteOr(value, 0)), target_(value_) {}

SpringDriver::~SpringDriver() { endFrames(); }

void SpringDriver::animate(double target) { animate(target, options_.timing); }

void SpringDriver::animate(double target, const SpringTiming& timing) {
    if (!std::isfinite(target)) return;
    // The run so far goes on to now under the spring it had; the new one takes over there.
    const double now = layers::currentMediaTime();
    if (frames_) {
        const State state = stateAt(now);
        value_ = state.value;
        velocity_ = state.velocity;
    }
    // stateAt() reads this timing, so it may change only after the old run's state is taken.
    options_.timing = timing;
    target_ = target;
    start_ = now;
    // Measured from the target: a run from 0 to 100 starts at -100 and ends at 0.
    startDisplacement_ = value_ - target;
    startVelocity_ = velocity_;
    // The pending request goes on with the new start state; a second one would step the driver
    // twice a frame.
    if (frames_) return;
    // Already at rest on the target: no frames are requested, and both callbacks run before
    // animate() returns.
    if (std::abs(startDisplacement_) <= options_.tolerance && std::abs(velocity_) <= options_.tolerance) {
        value_ = target;
        velocity_ = 0;
        if (options_.onChange) options_.onChange(value_);
        if (options_.onSettled) options_.onSettled();
        return;
    }
    // The weak reference keeps a running request from holding the driver alive.
    std::weak_ptr<SpringDriver> weak = weak_from_this();
    frames_ = layers::FrameTicker::shared().requestFrames([weak](double time) {
        if (auto self = weak.lock()) self->step(time);
    });
}

void SpringDriver::setValue(double value) {
    endFrames();
    value_ = finiteOr(value, value_);
    target_ = value_;
    velocity_ = 0;
    if (options_.onChange) options_.onChange(value_);
}

void SpringDriver::stop() {
    endFrames();
    target_ = value_;
    velocity_ = 0;
}

SpringDriver::State SpringDriver::stateAt(double time) const {
    // A frame stamped before the start counts as the start, since the decay terms would grow for
    // negative times.
    const auto [x, v] = Oscillator(options_.timing).at(startDisplacement_, startVelocity_, std::max(time - start_, 0.0));
    return {target_ + x, v};
}

void SpringDriver::step(double time) {
    // Held until the callbacks are done: either may let go of the driver.
    const auto self = shared_from_this();
    const State state = stateAt(time);
    const double tolerance = options_.tolerance;
    const double response = std::max(options_.timing.response, 0.001);
    // Velocity times response is a distance, comparable with the tolerance: 10 per second at a
    // response of 0.5 counts as 5. Testing it too keeps the spring from settling while it swings
    // through the target.
    const bool settled = std::abs(state.value - target_) <= tolerance && std::abs(state.velocity) * response <= tolerance;
    if (!settled) {
        value_ = state.value;
        velocity_ = state.velocity;
        if (options_.onChange) options_.onChange(value_);
        return;
    }
    // The request is dropped before the callbacks, so an animate() called from onSettled finds
    // none pending and can request its own.
    endFrames();
    value_ = target_;
    velocity_ = 0;
    if (options_.onChange) options_.onChange(value_);
    if (options_.onSettled) options_.onSettled();
}

void SpringDriver::endFrames() {
    if (!frames_) return;
    layers::FrameTicker::shared().remove(frames_);
    frames_ = 0;
}

}  // namespace vintrel::ui
