#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/layers/PropertyAnimation.h"

namespace vintrel::layers {

// Moves a property through a list of values. Key times (fractions of the duration, one per
// value, rising from 0 to 1) place the values; without them, or when they do not fit the
// values, the values are spread evenly. Each segment between two values may have its own
// timing function, applied within the segment after the animation's own.
class KeyframeAnimation : public PropertyAnimation {
public:
    static std::shared_ptr<KeyframeAnimation> create(std::string keyPath) {
        return std::shared_ptr<KeyframeAnimation>(new KeyframeAnimation(std::move(keyPath)));
    }
    std::shared_ptr<Animation> copy() const override {
        return std::shared_ptr<KeyframeAnimation>(new KeyframeAnimation(*this));
    }

    const std::vector<AnimationValue>& values() const { return values_; }
    void setValues(std::vector<AnimationValue> values) { values_ = std::move(values); }
    const std::optional<std::vector<double>>& keyTimes() const { return keyTimes_; }
    void setKeyTimes(std::optional<std::vector<double>> keyTimes) { keyTimes_ = std::move(keyTimes); }
    // Segment i runs from value i to value i + 1; a segment without a function is linear.
    const std::vector<TimingFunction>& timingFunctions() const { return timingFunctions_; }
    void setTimingFunctions(std::vector<TimingFunction> functions) { timingFunctions_ = std::move(functions); }

protected:
    explicit KeyframeAnimation(std::string keyPath) : PropertyAnimation(std::move(keyPath)) {}
    KeyframeAnimation(const KeyframeAnimation&) = default;

    void applyProgress(LayerProperties& properties, double progress, double localTime,
                       double duration) const override;

private:
    std::vector<double> effectiveKeyTimes() const;

    std::vector<AnimationValue> values_;
    std::optional<std::vector<double>> keyTimes_;
    std::vector<TimingFunction> timingFunctions_;
};

}  // namespace vintrel::layers
