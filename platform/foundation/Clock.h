#pragma once
#include <atomic>
#include <memory>

#include "platform/foundation/Date.h"

namespace vintrel::foundation {

// The one source of time for everything that waits, debounces or animates.
// `now()` is wall time (Date); `uptime()` is monotonic seconds (history, animation, timers).
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    virtual double uptime() const = 0;

    // The process-wide clock: the system clock unless a test installs another.
    // Thread-safe; setShared(nullptr) puts the system clock back.
    static std::shared_ptr<Clock> shared();
    static void setShared(std::shared_ptr<Clock> clock);
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    double uptime() const override;
};

// A clock that moves only when told to. Tests use it with MainQueue::drain() and
// SerialQueue::sync(). Worker threads read it while the test advances it, hence atomics.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = Date(0), double uptime = 1000) : now_(start), uptime_(uptime) {}
    Date now() const override { return now_.load(); }
    double uptime() const override { return uptime_.load(); }
    void advance(double seconds) {
        now_.store(now_.load().addingTimeInterval(seconds));
        uptime_.store(uptime_.load() + seconds);
    }
    void setNow(Date date) { now_.store(date); }

private:
    std::atomic<Date> now_;
    std::atomic<double> uptime_;
};

}  // namespace vintrel::foundation
