#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/FrameTicker.h"

namespace vintrel::layers::testing {

// Every layer test runs on a manual clock; frames and completions run when the test drains
// the main queue after moving the clock.
class ManualTimeTest : public ::testing::Test {
protected:
    // The clock goes in before any member of a derived fixture is built, so layers made there
    // already post their work on manual time.
    ManualTimeTest() : previous_(foundation::Clock::shared()) { foundation::Clock::setShared(clock_); }
    void SetUp() override {
        foundation::MainQueue::markMainThread();
        foundation::MainQueue::drain();
    }
    void TearDown() override {
        clock_->advance(100);
        foundation::MainQueue::drain();
        foundation::Clock::setShared(previous_);
    }
    double now() const { return clock_->uptime(); }
    // Moves time on and lets frames, delegates and completions run.
    void advance(double seconds) {
        clock_->advance(seconds);
        foundation::MainQueue::drain();
    }

    // One clock for the whole run: work the queue posted in an earlier test stays due on it.
    static std::shared_ptr<foundation::ManualClock> sharedClock() {
        static auto clock = std::make_shared<foundation::ManualClock>();
        return clock;
    }
private:
    std::shared_ptr<foundation::Clock> previous_;

protected:
    std::shared_ptr<foundation::ManualClock> clock_ = sharedClock();
};

}  // namespace vintrel::layers::testing
