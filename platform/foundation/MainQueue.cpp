/*
 * Holds tasks posted from any thread and runs them on whichever thread calls drain or runTurn.
 * Immediate work goes straight to a ready queue; delayed work waits in a map sorted by due time
 * and is moved to the back of that queue once due. One mutex guards all the shared state, and
 * tasks and the wake-up hook are called with it released, so they can call back into the queue.
 */
#include "platform/foundation/MainQueue.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

namespace vintrel::foundation {

namespace {

struct Entry {
    MainQueue::Token token = 0;  // 0 for plain posts
    MainQueue::Task task;
};

struct State {
    std::mutex mutex;
    // Holds plain posts and delayed work that has fallen due, in the order it will run.
    std::deque<Entry> ready;
    // Keyed by (due uptime, sequence) so equal deadlines keep their posting order.
    std::map<std::pair<double, std::uint64_t>, Entry> delayed;
    // Breaks ties between equal due times: entries keyed (5.0, 3) and (5.0, 4) run in that order.
    std::uint64_t sequence = 0;
    MainQueue::Token nextToken = 1;
    std::shared_ptr<std::function<void()>> wakeUpHook;
    bool hasMainThread = false;
    std::thread::id mainThread;
};

State& state() {
    static State* s = new State;  // outlives every static destructor that might still post
    return *s;
}

// Must be called without the lock, which is not recursive. The copied pointer keeps the hook alive
// through the call even if another thread replaces it meanwhile.
void wakeUp() {
    std::shared_ptr<std::function<void()>> hook;
    {
        std::lock_guard lock(state().mutex);
        hook = state().wakeUpHook;
    }
    if (hook && *hook) (*hook)();
}

// Moves delayed work that is due into the ready queue, in deadline order. Caller holds the lock.
void promoteDueWork(State& s, double now) {
    while (!s.delayed.empty() && s.delayed.begin()->first.first <= now) {
        s.ready.push_back(std::move(s.delayed.begin()->second));
        s.delayed.erase(s.delayed.begin());
    }
}

}  // namespace

void MainQueue::post(Task task) {
    if (!task) return;
    {
        std::lock_guard lock(state().mutex);
        state().ready.push_back(Entry{0, std::move(task)});
    }
    wakeUp();
}

MainQueue::Token MainQueue::postAfter(double delaySeconds, Task task) {
    if (!task) return 0;
    // A negative delay counts as zero. Even then the task goes through the delayed map, so it has
    // a token and can be cancelled until it starts.
    double due = Clock::shared()->uptime() + std::max(0.0, delaySeconds);
    Token token;
    {
        std::lock_guard lock(state().mutex);
        State& s = state();
        token = s.nextToken++;
        s.delayed.emplace(std::make_pair(due, s.sequence++), Entry{token, std::move(task)});
    }
    wakeUp();
    return token;
}

bool MainQueue::cancel(Token token) {
    // Plain posts carry token 0, so searching for it would match one of them.
    if (token == 0) return false;
    std::lock_guard lock(state().mutex);
    State& s = state();
    for (auto it = s.delayed.begin(); it != s.delayed.end(); ++it) {
        if (it->second.token == token) {
            s.delayed.erase(it);
            return true;
        }
    }
    // Work already promoted but not yet started can still be cancelled. A running task has left
    // both containers, so cancelling it from inside itself returns false.
    auto ready = std::find_if(s.ready.begin(), s.ready.end(), [&](const Entry& e) { return e.token == token; });
    if (ready == s.ready.end()) return false;
    s.ready.erase(ready);
    return true;
}

bool MainQueue::isPending(Token token) {
    if (token == 0) return false;
    std::lock_guard lock(state().mutex);
    const State& s = state();
    for (const auto& [key, entry] : s.delayed)
        if (entry.token == token) return true;
    return std::any_of(s.ready.begin(), s.ready.end(), [&](const Entry& e) { return e.token == token; });
}

namespace {

// Runs ready work until none is left; delayed work is promoted as it falls due, or only up to
// `dueBy` when given.
int runReadyWork(std::optional<double> dueBy) {
    int ran = 0;
    for (;;) {
        // Declared outside the locked block, so the task and its captures are destroyed after the
        // lock is released.
        Entry entry;
        {
            // Without a limit the clock is read again on each pass, so work falling due during the
            // drain runs too. With a limit of 10.0, a task due at 10.2 stays in the map however
            // long the pass takes.
            double now = dueBy.value_or(Clock::shared()->uptime());
            std::lock_guard lock(state().mutex);
            promoteDueWork(state(), now);
            if (state().ready.empty()) return ran;
            entry = std::move(state().ready.front());
            state().ready.pop_front();
        }
        // A throwing task is logged and still counted, and the work behind it goes on.
        try {
            entry.task();
        } catch (const std::exception& e) {
            log(std::string("Main-queue task failed: ") + e.what());
        } catch (...) {
            log("Main-queue task failed with an unknown error");
        }
        ++ran;
    }
}

}  // namespace

int MainQueue::drain() { return runReadyWork(std::nullopt); }

int MainQueue::runTurn() { return runReadyWork(Clock::shared()->uptime()); }

double MainQueue::secondsUntilNextDue() {
    double now = Clock::shared()->uptime();
    std::lock_guard lock(state().mutex);
    // Ready work means no wait at all, and overdue work is clamped to 0, so a negative result only
    // ever means an empty queue. Work due at 12.5 gives 0.5 when the uptime is 12.0.
    if (!state().ready.empty()) return 0;
    if (state().delayed.empty()) return -1;
    return std::max(0.0, state().delayed.begin()->first.first - now);
}

void MainQueue::setWakeUpHook(std::function<void()> hook) {
    auto shared = hook ? std::make_shared<std::function<void()>>(std::move(hook)) : nullptr;
    std::lock_guard lock(state().mutex);
    state().wakeUpHook = std::move(shared);
}

bool MainQueue::isMainThread() {
    {
        std::lock_guard lock(state().mutex);
        if (state().hasMainThread) return state().mainThread == std::this_thread::get_id();
    }
    // On Linux the initial thread's id equals the process id.
    return ::gettid() == ::getpid();
}

void MainQueue::markMainThread() {
    std::lock_guard lock(state().mutex);
    state().hasMainThread = true;
    state().mainThread = std::this_thread::get_id();
}

void MainQueue::discardAll() {
    std::deque<Entry> ready;
    std::map<std::pair<double, std::uint64_t>, Entry> delayed;
    {
        std::lock_guard lock(state().mutex);
        ready.swap(state().ready);
        delayed.swap(state().delayed);
    }
    // Tasks are destroyed outside the lock: their captures may post again.
}

}  // namespace vintrel::foundation
