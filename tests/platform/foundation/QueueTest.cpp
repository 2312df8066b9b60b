/*
 * Checks the order, timing, cancellation and error handling of the main, serial and global queues.
 * The fixture puts in a manual clock, so delayed work falls due only when a test advances the
 * time, and it collects log lines to show where a task's exception went. Main queue work runs when
 * a test calls drain or runTurn; the serial and global queues have threads of their own, so those
 * tests wait with sync or a promise before they look at results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SerialQueue.h"

using namespace vintrel::foundation;

namespace {

// Clock, main queue, wake-up hook and log handler are shared by the whole process, so each test
// starts from a known state and puts them back at the end.
class QueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setShared(clock_);
        MainQueue::discardAll();
        // The handler captures this, so TearDown has to remove it before the fixture is destroyed.
        // logged_ has no lock: a test whose tasks log on another thread must sync before reading
        // it.
        setLogHandler([this](std::string_view line) { logged_.emplace_back(line); });
    }
    void TearDown() override {
        MainQueue::discardAll();
        MainQueue::setWakeUpHook(nullptr);
        Clock::setShared(nullptr);
        setLogHandler(nullptr);
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::vector<std::string> logged_;
};

TEST_F(QueueTest, MainQueueRunsPostsInOrderOnlyWhenDrained) {
    std::vector<int> order;
    MainQueue::post([&] { order.push_back(1); });
    MainQueue::post([&] {
        order.push_back(2);
        MainQueue::post([&] { order.push_back(4); });  // posted while draining: runs in the same drain
    });
    MainQueue::post([&] { order.push_back(3); });
    EXPECT_TRUE(order.empty());
    // Zero means that something is due now; a negative result, as at the end of this test, means
    // that nothing is waiting.
    EXPECT_EQ(MainQueue::secondsUntilNextDue(), 0);
    EXPECT_EQ(MainQueue::drain(), 4);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(MainQueue::drain(), 0);
    EXPECT_LT(MainQueue::secondsUntilNextDue(), 0);
}

TEST_F(QueueTest, MainQueueDelayedWorkFollowsTheClock) {
    std::vector<std::string> ran;
    MainQueue::postAfter(0.5, [&] { ran.push_back("b"); });
    MainQueue::postAfter(0.25, [&] { ran.push_back("a"); });
    MainQueue::postAfter(0.5, [&] { ran.push_back("c"); });  // same deadline: posting order
    auto cancelled = MainQueue::postAfter(0.3, [&] { ran.push_back("cancelled"); });

    EXPECT_DOUBLE_EQ(MainQueue::secondsUntilNextDue(), 0.25);
    EXPECT_EQ(MainQueue::drain(), 0);
    clock_->advance(0.2499);
    EXPECT_EQ(MainQueue::drain(), 0);
    clock_->advance(0.0001);
    EXPECT_EQ(MainQueue::drain(), 1);
    // cancel returns true only while the task is still pending, so the second call with the same
    // token returns false.
    EXPECT_TRUE(MainQueue::cancel(cancelled));
    EXPECT_FALSE(MainQueue::cancel(cancelled));
    // 0 stands for no task, which lets the debounce test below cancel before it has posted
    // anything.
    EXPECT_FALSE(MainQueue::cancel(0));
    clock_->advance(10);
    EXPECT_EQ(MainQueue::drain(), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
}

// A frame books the next one a period ahead and then paints, posted to run at once; a paint
// longer than the period finds the next frame due when it ends. The event loop's turn must
// still end there, or the window system's events wait behind every late frame.
TEST_F(QueueTest, MainQueueTurnLeavesWorkThatFellDueDuringItForTheNextTurn) {
    std::vector<std::string> ran;
    int frames = 0;
    std::function<void()> frame = [&] {
        ran.push_back("frame");
        // The function captures itself by reference, so this local must be alive whenever a queued
        // copy runs. The first two frames book a successor, the third does not.
        if (++frames < 3) MainQueue::postAfter(1.0 / 60, frame);
        MainQueue::post([&] {
            ran.push_back("paint");
            clock_->advance(0.02);
        });
    };
    MainQueue::postAfter(1.0 / 60, frame);
    clock_->advance(1.0 / 60);

    // The frame runs at 1/60 s and books the next for about 0.033 s. Its paint moves the clock to
    // about 0.037 s, so that frame is already due, yet the turn ends after two tasks.
    EXPECT_EQ(MainQueue::runTurn(), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"frame", "paint"}));
    EXPECT_EQ(MainQueue::secondsUntilNextDue(), 0);
    EXPECT_EQ(MainQueue::runTurn(), 2);
    EXPECT_EQ(ran.size(), 4u);

    // Tests' drain still runs everything due, however long it keeps falling due.
    EXPECT_EQ(MainQueue::drain(), 2);
    EXPECT_EQ(ran.size(), 6u);
    EXPECT_LT(MainQueue::secondsUntilNextDue(), 0);
}

TEST_F(QueueTest, MainQueueDebounceByCancelAndRepost) {
    int saves = 0;
    MainQueue::Token pending = 0;
    // Each repost starts the 0.25 s wait again and only 0.02 s pass between them, so no save falls
    // due in the loop although 0.2 s go by in all.
    for (int i = 0; i < 10; ++i) {
        MainQueue::cancel(pending);
        pending = MainQueue::postAfter(0.25, [&] { ++saves; });
        clock_->advance(0.02);
        MainQueue::drain();
    }
    EXPECT_EQ(saves, 0);
    clock_->advance(0.25);
    MainQueue::drain();
    EXPECT_EQ(saves, 1);
}

TEST_F(QueueTest, MainQueueWakesTheLoopFromOtherThreadsAndSurvivesThrowingTasks) {
    std::atomic<int> wakeUps{0};
    MainQueue::setWakeUpHook([&] { ++wakeUps; });
    std::thread worker([] {
        EXPECT_FALSE(MainQueue::isMainThread());
        MainQueue::post([] { throw std::runtime_error("boom"); });
        MainQueue::postAfter(1, [] {});
    });
    worker.join();
    // Immediate and delayed posts each wake the loop, since either can change how long it may
    // sleep.
    EXPECT_EQ(wakeUps.load(), 2);
    EXPECT_TRUE(MainQueue::isMainThread());
    // The throwing task counts as run, and the other is still a second away.
    EXPECT_EQ(MainQueue::drain(), 1);
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("boom"), std::string::npos);
}

TEST_F(QueueTest, SerialQueueRunsInOrderOnItsOwnThreadAndSyncWaits) {
    SerialQueue queue("tessival.vintrel.test");
    EXPECT_EQ(queue.label(), "tessival.vintrel.test");
    std::vector<int> order;  // touched only on the queue, read after sync
    for (int i = 0; i < 100; ++i) queue.async([&, i] { order.push_back(i); });
    // sync takes its turn behind the hundred tasks, so order can be read without a lock once it
    // returns.
    bool onQueue = queue.sync([&] { return queue.isCurrent(); });
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue.isCurrent());
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);

    // sync from inside the queue runs at once instead of deadlocking.
    int nested = queue.sync([&] { return queue.sync([] { return 7; }); });
    EXPECT_EQ(nested, 7);
}

TEST_F(QueueTest, SerialQueueSyncRethrowsAndTheQueueGoesOn) {
    SerialQueue queue("test.errors");
    queue.async([] { throw std::runtime_error("async failure"); });
    // An exception under sync goes to the caller and not to the log, so the one line logged below
    // belongs to the async task.
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("save failed"); }), std::runtime_error);
    EXPECT_EQ(queue.sync([] { return std::string("still running"); }), "still running");
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("async failure"), std::string::npos);
}

TEST_F(QueueTest, SerialQueueDelayedWorkRunsWhenTheClockSaysSo) {
    SerialQueue queue("test.delayed");
    std::vector<std::string> ran;
    queue.asyncAfter(0.25, [&] { ran.push_back("save"); });
    auto cancelled = queue.asyncAfter(0.25, [&] { ran.push_back("cancelled"); });
    queue.asyncAfter(1, [&] { ran.push_back("later"); });
    queue.async([&] { ran.push_back("now"); });

    // sync without a task is a barrier: work already due has run when it returns, and delayed work
    // is not waited for.
    queue.sync();
    EXPECT_EQ(ran, std::vector<std::string>{"now"});
    EXPECT_TRUE(queue.cancel(cancelled));
    EXPECT_FALSE(queue.cancel(cancelled));

    // Advancing the clock makes the save due, and the sync after it gives the queue's thread time
    // to run it.
    clock_->advance(0.25);
    queue.sync();
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "save"}));
    clock_->advance(1);
    queue.sync();
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "save", "later"}));
}

TEST_F(QueueTest, SerialQueueDestructionFinishesQueuedWorkAndDropsDelayedWork) {
    std::vector<int> ran;
    std::mutex mutex;
    {
        SerialQueue queue("test.teardown");
        // The tasks refer to ran and mutex, which are declared outside the block so that they
        // outlive the queue.
        for (int i = 0; i < 20; ++i) queue.async([&, i] { std::lock_guard lock(mutex); ran.push_back(i); });
        queue.asyncAfter(5, [&] { std::lock_guard lock(mutex); ran.push_back(-1); });
    }
    EXPECT_EQ(ran.size(), 20u);
    EXPECT_EQ(std::count(ran.begin(), ran.end(), -1), 0);

    // The last owner released from a task on the queue itself must not deadlock.
    auto owned = std::make_shared<SerialQueue>("test.self");
    std::promise<void> released;
    // The task owns a reference to the queue it runs on, and mutable lets it reset that copy.
    owned->async([queue = owned, &released]() mutable {
        queue.reset();
        released.set_value();
    });
    owned.reset();
    // The task uses the local promise, so the test may not end before it is fulfilled.
    released.get_future().wait();
}

TEST_F(QueueTest, GlobalQueueRunsEveryTask) {
    constexpr int count = 64;
    std::atomic<int> done{0};
    std::promise<void> all;
    for (int i = 0; i < count; ++i) {
        GlobalQueue::async([&] {
            // The atomic increment gives each task a different number, so exactly one sees 64. A
            // second set_value would throw.
            if (++done == count) all.set_value();
        });
    }
    all.get_future().wait();
    EXPECT_EQ(done.load(), count);
    EXPECT_GE(GlobalQueue::workerCount(), 2);
}

// The end of the process waits for a task still running, and only for as long as it is given.
TEST_F(QueueTest, GlobalQueueIsIdleOnceItsRunningTaskEnds) {
    std::promise<void> started, release;
    auto released = release.get_future().share();
    GlobalQueue::async([&started, released] {
        started.set_value();
        released.wait();
    });
    // Without this wait the idle check could come before the task has started.
    started.get_future().wait();
    EXPECT_FALSE(GlobalQueue::waitUntilIdle(0.01));
    release.set_value();
    // Thirty seconds is only the upper bound, since the call returns once the task has ended.
    EXPECT_TRUE(GlobalQueue::waitUntilIdle(30));
}

}  // namespace
