#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/foundation/MainQueue.h"

namespace vintrel::test_support {

// Drains the main queue as work arrives from other threads, until `done` holds. The deadline
// only keeps a broken peer from hanging the run; nothing here waits on time.
template <typename Done>
bool drainUntil(Done done, std::chrono::seconds deadlineAfter = std::chrono::seconds(20)) {
    using foundation::MainQueue;
    std::mutex mutex;
    std::condition_variable arrived;
    bool pending = false;
    MainQueue::setWakeUpHook([&] {
        std::lock_guard lock(mutex);
        pending = true;
        arrived.notify_one();
    });
    const auto deadline = std::chrono::steady_clock::now() + deadlineAfter;
    bool result = false;
    for (;;) {
        MainQueue::drain();
        if ((result = done())) break;
        std::unique_lock lock(mutex);
        if (!arrived.wait_until(lock, deadline, [&] { return pending; })) break;
        pending = false;
    }
    MainQueue::setWakeUpHook(nullptr);
    return result;
}

}  // namespace vintrel::test_support
