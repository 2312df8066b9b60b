#include "shell/Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vintrel {

bool Spring::advance(double dt) {
    // Four semi-implicit sub-steps of at most 1/120 s each stay stable for this stiffness.
    const double h = std::min(dt, 1.0 / 30.0) * 0.25;
    const double omega = 2 * std::numbers::pi / response;
    const double stiffness = omega * omega;
    const double damping = 2 * omega;
    for (int i = 0; i < 4; ++i) {
        velocity += h * (-stiffness * (value - target) - damping * velocity);
        value += h * velocity;
    }
    if (std::abs(value - target) < 0.001 && std::abs(velocity) < 0.01) {
        value = target;
        velocity = 0;
        return true;
    }
    return false;
}

}  // namespace vintrel
