/*
 * Turns a parent's time into an animation's own progress and hands it to applyProgress. Time is
 * shifted by the begin time, held or dropped by the fill mode, then divided by the duration and
 * shaped by the timing function. A separate keyed store holds values of mixed types.
 */
#include "platform/layers/Animation.h"

#include <cmath>
#include <cstdint>

namespace vintrel::layers {

void Animation::setValue(const std::string& key, std::any value) { values_[key] = std::move(value); }

const std::any* Animation::value(const std::string& key) const {
    auto found = values_.find(key);
    return found == values_.end() ? nullptr : &found->second;
}

// The pointer form of any_cast matches the exact stored type and converts nothing, so each numeric
// type needs its own try. A missing key or an unlisted type such as short gives nothing.
std::optional<double> Animation::numberValue(const std::string& key) const {
    const std::any* stored = value(key);
    if (!stored) return std::nullopt;
    if (auto v = std::any_cast<double>(stored)) return *v;
    if (auto v = std::any_cast<float>(stored)) return *v;
    if (auto v = std::any_cast<int>(stored)) return *v;
    if (auto v = std::any_cast<long>(stored)) return static_cast<double>(*v);
    if (auto v = std::any_cast<long long>(stored)) return static_cast<double>(*v);
    if (auto v = std::any_cast<unsigned>(stored)) return *v;
    if (auto v = std::any_cast<unsigned long>(stored)) return static_cast<double>(*v);
    if (auto v = std::any_cast<unsigned long long>(stored)) return static_cast<double>(*v);
    if (auto v = std::any_cast<bool>(stored)) return *v ? 1 : 0;
    return std::nullopt;
}

// Zero, negative and non-finite durations count as unset: 0 with an inherited 2 gives 2.
double Animation::effectiveDuration(double inheritedDuration) const {
    if (std::isfinite(duration_) && duration_ > 0) return duration_;
    return std::isfinite(inheritedDuration) && inheritedDuration > 0 ? inheritedDuration : defaultDuration;
}

void Animation::apply(LayerProperties& properties, double parentTime, double inheritedDuration) const {
    double duration = effectiveDuration(inheritedDuration);
    double localTime = parentTime - beginTime_;
    bool fillsBackwards = fillMode_ == FillMode::backwards || fillMode_ == FillMode::both;
    bool fillsForwards = fillMode_ == FillMode::forwards || fillMode_ == FillMode::both;
    // Negated so that a NaN time also takes the before-start path.
    if (!(localTime >= 0)) {
        if (!fillsBackwards) return;
        localTime = 0;
    }
    // The end itself still belongs to the active time, so a group that holds its end shows
    // the end values of children that end with it.
    if (localTime > duration) {
        // With begin 1 and duration 2, parent time 5 gives local time 4, held at 2 when filling
        // forwards; otherwise the properties stay untouched.
        if (!fillsForwards) return;
        localTime = duration;
    }
    double fraction = localTime / duration;
    double progress = timingFunction_ ? timingFunction_->valueAt(fraction) : fraction;
    applyProgress(properties, progress, localTime, duration);
}

}  // namespace vintrel::layers
