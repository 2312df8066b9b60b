#pragma once
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "shell/TouchFrame.h"
#include "shell/TouchSpread.h"

namespace vintrel {

// Turns touch frames into the launcher's four-finger pinch. It decides early, from the spread
// of the fingers about their centroid, whether a hand is pinching, swiping sideways (which
// belongs to the system) or doing nothing the launcher cares about. A plain value: the
// controller owns one and replaces it with a fresh one to forget everything.
class PinchRecognizer {
public:
    // What a frame produced. `began` is always followed by a `changed` in the same list.
    class Event {
    public:
        static Event began() { return Event(Began{}); }
        static Event changed(double amount) { return Event(Changed{amount}); }
        static Event ended(double amount, double velocity) { return Event(Ended{amount, velocity}); }
        static Event swipeBegan() { return Event(SwipeBegan{}); }

        bool isBegan() const { return std::holds_alternative<Began>(value_); }
        bool isChanged() const { return std::holds_alternative<Changed>(value_); }
        bool isEnded() const { return std::holds_alternative<Ended>(value_); }
        bool isSwipeBegan() const { return std::holds_alternative<SwipeBegan>(value_); }
        // The amount of `changed` and `ended`; 0 for the others.
        double amount() const;
        // The smoothed velocity (amount per second) of `ended`; 0 for the others.
        double velocity() const;

        friend bool operator==(const Event&, const Event&) = default;

    private:
        struct Began { friend bool operator==(Began, Began) = default; };
        struct Changed { double amount; friend bool operator==(Changed, Changed) = default; };
        struct Ended { double amount; double velocity; friend bool operator==(Ended, Ended) = default; };
        struct SwipeBegan { friend bool operator==(SwipeBegan, SwipeBegan) = default; };
        using Value = std::variant<Changed, Ended, Began, SwipeBegan>;
        explicit Event(Value value) : value_(value) {}
        Value value_;
    };

    int minimumFingers = 4;              // fingers needed to engage
    int minimumSwipeFingers = 3;         // fingers needed to start watching a hand
    double fullPinchRatio = 0.55;        // spread ratio (current ÷ start) that is an amount of 1
    double engageThreshold = 0.02;       // smallest absolute amount that engages
    double swipeTravel = 0.018;          // sideways centroid travel that makes a hand a swipe
    double preflightSwipeTravel = 0.012; // the same while the hand began with fewer fingers
    double aspectRatio = TouchSpread::padAspectRatio; // weight of horizontal distances in the spread

    // Advances by one frame. `dashboardProgress` is the launcher's progress (0 closed … 1 open);
    // without it the wrong-way and open/closed tests are skipped.
    std::vector<Event> consume(const TouchFrame& frame, std::optional<double> dashboardProgress);

    bool isIdle() const { return std::holds_alternative<Idle>(phase_); }
    // Tracking or finishing: the fingers on the pad belong to the launcher.
    bool ownsTouches() const {
        return std::holds_alternative<Tracking>(phase_) || std::holds_alternative<Finishing>(phase_);
    }
    // The system took the fingers: ignore them until they all lift.
    void reject();
    // The Space changed under the fingers: drop a watched or running pinch.
    void cancel();

private:
    using Baseline = std::unordered_map<std::int32_t, TouchPoint>;
    struct Possible { Baseline baseline; };
    struct Tracking { Baseline baseline; double amount; double time; double velocity; };
    struct Idle {};
    struct Rejected {};
    struct Finishing {};
    using Phase = std::variant<Possible, Tracking, Idle, Rejected, Finishing>;

    struct Measurement {
        double amount;
        double translationX;
        double translationY;
        double radialTravel;
        bool isCoherentHorizontalMotion;
    };

    std::optional<Measurement> measure(const Baseline& baseline, const std::vector<TouchPoint>& touches) const;
    static Baseline byID(const std::vector<TouchPoint>& touches);

    Phase phase_ = Idle{};
    std::unordered_set<std::int32_t> previousTouchIDs_;
};

}  // namespace vintrel
