#include <gtest/gtest.h>

#include "LayersTestSupport.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/FrameTicker.h"
#include "platform/layers/Layer.h"

namespace vintrel::layers {
namespace {

class FrameTickerTest : public testing::ManualTimeTest {};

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

}  // namespace
}  // namespace vintrel::layers
