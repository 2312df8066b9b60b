#include "platform/ui/SpringTiming.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/layers/SpringAnimation.h"

namespace vintrel::ui {

namespace {
// The spring curve runs in its own seconds; a faster speed is a stiffer spring with the same
// shape, so the animation needs no time scaling of its own.
layers::SpringCurve curveAt(const SpringTiming& timing, double speed) {
    const double response = std::max(timing.response, 0.001) / speed;
    layers::SpringCurve curve;
    curve.mass = 1;
    curve.stiffness = std::pow(2 * std::numbers::pi / response, 2);
    curve.damping = 4 * std::numbers::pi * std::max(timing.dampingFraction, 0.0) / response;
    return curve;
}

double validSpeed(double speed) { return std::isfinite(speed) && speed > 0 ? speed : 1; }
}  // namespace

layers::SpringCurve SpringTiming::curve() const { return curveAt(*this, 1); }

double SpringTiming::valueAt(double seconds) const { return curveAt(*this, validSpeed(speed)).valueAt(seconds); }

double SpringTiming::settlingDuration() const { return curveAt(*this, validSpeed(speed)).settlingDuration(); }

std::shared_ptr<layers::SpringAnimation> SpringTiming::makeAnimation(std::string keyPath) const {
    const layers::SpringCurve spring = curveAt(*this, validSpeed(speed));
    auto animation = layers::SpringAnimation::create(std::move(keyPath));
    animation->setMass(spring.mass);
    animation->setStiffness(spring.stiffness);
    animation->setDamping(spring.damping);
    animation->setDuration(animation->settlingDuration());
    return animation;
}

}  // namespace vintrel::ui
