#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "shell/RawPinchDirectionTracker.h"
#include "shell/TouchFrame.h"

namespace vintrel {

namespace system {
class TouchDevice;
}

// The default source of touch frames: every report of the touchpads, fed to the raw pinch
// direction tracker on the device's thread and then handed to the main thread as a frame.
// Nothing reaches the main thread before the first finger touches, and after the last finger
// lifts exactly one empty frame follows, so consumers see every lift without a stream of
// empty frames while the pad is idle.
class MultitouchMonitor {
public:
    using FrameHandler = std::function<void(const TouchFrame&)>;

    // The process-wide monitor over the system's touchpads.
    static MultitouchMonitor& shared();

    explicit MultitouchMonitor(RawPinchDirectionTracker& tracker = RawPinchDirectionTracker::shared(),
                               std::shared_ptr<system::TouchDevice> device = nullptr);
    ~MultitouchMonitor();
    MultitouchMonitor(const MultitouchMonitor&) = delete;
    MultitouchMonitor& operator=(const MultitouchMonitor&) = delete;

    // Main thread. Starts the touchpads; returns how many stream (0 without one, logged once
    // by the device layer). Repeated calls return the count without starting anything again.
    int start();

    // Main thread. Called with each forwarded frame; frames arriving while it is unset are dropped.
    void setOnFrame(FrameHandler handler) { onFrame_ = std::move(handler); }

    // The device's thread (any one thread at a time). One report of contacts.
    void receive(std::vector<TouchPoint> touches, double timestamp);

private:
    RawPinchDirectionTracker& tracker_;
    std::shared_ptr<system::TouchDevice> device_;
    FrameHandler onFrame_;
    bool previousFrameWasEmpty_ = true;  // touched only by the device's thread
    // Main-queue work outlives nothing: a frame posted after this monitor died is dropped.
    std::shared_ptr<std::atomic<MultitouchMonitor*>> self_;
};

}  // namespace vintrel
