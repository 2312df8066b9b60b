#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/ViewAnimator.h"

namespace vintrel::ui::test {
namespace {

using graphics::Rect;

TEST_F(UiTest, AnimatorChangesModelAtOnceAndAnimatesThePresentation) {
    auto harness = makeHarness();
    auto v = View::create({0, 0, 100, 100});
    window->contentView()->addSubview(v);
    bool completed = false;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(0.4);
            context.setTimingFunction(layers::TimingFunction::linear());
            v->animator().setAlphaValue(0);
            v->animator().setFrame({100, 0, 100, 100});
        },
        [&] { completed = true; });
    EXPECT_EQ(v->alphaValue(), 0);
    EXPECT_EQ(v->frame(), (Rect{100, 0, 100, 100}));
    harness->step(0.2);
    const auto halfway = v->layer()->presentationProperties();
    EXPECT_NEAR(halfway.opacity, 0.5, 0.05);
    EXPECT_NEAR(halfway.position.x, 100, 5);
    EXPECT_FALSE(completed);
    harness->step(0.25);
    harness->step(0.02);
    EXPECT_TRUE(completed);
    EXPECT_EQ(v->layer()->presentationProperties().opacity, 0);
}

TEST_F(UiTest, PlainSettersAndZeroDurationGroupsDoNotAnimate) {
    auto harness = makeHarness();
    auto v = View::create({0, 0, 100, 100});
    window->contentView()->addSubview(v);
    bool completed = false;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(0.5);
            v->setAlphaValue(0.5);  // implicit animation is off
        },
        [&] { completed = true; });
    EXPECT_FALSE(v->layer()->hasAnimations());
    harness->drain();
    EXPECT_TRUE(completed);

    AnimationContext::runAnimationGroup([&](AnimationContext& context) {
        context.setDuration(0);
        v->animator().setAlphaValue(1);
    });
    EXPECT_FALSE(v->layer()->hasAnimations());
    {
        layers::ScopedTransaction transaction(true);  // actions disabled
        v->animator().setFrameOrigin({5, 5});
    }
    EXPECT_FALSE(v->layer()->hasAnimations());
    EXPECT_EQ(AnimationContext::current().duration(), AnimationContext::defaultDuration);

    // A group that allows implicit animation makes the plain setters animate, once.
    AnimationContext::runAnimationGroup([&](AnimationContext& context) {
        context.setDuration(0.3);
        context.setAllowsImplicitAnimation(true);
        v->setAlphaValue(0.2);
        v->setFrame({1, 2, 30, 40});
    });
    EXPECT_EQ(v->layer()->animationKeys().size(), 3u);  // opacity, position, bounds
    EXPECT_EQ(v->alphaValue(), 0.2);
    EXPECT_EQ(v->frame(), (Rect{1, 2, 30, 40}));
}

}  // namespace
}  // namespace vintrel::ui::test
