#pragma once
#include <memory>

#include "platform/layers/BasicAnimation.h"
#include "platform/layers/SpringCurve.h"

namespace vintrel::layers {

// A basic animation whose value follows a damped spring instead of a timing curve. The spring
// runs in real seconds; the duration only cuts it off, so set it to `settlingDuration()` to
// let the spring come to rest.
class SpringAnimation : public BasicAnimation {
public:
    // Mass 1, stiffness 100, damping 10, no initial velocity.
    static std::shared_ptr<SpringAnimation> create(std::string keyPath) {
        return std::shared_ptr<SpringAnimation>(new SpringAnimation(std::move(keyPath), SpringCurve{}));
    }
    // The spring described by how it feels (see SpringCurve::perceptual).
    static std::shared_ptr<SpringAnimation> create(std::string keyPath, double perceptualDuration, double bounce) {
        return std::shared_ptr<SpringAnimation>(
            new SpringAnimation(std::move(keyPath), SpringCurve::perceptual(perceptualDuration, bounce)));
    }
    std::shared_ptr<Animation> copy() const override {
        return std::shared_ptr<SpringAnimation>(new SpringAnimation(*this));
    }

    double mass() const { return spring_.mass; }
    void setMass(double mass) { spring_.mass = mass; }
    double stiffness() const { return spring_.stiffness; }
    void setStiffness(double stiffness) { spring_.stiffness = stiffness; }
    double damping() const { return spring_.damping; }
    void setDamping(double damping) { spring_.damping = damping; }
    // In whole distances per second: 1 covers the distance from start to end in one second.
    double initialVelocity() const { return spring_.initialVelocity; }
    void setInitialVelocity(double velocity) { spring_.initialVelocity = velocity; }
    const SpringCurve& spring() const { return spring_; }

    // Seconds until the spring is at rest with the current parameters.
    double settlingDuration() const { return spring_.settlingDuration(); }

protected:
    SpringAnimation(std::string keyPath, SpringCurve spring)
        : BasicAnimation(std::move(keyPath)), spring_(spring) {}
    SpringAnimation(const SpringAnimation&) = default;

    double valueProgress(double, double localTime, double) const override { return spring_.valueAt(localTime); }

private:
    SpringCurve spring_;
};

}  // namespace vintrel::layers
