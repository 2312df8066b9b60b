#pragma once
// Splitting one large pixel job over a few threads: for platform/graphics/*.cpp only.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/graphics/PaintingThreads.h"

namespace vintrel::graphics::detail {

// How many bands a job is worth: one (the calling thread alone) below `threshold` units of
// work, else one per painting thread (see PaintingThreads.h).
inline int bandsFor(std::size_t work, std::size_t threshold) {
    if (work < threshold) return 1;
    return defaultPaintingThreads();
}

// A few threads kept for the whole process, started by the first job that asks for them. After
// a job they watch a quarter of a millisecond for the next (unless the cores are busy with
// other work), then park on a condition: a launcher that draws nothing, shown or hidden, costs
// no processor time. One job at a time: a job asked for while another runs, or from inside a
// job, is left to its caller alone.
class BandWorkers {
public:
    static BandWorkers& shared();
    // Calls `work(band)` on the calling thread as band 0 and on up to `helpers` kept threads
    // as bands 1…, and returns once every call has returned. False, having called nothing,
    // when the threads are busy with another job (or none could be started): the caller does
    // the work alone. A thread that comes late to a job may be left out of it, so `work` must
    // take its share of the job from what is left, not from its band.
    bool run(int helpers, const std::function<void(int band)>& work);

    struct State;

private:
    BandWorkers();
    State* state_;
};

// Splits [0, count) into pieces and calls `run(band, from, to)` for each, from up to `bands`
// threads: band 0 is the calling thread, the others kept threads (see BandWorkers). Pieces go
// to whichever thread asks next, so a thread the machine is slow to wake finds the work done
// and the caller does not wait for it; the caller returns once every piece is done. `run` is
// called for a band from one thread at a time, possibly several times, and must not throw (a
// throw on a kept thread ends the program): make every allocation it needs, one per band,
// before calling. `piece` rows at a time, or a share that keeps every thread busy when 0.
template <class Run>
void runInBands(int count, int bands, Run&& run, int piece = 0) {
    bands = std::clamp(std::min(bands, paintingThreads()), 1, std::max(count, 1));
    if (bands == 1) {
        run(0, 0, count);
        return;
    }
    if (piece <= 0) piece = std::max(1, count / (bands * 4));
    std::atomic<int> next{0};
    const std::function<void(int)> work = [&run, &next, count, piece](int band) {
        for (int from = next.fetch_add(piece); from < count; from = next.fetch_add(piece))
            run(band, from, std::min(count, from + piece));
    };
    if (!BandWorkers::shared().run(bands - 1, work)) work(0);
}

}  // namespace vintrel::graphics::detail
