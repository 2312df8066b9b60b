#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayersTestSupport.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/FrameTicker.h"
#include "platform/layers/Layer.h"

namespace vintrel::layers {
namespace {

class FrameTickerTest : public testing::ManualTimeTest {
protected:
    // Asks for frames, each noting in `times` when it ran.
    FrameTicker::Token noteFrames() {
        return FrameTicker::shared().requestFrames([this](double) { times.push_back(now()); });
    }
    static double period() { return 1.0 / FrameTicker::shared().refreshRate(); }
    std::vector<double> times;
};

TEST_F(FrameTickerTest, RunsWhileAnimatingOrAskedAndStopsAfterwards) {
    auto& ticker = FrameTicker::shared();
    advance(1);  // let frames owed by earlier changes run out
    int observed = 0, requested = 0;
    auto observer = ticker.addFrameObserver([&](double) { ++observed; });
    advance(0.5);
    EXPECT_FALSE(ticker.isRunning());
    EXPECT_EQ(observed, 0) << "an observer alone does not start frames";

    auto request = ticker.requestFrames([&](double) { ++requested; });
    for (int i = 0; i < 6; ++i) advance(1.0 / 60);
    EXPECT_GE(requested, 5);
    EXPECT_EQ(observed, requested);
    ticker.remove(request);
    advance(0.1);
    EXPECT_FALSE(ticker.isRunning());

    auto layer = Layer::create();
    auto fade = BasicAnimation::create("opacity");
    fade->setDuration(0.1);
    layer->addAnimation(fade, "fade");
    EXPECT_TRUE(ticker.isRunning());
    int before = observed;
    for (int i = 0; i < 12; ++i) advance(1.0 / 60);
    EXPECT_GE(observed - before, 6);
    EXPECT_FALSE(layer->hasAnimations());
    advance(0.1);
    EXPECT_FALSE(ticker.isRunning());
    ticker.remove(observer);
}

// A frame moves things, then draws them, puts the drawing on screen, then runs what waits for
// that: a window drawn before a motion's step showed it a frame after another window drawn later.
TEST_F(FrameTickerTest, AFrameMovesThingsThenDrawsThemThenRunsWhatWaitsForTheDrawing) {
    auto& ticker = FrameTicker::shared();
    advance(1);
    std::vector<std::string> calls;
    const auto note = [&](const char* what) { calls.push_back(std::string(what) + (ticker.isInFrame() ? " in" : " out")); };
    // Registered in the opposite order to the one they run in.
    const auto after = ticker.requestFrames([&](double) { note("after"); }, {.afterDrawing = true});
    const auto drawing = ticker.addFrameObserver([&](double) { note("draw"); });
    const auto moving = ticker.requestFrames([&](double) { note("move"); });
    ticker.setFrameEnd([&] { note("end"); });
    ticker.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"move in", "draw in", "end out", "after out"}));
    ticker.setFrameEnd(nullptr);
    for (const auto token : {after, drawing, moving}) ticker.remove(token);
}

TEST_F(FrameTickerTest, FramesResumeAfterTheQueueWasDiscarded) {
    auto& ticker = FrameTicker::shared();
    int frames = 0;
    auto request = ticker.requestFrames([&](double) { ++frames; });
    foundation::MainQueue::discardAll();  // the posted frame is gone with everything else
    ticker.remove(request);
    request = ticker.requestFrames([&](double) { ++frames; });
    for (int i = 0; i < 3; ++i) advance(1.0 / 60);
    EXPECT_GE(frames, 2);
    ticker.remove(request);
    advance(0.1);
}

// A frame run late by the timer or the queue does not push the ones after it back: they keep
// the beat. One that ran much later (a long frame) starts the beat afresh, without a burst.
TEST_F(FrameTickerTest, FramesKeepTheBeatWhenOneRunsLate) {
    auto& ticker = FrameTicker::shared();
    advance(1);
    const double period = this->period();
    auto request = noteFrames();
    foundation::MainQueue::drain();
    ASSERT_EQ(times.size(), 1u);
    const double first = times[0];
    advance(period + 0.004);  // the second frame runs 4 ms late
    ASSERT_EQ(times.size(), 2u);
    advance(period - 0.004 - 0.0005);
    EXPECT_EQ(times.size(), 2u) << "the next frame is not due before the beat";
    advance(0.0005);
    ASSERT_EQ(times.size(), 3u) << "the next frame comes on the beat, not a whole period after the late one";
    EXPECT_NEAR(times[2], first + 2 * period, 1e-9);

    advance(period + 0.012);  // runs late by most of a period
    ASSERT_EQ(times.size(), 4u);
    advance(period / 2);
    EXPECT_EQ(times.size(), 4u) << "no frame hurries to catch up";
    advance(period / 2);
    EXPECT_EQ(times.size(), 5u) << "the beat starts afresh from the late frame";
    ticker.remove(request);
    advance(0.1);
}

// The first frame of a motion runs as soon as the event that asked for it is handled, not a
// period later; a frame asked for just after another keeps to the beat.
TEST_F(FrameTickerTest, AMotionsFirstFrameRunsAtOnceAndTheNextOnTheBeat) {
    auto& ticker = FrameTicker::shared();
    advance(1);
    const double period = this->period();
    const double asked = now();
    auto request = noteFrames();
    foundation::MainQueue::drain();
    ASSERT_EQ(times.size(), 1u) << "the first frame waited";
    EXPECT_EQ(times[0], asked);
    ticker.remove(request);

    advance(period / 4);
    request = noteFrames();
    foundation::MainQueue::drain();
    EXPECT_EQ(times.size(), 1u) << "a frame a quarter of a period after the last is not a motion's first";
    advance(period * 3 / 4);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[1], asked + period, 1e-9);
    ticker.remove(request);
    advance(0.1);
}

}  // namespace
}  // namespace vintrel::layers
