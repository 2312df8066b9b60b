#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/graphics/BandsPrivate.h"
#include "platform/graphics/PaintingThreads.h"

namespace vintrel::graphics::detail {
namespace {

// Runs one banded job over `rows`, each row taking `perRow` of work, checks that every row
// was done exactly once and returns whether a helper (a band other than the caller's) did any.
bool expectEveryRowOnce(int rows, std::chrono::microseconds perRow = std::chrono::microseconds(0)) {
    std::vector<std::atomic<int>> done(static_cast<std::size_t>(rows));
    std::atomic<bool> helped = false;
    runInBands(rows, defaultPaintingThreads(), [&](int band, int from, int to) {
        if (band > 0) helped = true;
        for (int row = from; row < to; ++row) {
            const auto until = std::chrono::steady_clock::now() + perRow;
            while (std::chrono::steady_clock::now() < until) {
            }
            done[std::size_t(row)].fetch_add(1, std::memory_order_relaxed);
        }
    }, 3);
    for (int row = 0; row < rows; ++row) EXPECT_EQ(done[std::size_t(row)].load(), 1) << "row " << row;
    return helped;
}

// Jobs come as a frame's draws do: some right after the last one (the helpers still watching
// for more), some after the helpers have gone back to sleep. Every job is done whole, none is
// left waiting for a helper that does not come, and helpers asleep are woken for the next.
TEST(BandWorkers, JobsCloseTogetherAndFarApartAreEachDoneWholeAndShared) {
    const std::chrono::microseconds pauses[] = {std::chrono::microseconds(0), std::chrono::microseconds(40),
                                                std::chrono::milliseconds(2)};
    bool helpedAfterSleeping = false;
    for (int job = 0; job < 90; ++job) {
        const bool afterSleeping = job > 0 && (job - 1) % 3 == 2;
        // Long enough for a helper woken from its sleep to come while the caller still works.
        const bool helped = expectEveryRowOnce(257 + job % 7, std::chrono::microseconds(afterSleeping ? 20 : 0));
        helpedAfterSleeping = helpedAfterSleeping || (afterSleeping && helped);
        std::this_thread::sleep_for(pauses[job % 3]);
    }
    if (defaultPaintingThreads() > 1) {
        EXPECT_TRUE(helpedAfterSleeping) << "no helper came to a job after a pause";
    }
}

// Threads asking at once: one job runs with the helpers, the others are refused them and done
// by their callers alone, whole all the same.
TEST(BandWorkers, JobsAskedForFromSeveralThreadsAtOnceAreEachDoneWhole) {
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 4; ++caller)
        callers.emplace_back([caller] {
            for (int job = 0; job < 60; ++job) {
                expectEveryRowOnce(101 + caller * 13 + job % 5);
                if (job % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    for (auto& caller : callers) caller.join();
}

}  // namespace
}  // namespace vintrel::graphics::detail
