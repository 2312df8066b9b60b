#pragma once
#include <functional>

namespace vintrel::foundation {

// A small pool of worker threads for independent background work (scans, rasters, ranking).
// Tasks may run concurrently and in any order; post results back through MainQueue.
class GlobalQueue {
public:
    using Task = std::function<void()>;

    // Thread-safe. The pool starts on first use and lives until the process ends.
    static void async(Task task);
    // How many workers the pool runs.
    static int workerCount();
    // Waits until no task is queued or running, at most `seconds`; true when the pool is idle.
    // A process ends through this, so that no task is still running while the program's
    // static objects (and the toolkit's) are destroyed.
    static bool waitUntilIdle(double seconds);
};

}  // namespace vintrel::foundation
