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
    // Thread-safe. Cancels delayed work that has not started; false when it already ran, was
    // cancelled, or the token is unknown.
    static bool cancel(Token token);
    // True while posted work has neither run nor been cancelled or discarded.
    static bool isPending(Token token);

    // Tests (and the event-loop binding): runs every task that is due now, including tasks
    // posted while draining; returns how many ran.
    static int drain();
    // The event loop's turn: runs the work due when the turn begins, and what that work posts
    // to run at once. Delayed work falling due meanwhile waits for the next turn, so a loop
    // whose frames run late still gets to its own events (input, exposure) between them.
    static int runTurn();
    // Seconds until the next delayed task is due, or a negative number when none is waiting.
    static double secondsUntilNextDue();

    // The event loop installs a wake-up hook, called (from any thread) whenever work arrives.
    static void setWakeUpHook(std::function<void()> hook);
    // True on the main thread: the one that called markMainThread(), or, until some thread
    // does, the process's initial thread.
    static bool isMainThread();
    static void markMainThread();

    // Tests: drops every waiting task, immediate and delayed, so one test's leftovers never
    // run in the next.
    static void discardAll();
};

}  // namespace vintrel::foundation
