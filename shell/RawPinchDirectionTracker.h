#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "shell/RawPinchDirection.h"
#include "shell/TouchPoint.h"

namespace vintrel {

// Decides early, on the touch device's own thread, whether a hand of four or more fingers is
// spreading or closing. The system gesture arbitration reads the decision from the main thread,
// before the frames have even reached it, so every access goes through one lock.
class RawPinchDirectionTracker {
public:
    RawPinchDirectionTracker() = default;
    RawPinchDirectionTracker(const RawPinchDirectionTracker&) = delete;
    RawPinchDirectionTracker& operator=(const RawPinchDirectionTracker&) = delete;

    // The process-wide tracker that the touch device feeds.
    static RawPinchDirectionTracker& shared();

    // Any thread. Called with every frame's touches, empty ones included.
    void observe(const std::vector<TouchPoint>& touches);
    // Any thread. The decided direction, or nothing while undecided.
    std::optional<RawPinchDirection> direction() const;

private:
    mutable std::mutex lock_;
    std::unordered_map<std::int32_t, TouchPoint> baseline_;
    std::optional<RawPinchDirection> direction_;
};

}  // namespace vintrel
