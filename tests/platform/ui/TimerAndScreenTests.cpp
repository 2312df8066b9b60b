#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "UiTestSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Timer.h"

namespace vintrel::ui::test {
namespace {

using foundation::MainQueue;

class TimerTest : public UiTest {
protected:
    void advance(double s) {
        clock->advance(s);
        MainQueue::drain();
    }
};

TEST_F(TimerTest, RepeatingTimerKeepsItsBeatAndSkipsMissedBeats) {
    std::vector<double> fired;
    const double start = clock->uptime();
    auto timer = Timer::scheduled(1.0, true, [&](Timer&) { fired.push_back(clock->uptime() - start); });
    advance(0.5);
    EXPECT_TRUE(fired.empty());
    advance(0.6);  // 1.1
    advance(1.0);  // 2.1
    ASSERT_EQ(fired.size(), 2u);
    // A stall of several beats gives one late fire, then the original grid again.
    advance(3.5);  // 5.6
    ASSERT_EQ(fired.size(), 3u);
    advance(0.3);  // 5.9: next beat is 6.0
    EXPECT_EQ(fired.size(), 3u);
    advance(0.11);  // just past 6.0, whatever rounding the clock's running total carries
    EXPECT_EQ(fired.size(), 4u);
    timer->invalidate();
    advance(5);
    EXPECT_EQ(fired.size(), 4u);
}

TEST_F(TimerTest, OneShotFiresOnceAndATimerMayInvalidateItselfWhileFiring) {
    int once = 0, selfStopping = 0;
    std::weak_ptr<Timer> weakOnce = Timer::scheduled(0.2, false, [&](Timer&) { ++once; });
    Timer::scheduled(0.1, true, [&](Timer& t) {
        if (++selfStopping == 2) t.invalidate();
    });
    advance(1.0);
    for (int i = 0; i < 10; ++i) advance(0.1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(selfStopping, 2);
    // Nothing keeps a finished timer alive.
    MainQueue::drain();
    EXPECT_TRUE(weakOnce.expired());
}

TEST_F(TimerTest, NonFiniteOrTinyIntervalsDoNotSpin) {
    int count = 0;
    auto timer = Timer::scheduled(std::nan(""), true, [&](Timer&) { ++count; });
    EXPECT_GT(timer->interval(), 0);
    advance(0.001);
    EXPECT_LE(count, 11);
    timer->invalidate();
}

// The system's drag runs an event loop of its own from inside a main-queue task until the
// drop. Timers and animations falling due meanwhile must run from that loop, with nothing
// else posted to wake the queue.
TEST(MainQueueUnderTheEventLoop, DelayedWorkFallingDueWhileATaskRunsALoopOfItsOwnRunsFromThatLoop) {
    Application::shared();
    foundation::Clock::setShared(nullptr);
    MainQueue::drain();
    QEventLoop outer;
    QTimer::singleShot(5000, &outer, &QEventLoop::quit);
    QEventLoop* running = nullptr;
    bool ranInsideTheLoop = false, done = false;
    // Both are posted before the task runs; the task is delayed too, so the pump's timer has
    // fired and is idle when it starts its loop, and nothing posts while it loops.
    MainQueue::postAfter(0.01, [&] {
        QEventLoop loop;
        running = &loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        running = nullptr;
        done = true;
        outer.quit();
    });
    MainQueue::postAfter(0.03, [&] {
        ranInsideTheLoop = running != nullptr;
        if (running) running->quit();
    });
    // Only the event loop runs the queue here: a drain of our own could run the task instead.
    outer.exec();
    EXPECT_TRUE(done);
    EXPECT_TRUE(ranInsideTheLoop);
}

TEST(ScreenTest, ConvertsBetweenBottomUpPointsAndTopDownWindowSystemCoordinates) {
    Screen primary;
    primary.frame = {0, 0, 1000, 800};
    Screen above;  // a second screen placed above the primary one
    above.frame = {0, 800, 500, 400};
    Screen::setProvider([&] { return std::vector<Screen>{primary, above}; });
    struct Case {
        graphics::Rect bottomUp;
        graphics::Rect topDown;
    };
    const Case cases[] = {
        {{0, 0, 1000, 800}, {0, 0, 1000, 800}},
        {{10, 20, 30, 40}, {10, 740, 30, 40}},
        {{0, 800, 500, 400}, {0, -400, 500, 400}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Screen::toTopDown(c.bottomUp), c.topDown);
        EXPECT_EQ(Screen::fromTopDown(c.topDown), c.bottomUp);
    }
    EXPECT_EQ(Screen::toTopDown(graphics::Point{5, 790}), (graphics::Point{5, 10}));
    ASSERT_TRUE(Screen::main().has_value());
    EXPECT_EQ(Screen::main()->frame, primary.frame);
    Screen::setProvider([] { return std::vector<Screen>{}; });
    EXPECT_FALSE(Screen::main().has_value());
    Screen::setProvider(nullptr);
}

}  // namespace
}  // namespace vintrel::ui::test
