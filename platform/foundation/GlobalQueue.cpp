/*
 * Runs tasks on a few detached worker threads fed from one first-in, first-out queue. The static
 * calls reach a single pool, created on first use; one mutex guards its queue and its count of
 * running tasks, and one condition wakes workers while the other wakes threads waiting for
 * idleness.
 */
#include "platform/foundation/GlobalQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>

#include "platform/foundation/Log.h"

namespace vintrel::foundation {

namespace {

class Pool {
public:
    Pool() {
        unsigned hardware = std::thread::hardware_concurrency();
        // hardware_concurrency() may return 0 when unknown, which gives 2 workers; 16 cores give
        // 4.
        count_ = static_cast<int>(std::clamp(hardware, 2u, 4u));
        for (int i = 0; i < count_; ++i) {
            std::thread worker([this] { run(); });
            pthread_setname_np(worker.native_handle(), "vintrel.global");
            // The pool is never destroyed, so its workers never outlive it.
            worker.detach();
        }
    }

    void add(GlobalQueue::Task task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        changed_.notify_one();
    }

    int count() const { return count_; }

    // Called from inside a task, this can only time out, because that task counts as running.
    bool waitUntilIdle(double seconds) {
        std::unique_lock lock(mutex_);
        return idle_.wait_for(lock, std::chrono::duration<double>(std::max(0.0, seconds)),
                              [this] { return tasks_.empty() && running_ == 0; });
    }

private:
    void run() {
        for (;;) {
            GlobalQueue::Task task;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
                // Counted under the lock that takes the task off the queue; otherwise a waiter
                // could see an empty queue and no running task in between.
                ++running_;
            }
            // An exception leaving a thread's function would end the process, so it is logged here
            // and the worker carries on.
            try {
                task();
            } catch (const std::exception& e) {
                log(std::string("Background task failed: ") + e.what());
            } catch (...) {
                log("Background task failed with an unknown error");
            }
            // The task's captures go before it counts as done.
            task = nullptr;
            {
                std::lock_guard lock(mutex_);
                --running_;
            }
            idle_.notify_all();
        }
    }

    int count_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable idle_;
    std::deque<GlobalQueue::Task> tasks_;
    int running_ = 0;
};

// Lets waitUntilIdle() answer true without starting a pool just to find it idle.
std::atomic<bool> poolStarted{false};

Pool& pool() {
    // Leaked on purpose: workers may still be running while static destructors run at exit.
    static Pool* instance = [] {
        poolStarted = true;
        return new Pool;
    }();
    return *instance;
}

}  // namespace

void GlobalQueue::async(Task task) {
    // An empty function is dropped here, before it can start the pool.
    if (task) pool().add(std::move(task));
}

int GlobalQueue::workerCount() { return pool().count(); }

bool GlobalQueue::waitUntilIdle(double seconds) { return !poolStarted || pool().waitUntilIdle(seconds); }

}  // namespace vintrel::foundation
