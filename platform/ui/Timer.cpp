/*
 * Runs a block on the main queue by posting one delayed task at a time: each task fires the block,
 * then posts the next. The pending task holds the timer strongly, which is what keeps it alive
 * between beats.
 */
#include "platform/ui/Timer.h"

#include <cmath>

#include "platform/foundation/Clock.h"

namespace vintrel::ui {

namespace {
constexpr double minimumInterval = 0.0001;
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Block block) {
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(block)));
    timer->schedule(foundation::Clock::shared()->uptime() + timer->interval_);
    return timer;
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Block block, double firstDelay) {
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(block)));
    // A negative, zero or non-finite first delay means firing as soon as the queue allows.
    const double delay = std::isfinite(firstDelay) && firstDelay > 0 ? firstDelay : 0;
    timer->schedule(foundation::Clock::shared()->uptime() + delay);
    return timer;
}

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(std::isfinite(interval) && interval > minimumInterval ? interval : minimumInterval),
      repeats_(repeats),
      block_(std::move(block)) {}

void Timer::schedule(double dueUptime) {
    due_ = dueUptime;
    const double delay = dueUptime - foundation::Clock::shared()->uptime();
    auto self = shared_from_this();
    token_ = foundation::MainQueue::postAfter(delay > 0 ? delay : 0, [self] {
        // Cleared first, since this task is already running and there is nothing left to cancel.
        self->token_ = 0;
        if (!self->valid_) return;
        self->fire();
        if (!self->valid_ || !self->repeats_ || self->token_ != 0) return;
        // Next beat after now, on the original grid.
        const double now = foundation::Clock::shared()->uptime();
        // Due at 10 with interval 2 and now 15, next starts at 12 and moves two steps to 16. The
        // small addition makes a beat equal to now count as missed: at 14 the result is also 16.
        double next = self->due_ + self->interval_;
        if (next <= now) next += std::ceil((now - next) / self->interval_ + 1e-9) * self->interval_;
        // Covers rounding that still leaves the beat in the past.
        if (next <= now) next = now + self->interval_;
        self->schedule(next);
    });
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    if (token_ != 0) foundation::MainQueue::cancel(token_);
    token_ = 0;
    // The block may own this timer's last reference holder; release it after the call returns.
    auto block = std::move(block_);
    block_ = nullptr;
    foundation::MainQueue::post([block = std::move(block)] {});
}

void Timer::fire() {
    if (!valid_) return;
    // Keeps the timer alive if the block drops its last reference.
    auto self = shared_from_this();
    if (block_) {
        auto block = block_;  // the block may invalidate (and so clear) itself
        block(*this);
    }
    if (!repeats_) invalidate();
}

}  // namespace vintrel::ui
