#pragma once
// Splitting one large pixel job over a few threads: for platform/graphics/*.cpp only.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vintrel::graphics::detail {

// How many bands a job is worth: one (the calling thread alone) below `threshold` units of
// work, else one per hardware thread, at most four, so that a frame's job does not crowd out
// every other thread of the machine.
inline int bandsFor(std::size_t work, std::size_t threshold) {
    if (work < threshold) return 1;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// Splits [0, count) into pieces and calls `run(band, from, to)` for each, from up to `bands`
// threads: band 0 is the calling thread, the others threads of their own. Pieces go to
// whichever thread asks next, so a thread the machine is slow to start finds the work done
// and leaves without the caller waiting for it; the caller returns once every piece is done.
// `run` is called for a band from one thread at a time, possibly several times. A thread that
// cannot be started leaves its share to the others. `run` must not throw (a throw on a band's
// thread ends the program): make every allocation it needs, one per band, before calling.
template <class Run>
void runInBands(int count, int bands, Run&& run) {
    bands = std::clamp(bands, 1, std::max(count, 1));
    if (bands == 1) {
        run(0, 0, count);
        return;
    }
    struct Shared {
        std::mutex mutex;
        std::condition_variable idle;
        int busy = 0;
        bool closed = false;
        std::atomic<int> next{0};
    };
    auto shared = std::make_shared<Shared>();
    const int piece = std::max(1, count / (bands * 4));
    auto work = [&run, count, piece](Shared& state, int band) {
        for (int from = state.next.fetch_add(piece); from < count; from = state.next.fetch_add(piece))
            run(band, from, std::min(count, from + piece));
    };
    for (int band = 1; band < bands; ++band) {
        try {
            // `work` (on the caller's stack) is only reached while the caller waits for `busy`.
            std::thread([shared, band, &work] {
                {
                    const std::lock_guard lock(shared->mutex);
                    if (shared->closed) return;
                    ++shared->busy;
                }
                work(*shared, band);
                {
                    const std::lock_guard lock(shared->mutex);
                    --shared->busy;
                }
                shared->idle.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: the others take its pieces.
        }
    }
    work(*shared, 0);
    std::unique_lock lock(shared->mutex);
    shared->closed = true;
    shared->idle.wait(lock, [&] { return shared->busy == 0; });
}

}  // namespace vintrel::graphics::detail
