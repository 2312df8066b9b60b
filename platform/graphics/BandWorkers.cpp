#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
    std::condition_variable finished;  // the last helper left a job
    int threads = 0;
    bool started = false;
    bool busy = false;                 // a caller is inside run()
    // Counts the jobs posted: changed under the lock, read without it by helpers watching.
    std::atomic<std::uint64_t> job{0};
    int sleeping = 0;                  // helpers blocked on `wake`
    const std::function<void(int)>* work = nullptr;  // the job helpers may still join
    int wanted = 0;                    // helpers the job asks for
    int joined = 0;
    std::atomic<int> running{0};       // changed under the lock, read without it while waiting
};

namespace {

// A frame draws many large pictures one after another, a fraction of a millisecond apart. A
// helper woken from its condition for each took tens of microseconds to come (more on a busy
// or virtual machine), and came late to a job more than once in a frame; one that waits this
// long after a job, watching for the next, joins it at once. Past it the helper parks: a
// launcher that draws nothing still uses no processor time.
constexpr auto watchedAfterAJob = std::chrono::microseconds(250);

// Whether the system has lately taken this thread off its core for others, in most of the
// looks: then the cores have more work than they can take, and a thread watching for work
// only takes time from the one the frame waits on. Now and then (the window system drawing,
// another program's timer) is not busy.
bool coresAreBusy() {
    thread_local long lastTaken = -1;
    thread_local double takenLately = 0;  // of the recent looks, the share that found it taken
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0) return true;
    const bool taken = lastTaken >= 0 && usage.ru_nivcsw > lastTaken;
    lastTaken = usage.ru_nivcsw;
    takenLately = takenLately * 0.8 + (taken ? 0.2 : 0.0);
    return takenLately > 0.5;
}

// Until `ready()` or the time is up; true when `ready()`. Not at all when the cores are busy.
template <typename Ready>
bool watchFor(Ready ready, std::chrono::microseconds limit) {
    if (coresAreBusy()) return ready();
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= until) return ready();
    }
}

void helperLoop(BandWorkers::State& state) {
    // Named, so that a profile tells the frame's helpers from Qt's and the blur levels' threads.
    pthread_setname_np(pthread_self(), "vintrel.bands");
    std::uint64_t seen = 0;
    std::unique_lock lock(state.mutex);
    for (;;) {
        if (state.job == seen) {
            lock.unlock();
            watchFor([&] { return state.job.load(std::memory_order_acquire) != seen; }, watchedAfterAJob);
            lock.lock();
            ++state.sleeping;
            state.wake.wait(lock, [&] { return state.job != seen; });
            --state.sleeping;
        }
        seen = state.job;
        if (!state.work || state.joined >= state.wanted) continue;
        const auto& work = *state.work;
        const int band = ++state.joined;
        state.running.fetch_add(1, std::memory_order_relaxed);
        lock.unlock();
        work(band);
        lock.lock();
        if (state.running.fetch_sub(1, std::memory_order_acq_rel) == 1) state.finished.notify_all();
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
    bool wakes = false;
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
        state.job.fetch_add(1, std::memory_order_release);
        wakes = state.sleeping > 0;
    }
    if (wakes) state.wake.notify_all();
    work(0);
    {
        // A helper not yet come stays out of this job: `work` lives only until this returns.
        const std::lock_guard lock(state.mutex);
        state.work = nullptr;
    }
    // The helpers in the job end about when this thread does.
    watchFor([&] { return state.running.load(std::memory_order_acquire) == 0; }, watchedAfterAJob);
    std::unique_lock lock(state.mutex);
    state.finished.wait(lock, [&] { return state.running.load(std::memory_order_acquire) == 0; });
    state.busy = false;
    return true;
}

}  // namespace detail
}  // namespace vintrel::graphics
