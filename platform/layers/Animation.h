#pragma once
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/layers/LayerProperties.h"
#include "platform/layers/TimingFunction.h"

namespace vintrel::layers {

class Animation;

// What an animation shows outside its active time: `forwards` keeps its end value after it
// ends, `backwards` its start value before a delayed begin, `both` does both.
enum class FillMode { removed, forwards, backwards, both };

// The frame rates an animation would like; the frame ticker runs at the screen's rate.
struct FrameRateRange {
    double minimum = 0;
    double maximum = 0;
    double preferred = 0;
    friend bool operator==(const FrameRateRange&, const FrameRateRange&) = default;
};

// Told when an animation on a layer starts and stops. Held strongly by the animation until the
// animation is removed from its layer, so a delegate may be a small object made for one use.
class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(const Animation&) {}
    // `finished` is false when the animation was removed or replaced before its end.
    virtual void animationDidStop(const Animation&, bool /*finished*/) {}
};

// An explicit animation: timing, fill and completion behaviour shared by every kind.
// Adding one to a layer adds a copy; later changes to the original do not reach the layer.
class Animation {
public:
    // Used when an animation names no duration.
    static constexpr double defaultDuration = 0.25;

    virtual ~Animation() = default;
    Animation& operator=(const Animation&) = delete;

    // A deep copy (a group copies its children too).
    virtual std::shared_ptr<Animation> copy() const = 0;

    // Seconds; 0 means the default, and inside a group the group's own duration.
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    // Media time of the start; 0 means "when the transaction that adds it commits". Inside a
    // group it counts seconds from the group's start.
    double beginTime() const { return beginTime_; }
    void setBeginTime(double time) { beginTime_ = time; }
    // Linear when none is set.
    const std::optional<TimingFunction>& timingFunction() const { return timingFunction_; }
    void setTimingFunction(std::optional<TimingFunction> function) { timingFunction_ = std::move(function); }
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode) { fillMode_ = mode; }
    // True by default: the animation leaves its layer when it ends.
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }
    const std::shared_ptr<AnimationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<AnimationDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::optional<FrameRateRange>& preferredFrameRateRange() const { return frameRateRange_; }
    void setPreferredFrameRateRange(std::optional<FrameRateRange> range) { frameRateRange_ = range; }

    // Values the owner keeps on the animation by key (copied with it).
    void setValue(const std::string& key, std::any value);
    // Null when nothing is stored under `key`.
    const std::any* value(const std::string& key) const;
    // The stored value when it is a number of any arithmetic type.
    std::optional<double> numberValue(const std::string& key) const;

    // The duration in effect, given the duration of the enclosing group (or the default).
    double effectiveDuration(double inheritedDuration = defaultDuration) const;
    // Writes what this animation shows at `parentTime` (media time on a layer, group time in a
    // group) over the values in `properties`; leaves them when it shows nothing then.
    void apply(LayerProperties& properties, double parentTime, double inheritedDuration = defaultDuration) const;

protected:
    Animation() = default;
    Animation(const Animation&) = default;

    // `progress` is the time fraction after the timing function; `localTime` the seconds since
    // the start, clamped to the active time.
    virtual void applyProgress(LayerProperties& properties, double progress, double localTime,
                               double duration) const = 0;

private:
    double duration_ = 0;
    double beginTime_ = 0;
    std::optional<TimingFunction> timingFunction_;
    FillMode fillMode_ = FillMode::removed;
    bool removedOnCompletion_ = true;
    std::shared_ptr<AnimationDelegate> delegate_;
    std::optional<FrameRateRange> frameRateRange_;
    std::map<std::string, std::any> values_;
};

}  // namespace vintrel::layers

template <>
struct std::hash<vintrel::layers::FrameRateRange> {
    std::size_t operator()(const vintrel::layers::FrameRateRange& r) const noexcept {
        using vintrel::graphics::detail::hashCombine;
        return hashCombine(hashCombine(hashCombine(7, r.minimum), r.maximum), r.preferred);
    }
};
