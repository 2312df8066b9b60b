#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace vintrel::foundation {

// A labelled worker thread that runs its work one item at a time, in submission order.
// Delayed work waits on Clock::shared()->uptime(); with a ManualClock, advance the clock and
// call sync() to run whatever has become due, deterministically.
//
// Destroying the queue lets the work already queued finish, drops delayed work that is not yet
// due, and joins the thread (or detaches it when the last owner goes away on the queue itself).
class SerialQueue {
public:
    using Task = std::function<void()>;
    using Token = std::uint64_t;  // 0 is never a valid token

    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    // Thread-safe. Runs `task` on the queue after everything submitted before it.
    void async(Task task);
    // Thread-safe. Runs `task` on the queue once `delaySeconds` have passed on the shared clock.
    Token asyncAfter(double delaySeconds, Task task);
    // Thread-safe. Cancels delayed work that has not started; false when it already started,
    // was cancelled, or the token is unknown.
    bool cancel(Token token);

    // Runs `f` on the queue after the work already queued, including delayed work that is due
    // by now, waits for it and returns its result; an exception thrown by `f` is rethrown here.
    // Called on the queue itself, `f` runs at once (waiting would deadlock).
    template <class F>
    auto sync(F&& f) -> std::invoke_result_t<F&> {
        using Result = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<Result>) {
            runSync([&] { f(); });
        } else {
            std::optional<Result> result;
            runSync([&] { result.emplace(f()); });
            return std::move(*result);
        }
    }
    // Waits until the work already queued (and the delayed work due by now) has run.
    void sync() { runSync([] {}); }

    // True when called from this queue's worker thread.
    bool isCurrent() const;

private:
    struct State;  // shared with the worker thread, which may outlive this object
    void runSync(const std::function<void()>& task);

    std::string label_;
    std::shared_ptr<State> state_;
    std::thread worker_;
};

}  // namespace vintrel::foundation
