/*
 * Turns an animation's progress into a property value by finding the pair of neighbouring values
 * around it and interpolating between them.
 */
#include "platform/layers/KeyframeAnimation.h"

#include <cmath>

namespace vintrel::layers {

std::vector<double> KeyframeAnimation::effectiveKeyTimes() const {
    std::size_t count = values_.size();
    if (keyTimes_ && keyTimes_->size() == count) {
        bool rising = true;
        for (std::size_t i = 0; rising && i < count; ++i) {
            double time = (*keyTimes_)[i];
            // Equal neighbours are allowed and make the property jump; a single bad time rejects
            // the whole list.
            rising = std::isfinite(time) && time >= 0 && time <= 1 && (i == 0 || time >= (*keyTimes_)[i - 1]);
        }
        if (rising) return *keyTimes_;
    }
    std::vector<double> even(count);
    for (std::size_t i = 0; i < count; ++i) even[i] = count > 1 ? double(i) / double(count - 1) : 0;
    return even;
}

void KeyframeAnimation::applyProgress(LayerProperties& properties, double progress, double, double) const {
    if (values_.empty()) return;
    if (values_.size() == 1) {
        properties.setValue(keyPath(), values_.front());
        return;
    }
    std::vector<double> times = effectiveKeyTimes();
    // Progress outside the key times holds the nearest end value, so the search below needs no
    // range checks.
    if (progress <= times.front()) {
        properties.setValue(keyPath(), values_.front());
        return;
    }
    if (progress >= times.back()) {
        properties.setValue(keyPath(), values_.back());
        return;
    }
    // Takes the last segment that has begun: for times 0, 0.5, 0.5, 1 and progress 0.5 it is
    // segment 2, at fraction 0, which skips the empty segment 1.
    std::size_t segment = 0;
    while (segment + 2 < times.size() && progress >= times[segment + 1]) ++segment;
    double span = times[segment + 1] - times[segment];
    double fraction = span > 0 ? (progress - times[segment]) / span : 1;
    if (segment < timingFunctions_.size()) fraction = timingFunctions_[segment].valueAt(fraction);
    auto value = AnimationValue::interpolate(values_[segment], values_[segment + 1], fraction);
    if (value) properties.setValue(keyPath(), *value);
}

}  // namespace vintrel::layers
