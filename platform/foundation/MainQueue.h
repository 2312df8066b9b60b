#pragma once
#include <cstdint>
#include <functional>

namespace vintrel::foundation {

// Work for the main thread. Without a bound event loop (tests), nothing runs until drain();
// the application binds it to its event loop at start-up. Delays are measured on Clock::shared().
class MainQueue {
public:
    using Task = std::function<void()>;
    using Token = std::uint64_t;  // 0 is never a valid token

    // Thread-safe. Runs `task` on the main thread, in posting order.
    static void post(Task task);
    // Thread-safe. Runs `task` on the main thread once `delaySeconds` have passed.
    static Token postAfter(double delaySeconds, Task task);
    // Cancels delayed work that has not started; false when it already ran or was cancelled.
    static bool cancel(Token token);

    // Tests (and the event-loop binding): runs every task that is due now, including tasks
    // posted while draining; returns how many ran.
    static int drain();
    // Seconds until the next delayed task is due, or a negative number when none is waiting.
    static double secondsUntilNextDue();

    // The event loop installs a wake-up hook, called (from any thread) whenever work arrives.
    static void setWakeUpHook(std::function<void()> hook);
    // True on the thread that first used the main queue (or that called markMainThread()).
    static bool isMainThread();
    static void markMainThread();
};

}  // namespace vintrel::foundation
