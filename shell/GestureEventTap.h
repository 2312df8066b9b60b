#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "shell/SystemGestureEvent.h"
#include "shell/TouchFrame.h"

namespace vintrel {

// The second source of touch frames: the touches carried by the system's gesture events. The
// desktop here publishes no such stream, so starting it reports the tap unavailable (one log
// line) and the launcher keeps its hot key and menu. Gesture events that reach `handle` (from
// the arbitration) still become frames, each event once.
class GestureEventTap {
public:
    using FrameHandler = std::function<void(const TouchFrame&)>;

    static GestureEventTap& shared();

    // Main thread. True when the tap runs; here always false after one log line.
    bool start();
    // Main thread. Turns one gesture event into a frame; the second copy of an event is dropped.
    void handle(const SystemGestureEvent& event);
    void setOnFrame(FrameHandler handler) { onFrame_ = std::move(handler); }

private:
    FrameHandler onFrame_;
    bool previousFrameWasEmpty_ = true;
    std::optional<std::uint64_t> lastEventTimestamp_;
    bool loggedUnavailable_ = false;
};

}  // namespace vintrel
