/*
 * Steps a harness clock through animation groups and compares two sets of values: the view's own,
 * which take the new value at once, and the layer's presentation, which moves there over time.
 * Changes go through a view's animator inside a group, and the group's duration and timing
 * function decide what is on screen at each step. The remaining cases cover the settings under
 * which nothing may animate, and the one under which plain setters do.
 */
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
    // Half of the 0.4 duration with linear timing gives half of each change: opacity falls from 1
    // to 0.5, and the centre, which goes from x 50 to 150, is at 100.
    harness->step(0.2);
    const auto halfway = v->layer()->presentationProperties();
    EXPECT_NEAR(halfway.opacity, 0.5, 0.05);
    EXPECT_NEAR(halfway.position.x, 100, 5);
    EXPECT_FALSE(completed);
    // Together with the first step this makes 0.47, past the end at 0.4, so the completion must
    // have run.
    harness->step(0.25);
    harness->step(0.02);
    EXPECT_TRUE(completed);
    EXPECT_EQ(v->layer()->presentationProperties().opacity, 0);
}

TEST_F(UiTest, AnAnimatedFrameCarriesTheSubviewsItMovesAlong) {
    auto harness = makeHarness();
    auto box = View::create({0, 0, 100, 100});
    box->setFlipped(true);
    // Pinned to the top of the flipped box; the other follows the box's width.
    auto pinned = View::create({10, 10, 50, 20});
    pinned->setAutoresizingMask(AutoresizingMask::minYMargin);
    auto stretched = View::create({10, 60, 80, 20});
    stretched->setAutoresizingMask(AutoresizingMask::width | AutoresizingMask::minYMargin);
    box->addSubview(pinned);
    box->addSubview(stretched);
    window->contentView()->addSubview(box);
    harness->drain();
    AnimationContext::runAnimationGroup([&](AnimationContext& context) {
        context.setDuration(1);
        context.setTimingFunction(layers::TimingFunction::linear());
        box->animator().setFrame({0, 0, 300, 300});
    });
    for (double t : {0.0, 0.5, 0.8}) {
        SCOPED_TRACE(t);
        // The side grows linearly from 100 to 300, so it is 200 at 0.5 and 260 at 0.8.
        const double side = 100 + 200 * t;  // the box's size on screen at t
        const auto shownBox = box->layer()->presentationProperties();
        ASSERT_NEAR(shownBox.bounds.size.height, side, 0.5);
        // A layer's position is its centre, so half the side has to come off to reach the bottom
        // edge.
        const double boxBottom = shownBox.position.y - side / 2;
        // Window-space centre of a layer of the box, from what is shown.
        const auto shownCentre = [&](const View& v) { return boxBottom + v.layer()->presentationProperties().position.y; };
        // The pinned view's centre lies 10 + 20 / 2 = 20 under the top, so at side 200 it shows at
        // 180. The stretched one starts at 60 and gives 70 in the same way.
        EXPECT_NEAR(shownCentre(*pinned), side - 20, 0.5) << "stays 10 points under the box's top";
        EXPECT_NEAR(shownCentre(*stretched), side - 70, 0.5);
        EXPECT_NEAR(stretched->layer()->presentationProperties().bounds.size.width, 80 + 200 * t, 0.5);
        // Moves the clock to the next sample, from 0 to 0.5 and then to 0.8. The step after the
        // last sample is not measured.
        harness->step(t == 0 ? 0.5 : 0.3);
    }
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
    // A group that started no animation must still report completion once pending work has run.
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
    // The durations set inside the groups must not outlive them.
    EXPECT_EQ(AnimationContext::current().duration(), AnimationContext::defaultDuration);

    // A group that allows implicit animation makes the plain setters animate, once.
    AnimationContext::runAnimationGroup([&](AnimationContext& context) {
        context.setDuration(0.3);
        context.setAllowsImplicitAnimation(true);
        v->setAlphaValue(0.2);
        v->setFrame({1, 2, 30, 40});
    });
    // Setting the frame accounts for two of the keys, since it both moves the centre and changes
    // the size from 100 by 100 to 30 by 40.
    EXPECT_EQ(v->layer()->animationKeys().size(), 3u);  // opacity, position, bounds
    EXPECT_EQ(v->alphaValue(), 0.2);
    EXPECT_EQ(v->frame(), (Rect{1, 2, 30, 40}));
}

}  // namespace
}  // namespace vintrel::ui::test
