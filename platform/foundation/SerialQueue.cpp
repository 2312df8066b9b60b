/*
 * Runs tasks one by one on a worker thread fed from two containers: a list of ready work and a map
 * of delayed work ordered by due time. Callers add entries under the mutex and signal the
 * condition variable. The worker moves due entries to the ready list, takes the front one and runs
 * it with the mutex released, so a task may itself queue or cancel work. The worker also holds the
 * shared state, which lets the thread outlive the queue object.
 */
#include "platform/foundation/SerialQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

namespace vintrel::foundation {

struct SerialQueue::State {
    struct Entry {
        Token token = 0;
        Task task;
    };

    std::string label;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Entry> ready;
    // The sequence separates equal due times: two tasks both due at 5.0 keep the order in which
    // they were added, where the time alone as a key would lose the second one.
    std::map<std::pair<double, std::uint64_t>, Entry> delayed;  // (due uptime, sequence)
    std::uint64_t sequence = 0;
    Token nextToken = 1;
    bool stopping = false;
    std::thread::id worker;

    // Caller holds the lock.
    void promoteDueWork(double now) {
        while (!delayed.empty() && delayed.begin()->first.first <= now) {
            ready.push_back(std::move(delayed.begin()->second));
            delayed.erase(delayed.begin());
        }
    }

    void run() {
        for (;;) {
            Entry entry;
            {
                std::unique_lock lock(mutex);
                for (;;) {
                    double now = Clock::shared()->uptime();
                    promoteDueWork(now);
                    if (!ready.empty()) break;
                    // Tested only once the ready list is empty, so shutdown still runs the work
                    // queued before it.
                    if (stopping) return;
                    if (delayed.empty()) {
                        changed.wait(lock);
                    } else {
                        // Real time and the shared clock agree unless a test installed a manual
                        // clock; then sync() promotes due work, and this wait merely re-checks.
                        double wait = std::clamp(delayed.begin()->first.first - now, 0.001, 1.0);
                        // An entry due in 0.2 s waits 0.2 s; one due in 5 s waits at most 1 s and
                        // is looked at again.
                        changed.wait_for(lock, std::chrono::duration<double>(wait));
                    }
                }
                entry = std::move(ready.front());
                ready.pop_front();
            }
            try {
                entry.task();
            } catch (const std::exception& e) {
                log("Task on queue " + label + " failed: " + e.what());
            } catch (...) {
                log("Task on queue " + label + " failed with an unknown error");
            }
        }
    }
};

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
    state_->label = label_;
    // Holds the new worker at its first lock until its id is stored below, so isCurrent() is right
    // even in the first task.
    std::lock_guard lock(state_->mutex);
    worker_ = std::thread([state = state_] { state->run(); });
    pthread_setname_np(worker_.native_handle(), label_.substr(0, 15).c_str());  // the kernel keeps 15 bytes
    state_->worker = worker_.get_id();
}

SerialQueue::~SerialQueue() {
    std::map<std::pair<double, std::uint64_t>, State::Entry> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        // Taken out under the lock but destroyed when this function returns, so destructors of
        // captured objects do not run with the mutex held.
        dropped.swap(state_->delayed);
    }
    state_->changed.notify_one();
    if (isCurrent()) {
        // The last owner let go from a task on this very queue: the worker finishes on its own,
        // holding its own reference to the state.
        worker_.detach();
    } else {
        worker_.join();
    }
}

void SerialQueue::async(Task task) {
    if (!task) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->ready.push_back(State::Entry{0, std::move(task)});
    }
    state_->changed.notify_one();
}

SerialQueue::Token SerialQueue::asyncAfter(double delaySeconds, Task task) {
    if (!task) return 0;
    // A negative delay counts as 0. So does NaN, since it compares false and std::max then returns
    // its first argument; as a map key it would break the ordering.
    double due = Clock::shared()->uptime() + std::max(0.0, delaySeconds);
    Token token;
    {
        std::lock_guard lock(state_->mutex);
        token = state_->nextToken++;
        state_->delayed.emplace(std::make_pair(due, state_->sequence++), State::Entry{token, std::move(task)});
    }
    state_->changed.notify_one();
    return token;
}

bool SerialQueue::cancel(Token token) {
    if (token == 0) return false;
    State::Entry removed;  // destroyed after the lock is released
    std::lock_guard lock(state_->mutex);
    for (auto it = state_->delayed.begin(); it != state_->delayed.end(); ++it) {
        if (it->second.token == token) {
            removed = std::move(it->second);
            state_->delayed.erase(it);
            return true;
        }
    }
    // Delayed work already promoted keeps its token and can still be withdrawn here. The entry
    // being run is in neither container, so it gives false.
    auto ready = std::find_if(state_->ready.begin(), state_->ready.end(),
                              [&](const State::Entry& e) { return e.token == token; });
    if (ready == state_->ready.end()) return false;
    removed = std::move(*ready);
    state_->ready.erase(ready);
    return true;
}

void SerialQueue::runSync(const std::function<void()>& task) {
    if (isCurrent()) {
        task();
        return;
    }
    std::promise<void> finished;
    auto done = finished.get_future();
    {
        double now = Clock::shared()->uptime();
        std::lock_guard lock(state_->mutex);
        state_->promoteDueWork(now);
        // The lambda refers to locals of this frame, so the caller has to block in done.get()
        // until the task has run. Its own catch carries an exception to the caller instead of to
        // the worker's log.
        state_->ready.push_back(State::Entry{0, [&] {
            try {
                task();
                finished.set_value();
            } catch (...) {
                finished.set_exception(std::current_exception());
            }
        }});
    }
    state_->changed.notify_one();
    done.get();
}

bool SerialQueue::isCurrent() const {
    return state_->worker == std::this_thread::get_id();
}

}  // namespace vintrel::foundation
