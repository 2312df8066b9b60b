#pragma once
#include <cstddef>
#include <functional>

namespace vintrel::layers {

// A damped harmonic oscillator moving from 0 to 1: the motion of a spring animation, apart
// from the values it moves between. Velocity is in whole distances per second.
struct SpringCurve {
    double mass = 1;
    double stiffness = 100;
    double damping = 10;
    double initialVelocity = 0;

    // A spring described by how it feels: `duration` is the period of the undamped motion and
    // `bounce` 0 is critically damped, towards 1 springier, below 0 slower than critical.
    // Durations below a millisecond and bounces outside (-1, 1) are brought into range.
    static SpringCurve perceptual(double duration, double bounce);

    // The position at `time` seconds after the start (0 at the start, 1 at rest).
    double valueAt(double time) const;
    // The time after which the motion stays within a thousandth of the distance from rest;
    // capped at `maximumSettlingDuration` for a spring that would swing on for longer.
    double settlingDuration() const;

    static constexpr double settlingTolerance = 0.001;
    static constexpr double maximumSettlingDuration = 60;

    friend bool operator==(const SpringCurve&, const SpringCurve&) = default;
};

}  // namespace vintrel::layers

template <>
struct std::hash<vintrel::layers::SpringCurve> {
    std::size_t operator()(const vintrel::layers::SpringCurve& s) const noexcept {
        std::size_t h = 0;
        for (double v : {s.mass, s.stiffness, s.damping, s.initialVelocity})
            h = h * 1000003u ^ std::hash<double>()(v);
        return h;
    }
};
