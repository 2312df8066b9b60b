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
};

}  // namespace vintrel::foundation
