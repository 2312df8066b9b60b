#pragma once
#include <memory>
#include <string>

#include "platform/layers/SpringCurve.h"

namespace vintrel::layers {
class SpringAnimation;
}

namespace vintrel::ui {

// A spring described the way the views state it: `response` is the period of the undamped
// motion in seconds, `dampingFraction` 1 is critically damped (below it the motion overshoots),
// and `speed` plays the whole motion faster (above 1) or slower. The one spring driver of the
// views: animator changes inside a group with a spring follow it, and code that moves a value
// of its own by hand reads valueAt().
struct SpringTiming {
    double response = 0.55;
    double dampingFraction = 0.825;
    double speed = 1;

    // Mass 1, stiffness (2π / response)², damping 4π × dampingFraction / response; a response
    // below a millisecond counts as one millisecond.
    layers::SpringCurve curve() const;
    // Where the motion is, 0 at the start and 1 at rest, `seconds` after it started (speed
    // applied).
    double valueAt(double seconds) const;
    // Seconds until the motion is at rest, speed applied.
    double settlingDuration() const;
    // An animation of `keyPath` that follows this spring to rest.
    std::shared_ptr<layers::SpringAnimation> makeAnimation(std::string keyPath) const;

    friend bool operator==(const SpringTiming&, const SpringTiming&) = default;
};

}  // namespace vintrel::ui
