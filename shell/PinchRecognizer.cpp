/*
 * Recognizes pinches and horizontal swipes in a stream of touch frames. Each call to consume
 * advances one phase: enough fingers set a baseline, and later frames are measured against it
 * until the motion becomes a swipe, a tracked pinch or a rejection. A tracked pinch reports
 * changes until a baseline finger is lost. Rejected and finished gestures then wait for an empty
 * frame or a completely new hand, so frames must arrive in order.
 */
#include "shell/PinchRecognizer.h"

#include <algorithm>
#include <cmath>

namespace vintrel {

double PinchRecognizer::Event::amount() const {
    if (auto* c = std::get_if<Changed>(&value_))
        return c->amount;
    if (auto* e = std::get_if<Ended>(&value_))
        return e->amount;
    return 0;
}

double PinchRecognizer::Event::velocity() const {
    if (auto* e = std::get_if<Ended>(&value_))
        return e->velocity;
    return 0;
}

PinchRecognizer::Baseline PinchRecognizer::byID(const std::vector<TouchPoint>& touches) {
    Baseline result;
    for (const auto& touch : touches)
        result.try_emplace(touch.id, touch);  // the first contact of a repeated id wins
    return result;
}

// Compares the same fingers then and now, pairing them by id so that both spreads cover the same
// contacts.
std::optional<PinchRecognizer::Measurement> PinchRecognizer::measure(const Baseline& baseline,
                                                                      const std::vector<TouchPoint>& touches) const {
    std::vector<TouchPoint> start, current;
    for (const auto& touch : touches) {
        auto it = baseline.find(touch.id);
        if (it == baseline.end())
            continue;  // fingers that joined later play no part
        start.push_back(it->second);
        current.push_back(touch);
    }
    if (start.size() != baseline.size() || start.empty())
        return std::nullopt;  // a baseline finger is missing (or repeated)

    const TouchSpread s0 = TouchSpread::of(start, aspectRatio);
    const TouchSpread s1 = TouchSpread::of(current, aspectRatio);
    // Keeps the division and logarithm below finite. Written as a negated test, it also turns away
    // NaN.
    if (!(s0.radius > 0.01 && s1.radius > 0.001))
        return std::nullopt;

    Measurement m{};
    // On a log scale, equal ratios give equal steps: a radius scaled by fullPinchRatio gives 1, an
    // unchanged one 0 and one divided by it -1.
    m.amount = std::log(s1.radius / s0.radius) / std::log(fullPinchRatio);
    m.translationX = s1.x - s0.x;
    m.translationY = s1.y - s0.y;
    m.radialTravel = std::abs(s1.radius - s0.radius);
    m.isCoherentHorizontalMotion = m.translationX != 0;
    for (std::size_t i = 0; i < start.size() && m.isCoherentHorizontalMotion; ++i) {
        const double fingerTravel = current[i].x - start[i].x;
        // Each finger must move the same way as the centre and over a tenth as far. With
        // translationX 0.2 a finger needs more than 0.02; with -0.2 it needs less than -0.02.
        if (!(m.translationX * fingerTravel > 0.1 * m.translationX * m.translationX))
            m.isCoherentHorizontalMotion = false;
    }
    return m;
}

std::vector<PinchRecognizer::Event> PinchRecognizer::consume(const TouchFrame& frame,
                                                             std::optional<double> dashboardProgress) {
    std::vector<Event> events;
    const auto& touches = frame.touches;
    std::unordered_set<std::int32_t> ids;
    for (const auto& t : touches)
        ids.insert(t.id);

    // A completely new hand (no finger shared with the previous frame) starts afresh, ending a
    // pinch that was still tracked because its lift was never reported as an empty frame.
    if (!ids.empty() && !previousTouchIDs_.empty() &&
        std::none_of(ids.begin(), ids.end(), [&](std::int32_t id) { return previousTouchIDs_.contains(id); })) {
        if (auto* tracking = std::get_if<Tracking>(&phase_))
            events.push_back(Event::ended(tracking->amount, tracking->velocity));
        // The Idle branch below handles this same frame, so the new hand can set its baseline at
        // once.
        phase_ = Idle{};
    }

    const int fingerCount = static_cast<int>(touches.size());
    if (std::holds_alternative<Idle>(phase_)) {
        if (fingerCount >= minimumSwipeFingers)
            phase_ = Possible{byID(touches)};
    } else if (std::holds_alternative<Rejected>(phase_) || std::holds_alternative<Finishing>(phase_)) {
        if (touches.empty())
            phase_ = Idle{};
    } else if (auto* possible = std::get_if<Possible>(&phase_)) {
        if (fingerCount < minimumSwipeFingers) {
            // A partial lift rejects the gesture, so the remaining fingers cannot start another.
            if (fingerCount > 0)
                phase_ = Rejected{};
            else
                phase_ = Idle{};
        } else if (auto m = measure(possible->baseline, touches); !m) {
            // The fingers changed or their spread was too small to measure, so this frame becomes
            // the new baseline and earlier motion no longer counts.
            phase_ = Possible{byID(touches)};
        } else {
            const double swipeLimit =
                static_cast<int>(possible->baseline.size()) < minimumFingers ? preflightSwipeTravel : swipeTravel;
            const bool horizontalSlide =
                m->isCoherentHorizontalMotion &&
                std::max(m->radialTravel, std::abs(m->translationY)) < std::abs(m->translationX) * aspectRatio;
            // A pinch needs room to move: at progress 1 only a negative amount may begin, at 0
            // only a positive one. Without a progress value both may.
            const bool openEnough = !dashboardProgress ||
                                    (m->amount > 0 ? *dashboardProgress < 1 : *dashboardProgress > 0);
            // Tested before the pinch, so a frame that passes both limits counts as a swipe. The
            // rejected phase then keeps it from being reported again.
            if (std::abs(m->translationX) > swipeLimit) {
                phase_ = Rejected{};
                events.push_back(Event::swipeBegan());
            } else if (dashboardProgress && *dashboardProgress == 0 && m->amount <= -engageThreshold) {
                // Spreading the fingers while the launcher is closed is the system's gesture.
                phase_ = Rejected{};
            } else if (fingerCount >= minimumFingers && std::abs(m->amount) >= engageThreshold && openEnough &&
                       !horizontalSlide) {
                // Moved out first, because possible points into phase_ and is invalid once that is
                // assigned. Keeping the baseline lets amounts continue without a jump.
                Baseline baseline = std::move(possible->baseline);
                phase_ = Tracking{std::move(baseline), m->amount, frame.timestamp, 0};
                events.push_back(Event::began());
                events.push_back(Event::changed(m->amount));
            }
        }
    } else if (auto* tracking = std::get_if<Tracking>(&phase_)) {
        if (auto m = measure(tracking->baseline, touches); !m) {
            // The event is built before phase_ changes, since tracking points into it. It carries
            // the last measured values.
            events.push_back(Event::ended(tracking->amount, tracking->velocity));
            if (touches.empty())
                phase_ = Idle{};
            else
                phase_ = Finishing{};
        } else {
            const double dt = frame.timestamp - tracking->time;
            double velocity = tracking->velocity;
            // Averages the old velocity with the newest one: from 2, a rise of 0.04 in 0.01 s (4
            // per second) gives 3. Frames with almost the same or an earlier timestamp keep the
            // old value. This must run before tracking->amount is overwritten.
            if (dt > 0.001)
                velocity = 0.5 * velocity + 0.5 * (m->amount - tracking->amount) / dt;
            tracking->amount = m->amount;
            tracking->time = frame.timestamp;
            tracking->velocity = velocity;
            events.push_back(Event::changed(m->amount));
        }
    }

    previousTouchIDs_ = std::move(ids);
    return events;
}

// Forgetting the ids keeps the next frame from passing as a new hand, which would lift the
// rejection at once.
void PinchRecognizer::reject() {
    phase_ = Rejected{};
    previousTouchIDs_.clear();
}

// Drops the gesture without an ended event, so the caller must settle a tracked pinch itself. Idle
// stays idle, and the ids are kept, so a completely new hand can start straight away.
void PinchRecognizer::cancel() {
    if (std::holds_alternative<Possible>(phase_) || std::holds_alternative<Tracking>(phase_) ||
        std::holds_alternative<Finishing>(phase_))
        phase_ = Rejected{};
}

}  // namespace vintrel
