#pragma once
// Splitting one large pixel job over a few threads: for platform/graphics/*.cpp only.
#include <algorithm>
#include <cstdint>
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

// Splits [0, count) into `bands` consecutive ranges and calls `run(band, from, to)` for each:
// band 0 on the calling thread, the others on threads of their own, all joined before this
// returns. A thread that cannot be started leaves its band to the calling thread. `run` must
// not throw (a throw on a band's thread ends the program): make every allocation it needs,
// one per band, before calling.
template <class Run>
void runInBands(int count, int bands, Run&& run) {
    bands = std::clamp(bands, 1, std::max(count, 1));
    auto from = [&](int band) { return int(std::int64_t(count) * band / bands); };
    std::vector<std::thread> workers;
    workers.reserve(std::size_t(bands));
    for (int band = 1; band < bands; ++band) {
        auto runBand = [&run, band, begin = from(band), end = from(band + 1)] { run(band, begin, end); };
        try {
            workers.emplace_back(runBand);
        } catch (const std::system_error&) {
            runBand();  // no thread to be had: this one does the band
        }
    }
    run(0, 0, from(1));
    for (auto& worker : workers) worker.join();
}

}  // namespace vintrel::graphics::detail
