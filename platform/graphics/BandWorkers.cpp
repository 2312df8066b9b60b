#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/graphics/BandsPrivate.h"
#include "platform/graphics/PaintingThreads.h"

namespace vintrel::graphics {

namespace {
constexpr unsigned mostPaintingThreads = 8;
std::atomic<unsigned long long> drawsShared{0};

std::atomic<int>& allowedThreads() {
    static std::atomic<int> allowed{defaultPaintingThreads()};
    return allowed;
}
}  // namespace

int defaultPaintingThreads() {
    // Read once: the C library reads the count from the system's files on every call, and
    // every large draw asks.
    static const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, mostPaintingThreads));
    return threads;
}

void setPaintingThreads(int threads) { allowedThreads() = std::clamp(threads, 1, defaultPaintingThreads()); }
int paintingThreads() { return allowedThreads(); }
unsigned long long sharedDraws() { return drawsShared; }

namespace detail {

struct BandWorkers::State {
    std::mutex mutex;
    std::condition_variable wake;      // a job is posted
    std::condition_variable finished;  // a helper left a job
    int threads = 0;
    bool started = false;
    bool busy = false;                 // a caller is inside run()
    std::uint64_t job = 0;             // counts the jobs posted
    const std::function<void(int)>* work = nullptr;  // the job helpers may still join
    int wanted = 0;                    // helpers the job asks for
    int joined = 0;
    int running = 0;
};

namespace {

void helperLoop(BandWorkers::State& state) {
    // Named, so that a profile tells the frame's helpers from Qt's and the blur levels' threads.
    pthread_setname_np(pthread_self(), "vintrel.bands");
    std::uint64_t seen = 0;
    std::unique_lock lock(state.mutex);
    for (;;) {
        state.wake.wait(lock, [&] { return state.job != seen; });
        seen = state.job;
        if (!state.work || state.joined >= state.wanted) continue;
        const auto& work = *state.work;
        const int band = ++state.joined;
        ++state.running;
        lock.unlock();
        work(band);
        lock.lock();
        --state.running;
        state.finished.notify_all();
    }
}

}  // namespace

BandWorkers::BandWorkers() : state_(new State) {}

BandWorkers& BandWorkers::shared() {
    // Never destroyed: its threads stay parked until the process ends.
    static auto* workers = new BandWorkers();
    return *workers;
}

bool BandWorkers::run(int helpers, const std::function<void(int band)>& work) {
    State& state = *state_;
    {
        const std::lock_guard lock(state.mutex);
        if (state.busy || helpers <= 0) return false;
        if (!state.started) {
            state.started = true;
            const int wanted = defaultPaintingThreads() - 1;
            for (int i = 0; i < wanted; ++i) {
                try {
                    std::thread([&state] { helperLoop(state); }).detach();
                    ++state.threads;
                } catch (const std::system_error&) {
                    break;  // fewer helpers, or none
                }
            }
        }
        if (state.threads == 0) return false;
        state.busy = true;
        ++drawsShared;
        state.work = &work;
        state.wanted = std::min(helpers, state.threads);
        state.joined = 0;
        ++state.job;
    }
    state.wake.notify_all();
    work(0);
    std::unique_lock lock(state.mutex);
    // A helper not yet awake stays out of this job: `work` lives only until this returns.
    state.work = nullptr;
    state.finished.wait(lock, [&] { return state.running == 0; });
    state.busy = false;
    return true;
}

}  // namespace detail
}  // namespace vintrel::graphics
