/*
 * Turns touchpad reports into frames for the main thread. The device calls receive on its own
 * thread, which feeds the tracker at once, drops repeated empty reports and posts the rest to the
 * main queue, where the frame handler runs.
 */
#include "shell/MultitouchMonitor.h"

#include "platform/foundation/MainQueue.h"
#include "platform/system/TouchDevice.h"

namespace vintrel {

MultitouchMonitor& MultitouchMonitor::shared() {
    static MultitouchMonitor monitor;
    return monitor;
}

MultitouchMonitor::MultitouchMonitor(RawPinchDirectionTracker& tracker, std::shared_ptr<system::TouchDevice> device)
    : tracker_(tracker),
      device_(device ? std::move(device) : std::make_shared<system::TouchDevice>()),
      self_(std::make_shared<std::atomic<MultitouchMonitor*>>(this)) {}

// Clearing self_ first makes frames already queued, or posted until the reader is joined, find
// null and do nothing.
MultitouchMonitor::~MultitouchMonitor() {
    *self_ = nullptr;
    device_.reset();  // joins the reader thread before the members it calls into go away
}

int MultitouchMonitor::start() {
    return device_->start([this](const std::vector<system::TouchContact>& contacts, double timestamp) {
        std::vector<TouchPoint> touches;
        touches.reserve(contacts.size());
        for (const auto& c : contacts)
            touches.push_back(TouchPoint{c.id, c.x, c.y});
        receive(std::move(touches), timestamp);
    });
}

void MultitouchMonitor::receive(std::vector<TouchPoint> touches, double timestamp) {
    tracker_.observe(touches);
    // Reports of 2, 0, 0 and 0 contacts post two frames: the touch and one lift.
    if (touches.empty() && previousFrameWasEmpty_)
        return;
    previousFrameWasEmpty_ = touches.empty();
    // Emptiness is recorded above because touches is moved from here. The task holds its own
    // reference to self_, so the pointer cell outlives the monitor.
    foundation::MainQueue::post([self = self_, frame = TouchFrame{std::move(touches), timestamp}] {
        MultitouchMonitor* monitor = *self;
        if (monitor && monitor->onFrame_)
            monitor->onFrame_(frame);
    });
}

}  // namespace vintrel
