#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "UiTestSupport.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/SpringDriver.h"

namespace vintrel::ui::test {
namespace {

constexpr double frame = 1.0 / 60;

// A driver with recording callbacks; frames come as the test moves the manual clock.
class SpringDriverTest : public UiTest {
protected:
    std::vector<double> changes;
    int settled = 0;

    std::shared_ptr<SpringDriver> makeDriver(double value, SpringTiming timing = {}) {
        SpringDriver::Options options;
        options.timing = timing;
        options.onChange = [this](double v) { changes.push_back(v); };
        options.onSettled = [this] { ++settled; };
        return SpringDriver::create(value, options);
    }
    void nextFrame() {
        clock->advance(frame);
        foundation::MainQueue::drain();
    }
    // Frames until `driver` settles; fails past ten seconds.
    int framesUntilSettled(const SpringDriver& driver) {
        int frames = 0;
        while (!driver.isSettled() && frames < 600) {
            nextFrame();
            ++frames;
        }
        EXPECT_TRUE(driver.isSettled());
        return frames;
    }
};

// From rest, a run is SpringTiming's curve between the two values, for springs that
// overshoot, that are critically damped and that creep, at any speed; it ends exactly on the
// target, once.
TEST_F(SpringDriverTest, ARunFromRestFollowsTheTimingsCurve) {
    const SpringTiming timings[] = {{}, {0.4, 0.5, 1}, {0.3, 1, 1}, {0.5, 1.6, 1}, {0.55, 0.825, 2}};
    for (const SpringTiming& timing : timings) {
        SCOPED_TRACE(testing::Message() << timing.response << " " << timing.dampingFraction << " " << timing.speed);
        changes.clear();
        settled = 0;
        auto driver = makeDriver(10, timing);
        driver->animate(30);
        for (int i = 1; i <= 12; ++i) {
            nextFrame();
            EXPECT_NEAR(driver->value(), 10 + 20 * timing.valueAt(i * frame), 1e-9);
        }
        EXPECT_EQ(settled, 0);
        framesUntilSettled(*driver);
        EXPECT_EQ(driver->value(), 30);
        EXPECT_EQ(driver->velocity(), 0);
        EXPECT_EQ(changes.back(), 30);
        EXPECT_EQ(settled, 1);
        const auto heard = changes.size();
        nextFrame();
        EXPECT_EQ(changes.size(), heard) << "no frames after settling";
    }
}

// A new target starts from the value on screen with its velocity: sent back while rising, the
// value keeps rising for a moment before it turns, and only the last run settles. Sent again
// to the same target, the motion goes on as if nothing happened.
TEST_F(SpringDriverTest, ANewTargetStartsFromTheValueAndVelocityOnScreen) {
    auto driver = makeDriver(0);
    driver->animate(1);
    for (int i = 0; i < 6; ++i) nextFrame();
    const double value = driver->value(), velocity = driver->velocity();
    ASSERT_GT(velocity, 0);
    driver->animate(0);
    EXPECT_DOUBLE_EQ(driver->value(), value);
    EXPECT_DOUBLE_EQ(driver->velocity(), velocity);
    nextFrame();
    EXPECT_GT(driver->value(), value) << "still rising";
    framesUntilSettled(*driver);
    EXPECT_EQ(driver->value(), 0);
    EXPECT_EQ(settled, 1);

    auto steady = makeDriver(0);
    auto resent = makeDriver(0);
    steady->animate(1);
    resent->animate(1);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        nextFrame();
        if (i % 7 == 3) resent->animate(1);
        EXPECT_NEAR(resent->value(), steady->value(), 1e-9);
    }
}

// Already at rest on the target a run settles at once; setValue and stop end a run without
// settling it; a target that is not finite changes nothing; a driver let go of in its own
// callback ends quietly.
TEST_F(SpringDriverTest, RestStopAndBadTargets) {
    auto driver = makeDriver(0.5);
    driver->animate(0.5);
    EXPECT_EQ(settled, 1);
    EXPECT_TRUE(driver->isSettled());

    driver->animate(std::numeric_limits<double>::quiet_NaN());
    driver->animate(std::numeric_limits<double>::infinity());
    EXPECT_TRUE(driver->isSettled());
    EXPECT_EQ(driver->target(), 0.5);

    driver->animate(1);
    nextFrame();
    driver->setValue(0.25);
    EXPECT_TRUE(driver->isSettled());
    EXPECT_EQ(changes.back(), 0.25);
    driver->animate(0);
    nextFrame();
    const double stoppedAt = driver->value();
    driver->stop();
    for (int i = 0; i < 60; ++i) nextFrame();
    EXPECT_EQ(driver->value(), stoppedAt);
    EXPECT_EQ(driver->velocity(), 0);
    EXPECT_EQ(settled, 1);

    std::shared_ptr<SpringDriver> held;
    SpringDriver::Options options;
    options.onSettled = [&] { held.reset(); };
    held = SpringDriver::create(0, options);
    std::weak_ptr<SpringDriver> weak = held;
    held->animate(1);
    for (int i = 0; i < 600 && !weak.expired(); ++i) nextFrame();
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace vintrel::ui::test
