/*
 * Keeps the process-wide clock in one slot guarded by a mutex, and reads the system clock: wall
 * time through Date, uptime from the monotonic clock.
 */
#include "platform/foundation/Clock.h"

#include <ctime>
#include <mutex>

namespace vintrel::foundation {

namespace {

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

// Holds a SystemClock from first use; callers lock sharedMutex() before touching the reference.
std::shared_ptr<Clock>& sharedSlot() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

}  // namespace

// Returns a copy of the pointer, so a caller's clock outlives a later setShared().
std::shared_ptr<Clock> Clock::shared() {
    std::lock_guard lock(sharedMutex());
    return sharedSlot();
}

void Clock::setShared(std::shared_ptr<Clock> clock) {
    if (!clock) clock = std::make_shared<SystemClock>();
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(clock);
}

Date SystemClock::now() const { return Date::now(); }

double SystemClock::uptime() const {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace vintrel::foundation
