#pragma once
#include <cstdint>
#include <vector>

#include "shell/TouchPoint.h"

namespace vintrel {

// One event of the system's gesture stream as an event tap would see it: the type the tap
// reports and the few window-server fields the arbitration reads. This system has no such
// stream; the value exists so the decisions can be driven and checked on their own.
struct SystemGestureEvent {
    enum class Kind {
        event,                 // an ordinary event of `type`
        tapDisabledByTimeout,  // the system switched the tap off because it was slow
        tapDisabledByUserInput,
    };
    static constexpr std::int64_t gestureType = 29;  // gesture events carrying the touches
    static constexpr std::int64_t dockType = 30;     // the system's swipes and pinches

    Kind kind = Kind::event;
    std::int64_t type = 0;           // the type the tap reports
    std::int64_t recordedType = 0;   // the window server's own record of the type; 0: use `type`
    std::int64_t hidType = 0;        // only 23 is examined
    std::int64_t motion = 0;         // 1 a swipe between Spaces, 3 a pinch
    double progress = 0;             // its sign tells the direction of a pinch
    std::int64_t phase = 0;          // 1 began, 4 ended, 8 cancelled
    std::uint64_t timestamp = 0;     // the event's own timestamp; equal for the same event
    double seconds = 0;              // the timestamp in seconds, for frames
    std::vector<TouchPoint> touches; // the fingers in a touching phase (gesture events)

    // The window server's record when it has one, which is what both taps act on.
    std::int64_t effectiveType() const { return recordedType != 0 ? recordedType : type; }

    friend bool operator==(const SystemGestureEvent&, const SystemGestureEvent&) = default;
};

}  // namespace vintrel
