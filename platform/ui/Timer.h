#pragma once
#include <functional>
#include <memory>

#include "platform/foundation/MainQueue.h"

namespace vintrel::ui {

// Work that runs on the main queue after an interval, once or repeatedly. A scheduled timer is
// kept alive by the main queue until it is invalidated (or, when it does not repeat, has
// fired), so callers may hold it weakly. Intervals are measured on the shared Clock; a
// repeating timer keeps its original beat and skips the beats it missed rather than firing in
// a burst. Main thread only.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    // Intervals below 0.1 ms are raised to it, and non-finite ones too, so nothing spins.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Block block);
    // The same, first firing `firstDelay` seconds from now (then every `interval`).
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Block block, double firstDelay);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Stops the timer for good; the block is released. Safe from inside the block.
    void invalidate();
    bool isValid() const { return valid_; }
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    // Runs the block now; a non-repeating timer is then invalidated. The schedule is untouched.
    void fire();

private:
    Timer(double interval, bool repeats, Block block);
    void schedule(double dueUptime);

    double interval_;
    bool repeats_;
    Block block_;
    bool valid_ = true;
    double due_ = 0;
    foundation::MainQueue::Token token_ = 0;
};

}  // namespace vintrel::ui
