/*
 * Feeds touch frames straight into a monitor and checks what reaches its handler and its direction
 * tracker. A received frame updates the tracker at once, while the handler hears of it when the
 * main queue is drained. Each test therefore calls `receive` first, drains next, and then looks at
 * the collected frames.
 */
#include "shell/MultitouchMonitor.h"

#include <gtest/gtest.h>

#include "platform/foundation/MainQueue.h"
#include "platform/system/TouchDevice.h"
#include "shell/TouchTestSupport.h"

namespace vintrel {
namespace {

using foundation::MainQueue;

class MultitouchMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::markMainThread();
        // Clears work left by earlier tests, since one test below checks the exact number of items
        // drained.
        MainQueue::drain();
        // An empty input folder: no device, so nothing but `receive` produces frames.
        monitor = std::make_unique<MultitouchMonitor>(tracker, std::make_shared<system::TouchDevice>("/nonexistent"));
        monitor->setOnFrame([this](const TouchFrame& f) { frames.push_back(f); });
    }

    // Members are destroyed in reverse order, so the tracker outlives the monitor that feeds it.
    RawPinchDirectionTracker tracker;
    std::unique_ptr<MultitouchMonitor> monitor;
    std::vector<TouchFrame> frames;
};

TEST_F(MultitouchMonitorTest, ForwardsOneEmptyFrameAfterALiftAndNothingWhileIdle) {
    const std::vector<TouchPoint> finger{{7, 0.5, 0.5}};
    monitor->receive({}, 0.5);  // the very first empty frame is not forwarded
    monitor->receive(finger, 1);
    monitor->receive({}, 2);
    monitor->receive({}, 3);
    monitor->receive({}, 4);
    monitor->receive(finger, 5);
    EXPECT_TRUE(frames.empty()) << "frames reach the handler only through the main queue";
    MainQueue::drain();
    // Of the three empty frames after the lift, the one at time 2 gets through; those at 3 and 4
    // repeat it.
    const std::vector<TouchFrame> expected{{finger, 1}, {{}, 2}, {finger, 5}};
    EXPECT_EQ(frames, expected);
}

TEST_F(MultitouchMonitorTest, FeedsTheTrackerEveryFrameAndDropsFramesWithoutAHandler) {
    monitor->setOnFrame(nullptr);
    monitor->receive(test::hand(0.2), 1);
    monitor->receive(test::hand(0.22), 2);
    EXPECT_EQ(tracker.direction(), RawPinchDirection::outward) << "tracked on the device's thread, before posting";
    // Both frames are queued even though no handler is set; they are dropped when their turn
    // comes.
    EXPECT_EQ(MainQueue::drain(), 2);
    EXPECT_TRUE(frames.empty());
}

TEST_F(MultitouchMonitorTest, FramesPostedBeforeTheMonitorDiesAreDropped) {
    monitor->receive(test::hand(0.2), 1);
    // The frame is already queued at this point, so draining afterwards runs it with its monitor
    // gone.
    monitor.reset();
    MainQueue::drain();
    EXPECT_TRUE(frames.empty());
}

}  // namespace
}  // namespace vintrel
