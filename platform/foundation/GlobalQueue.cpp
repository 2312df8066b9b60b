#include "platform/foundation/GlobalQueue.h"

#include <algorithm>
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

private:
    void run() {
        for (;;) {
            GlobalQueue::Task task;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            try {
                task();
            } catch (const std::exception& e) {
                log(std::string("Background task failed: ") + e.what());
            } catch (...) {
                log("Background task failed with an unknown error");
            }
        }
    }

    int count_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<GlobalQueue::Task> tasks_;
};

Pool& pool() {
    // Leaked on purpose: workers may still be running while static destructors run at exit.
    static Pool* instance = new Pool;
    return *instance;
}

}  // namespace

void GlobalQueue::async(Task task) {
    if (task) pool().add(std::move(task));
}

int GlobalQueue::workerCount() { return pool().count(); }

}  // namespace vintrel::foundation
