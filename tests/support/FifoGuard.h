#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// For tests that put a FIFO where a file is expected: a reader that opens it blocks until a
// writer comes, so a broken reader would hang the whole test run. The guard's watchdog plays
// the writer (open and close) if the reader has not returned within a grace period, which
// lets the reader finish so the test can fail instead of hang.
namespace vintrel::test_support {

// Makes a FIFO at `path`; false when it cannot.
inline bool makeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Runs `action` on this thread and answers whether it returned without waiting on the FIFO
// at `fifoPath`. A watchdog thread plays the writer once the grace period is over, which only
// ever happens when the reader is broken.
inline bool returnsWithoutWaitingOn(const std::string& fifoPath, const std::function<void()>& action,
                                    std::chrono::seconds grace = std::chrono::seconds(20)) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false, rescued = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (finished.wait_for(lock, grace, [&] { return done; })) return;
        // Each open-and-close ends one blocked open or read; repeat until the reader gives up.
        while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; })) {
            rescued = true;
            const int fd = ::open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        }
    });
    action();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
    return !rescued;
}

}  // namespace vintrel::test_support
