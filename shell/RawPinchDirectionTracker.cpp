/*
 * Measures how the spread of one hand changes against the frame in which that hand was first seen,
 * and latches the first clear change as its direction. A lifted baseline finger, or fewer than
 * four contacts, discards both the baseline and the direction.
 */
#include "shell/RawPinchDirectionTracker.h"

#include "shell/TouchSpread.h"

namespace vintrel {

namespace {
constexpr std::size_t minimumFingers = 4;
constexpr double minimumBaselineSpread = 0.01;
constexpr double decisionRatio = 0.01;  // 1 % of the baseline spread decides
}  // namespace

RawPinchDirectionTracker& RawPinchDirectionTracker::shared() {
    static RawPinchDirectionTracker tracker;
    return tracker;
}

void RawPinchDirectionTracker::observe(const std::vector<TouchPoint>& touches) {
    std::lock_guard guard(lock_);
    if (touches.size() < minimumFingers) {
        baseline_.clear();
        direction_.reset();
        return;
    }
    std::unordered_map<std::int32_t, TouchPoint> current;
    for (const auto& touch : touches)
        current.try_emplace(touch.id, touch);  // the first contact of a repeated id wins

    bool baselineFingerLifted = false;
    // Only a lost finger restarts the measurement. An added fifth finger is ignored, since the
    // spreads below use the baseline's ids alone, which this check also guarantees are present for
    // at().
    for (const auto& [id, point] : baseline_) {
        if (!current.contains(id)) {
            baselineFingerLifted = true;
            break;
        }
    }
    if (baseline_.empty() || baselineFingerLifted) {
        baseline_ = std::move(current);
        direction_.reset();
        return;
    }
    if (direction_)
        return;  // once decided, the same hand keeps its direction

    std::vector<TouchPoint> start, now;
    start.reserve(baseline_.size());
    now.reserve(baseline_.size());
    for (const auto& [id, point] : baseline_) {
        start.push_back(point);
        now.push_back(current.at(id));
    }
    const double s0 = TouchSpread::of(start).radius;
    const double s1 = TouchSpread::of(now).radius;
    // From a radius of 0.10, more than 0.101 is outward and less than 0.099 inward. Anything
    // between leaves the baseline in place, so slow movement adds up over several frames.
    if (s0 > minimumBaselineSpread) {
        if (s1 > s0 * (1 + decisionRatio))
            direction_ = RawPinchDirection::outward;
        else if (s1 < s0 * (1 - decisionRatio))
            direction_ = RawPinchDirection::inward;
    }
}

std::optional<RawPinchDirection> RawPinchDirectionTracker::direction() const {
    std::lock_guard guard(lock_);
    return direction_;
}

}  // namespace vintrel
