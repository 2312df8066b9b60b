#include "platform/layers/SpringCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vintrel::layers {

namespace {

// The spring's parameters made usable: a zero or negative mass or stiffness, or a negative
// damping, would give no motion or one that grows without end.
struct Oscillator {
    double omega;  // undamped angular frequency
    double zeta;   // damping ratio
    double velocity;

    explicit Oscillator(const SpringCurve& s) {
        double mass = std::isfinite(s.mass) && s.mass > 1e-6 ? s.mass : 1e-6;
        double stiffness = std::isfinite(s.stiffness) && s.stiffness > 1e-6 ? s.stiffness : 1e-6;
        double damping = std::isfinite(s.damping) && s.damping > 0 ? s.damping : 0;
        omega = std::sqrt(stiffness / mass);
        zeta = damping / (2 * std::sqrt(stiffness * mass));
        velocity = std::isfinite(s.initialVelocity) ? s.initialVelocity : 0;
    }

    // Displacement from rest (starts at -1) and an upper bound of its size from `time` on.
    double displacement(double t) const {
        constexpr double a = -1;
        if (zeta < 0.999999) {
            double wd = omega * std::sqrt(1 - zeta * zeta);
            double b = (velocity + zeta * omega * a) / wd;
            return std::exp(-zeta * omega * t) * (a * std::cos(wd * t) + b * std::sin(wd * t));
        }
        if (zeta <= 1.000001) {
            double b = velocity + omega * a;
            return (a + b * t) * std::exp(-omega * t);
        }
        double root = std::sqrt(zeta * zeta - 1);
        double r1 = -omega * (zeta - root), r2 = -omega * (zeta + root);
        double c2 = (velocity - r1 * a) / (r2 - r1), c1 = a - c2;
        return c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
    }

    double envelope(double t) const {
        constexpr double a = -1;
        if (zeta < 0.999999) {
            double wd = omega * std::sqrt(1 - zeta * zeta);
            double b = (velocity + zeta * omega * a) / wd;
            return std::exp(-zeta * omega * t) * std::hypot(a, b);
        }
        if (zeta <= 1.000001) {
            double b = velocity + omega * a;
            return (std::fabs(a) + std::fabs(b) * t) * std::exp(-omega * t);
        }
        double root = std::sqrt(zeta * zeta - 1);
        double r1 = -omega * (zeta - root), r2 = -omega * (zeta + root);
        double c2 = (velocity - r1 * a) / (r2 - r1), c1 = a - c2;
        return std::fabs(c1) * std::exp(r1 * t) + std::fabs(c2) * std::exp(r2 * t);
    }
};

}  // namespace

SpringCurve SpringCurve::perceptual(double duration, double bounce) {
    if (!std::isfinite(duration) || duration < 0.001) duration = 0.001;
    if (!std::isfinite(bounce)) bounce = 0;
    bounce = std::clamp(bounce, -0.999, 0.999);
    double dampingRatio = bounce >= 0 ? 1 - bounce : 1 / (1 + bounce);
    double omega = 2 * std::numbers::pi / duration;
    SpringCurve curve;
    curve.mass = 1;
    curve.stiffness = omega * omega;
    curve.damping = 2 * dampingRatio * omega;
    curve.initialVelocity = 0;
    return curve;
}

double SpringCurve::valueAt(double time) const {
    if (!(time > 0)) return 0;
    return 1 + Oscillator(*this).displacement(time);
}

double SpringCurve::settlingDuration() const {
    Oscillator oscillator(*this);
    // The envelope bounds the motion from above, so past the time where it falls under the
    // tolerance the spring is surely at rest; walk back from there to the last excursion.
    constexpr double step = 0.001;
    double horizon = step;
    while (horizon < maximumSettlingDuration && oscillator.envelope(horizon) > settlingTolerance)
        horizon = std::min(horizon * 1.25 + step, maximumSettlingDuration);
    if (horizon >= maximumSettlingDuration) return maximumSettlingDuration;
    for (double t = horizon; t > 0; t -= step) {
        if (std::fabs(oscillator.displacement(t)) > settlingTolerance)
            return std::min(t + step, horizon);
    }
    return step;
}

}  // namespace vintrel::layers
