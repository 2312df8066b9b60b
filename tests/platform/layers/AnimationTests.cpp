/*
 * Checks what a layer shows while animations run on it, and that its own stored values, the model,
 * stay as they were set. Most tests add an animation and ask the layer for its properties at a
 * time counted from now(), which looks ahead without moving the clock. Tests of delegates,
 * replacement and removal move the manual clock instead, since those happen as time passes. The
 * model matters throughout: it shows before, after and in place of an animation, and it supplies
 * the ends an animation leaves out.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LayersTestSupport.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/Layer.h"
#include "platform/layers/SpringAnimation.h"
#include "platform/layers/Transaction.h"

namespace vintrel::layers {
namespace {

using graphics::Point;
using graphics::Transform3D;

// GoogleTest builds a new fixture for each test, so each one starts with a fresh layer that has no
// animations.
class AnimationTest : public testing::ManualTimeTest {
protected:
    std::shared_ptr<Layer> layer = Layer::create();

    // Only evaluates the layer at a later time; the clock stays where it is. Cases can therefore
    // look ahead in any order without affecting one another.
    double opacityAt(double secondsFromNow) const {
        return layer->presentationProperties(now() + secondsFromNow).opacity;
    }
};

TEST_F(AnimationTest, BasicAnimationAtItsBoundariesWithEachFillMode) {
    struct Case {
        FillMode fill;
        bool removedOnCompletion;
        double delay;
        double at;  // seconds after adding
        double expected;
    };
    // Opacity 0.2 → 0.8 over 1 s, linear; the model value stays 1.
    const Case cases[] = {
        {FillMode::removed, true, 0, 0, 0.2},
        {FillMode::removed, true, 0, 0.5, 0.5},
        {FillMode::removed, true, 0, 1.0, 1.0},      // over: the model shows again
        {FillMode::removed, false, 0, 1.5, 1.0},     // kept, but not filling forwards
        {FillMode::forwards, false, 0, 1.5, 0.8},
        {FillMode::forwards, true, 0, 1.5, 1.0},     // removed at its end despite the fill
        {FillMode::removed, true, 0.5, 0.25, 1.0},   // delayed: the model until it begins
        {FillMode::backwards, true, 0.5, 0.25, 0.2}, // delayed: the from-value until it begins
        {FillMode::backwards, true, 0.5, 1.0, 0.5},
        {FillMode::both, false, 0.5, 0.25, 0.2},
        {FillMode::both, false, 0.5, 9.0, 0.8},
    };
    for (const auto& c : cases) {
        // The cases share one layer, and some leave an animation that is kept and still fills
        // forwards, so each starts by clearing it.
        layer->removeAllAnimations();
        auto animation = BasicAnimation::create("opacity");
        animation->setFromValue(0.2);
        animation->setToValue(0.8);
        animation->setDuration(1);
        animation->setFillMode(c.fill);
        animation->setRemovedOnCompletion(c.removedOnCompletion);
        // Begin times are absolute, on the same clock as now(). With a delay of 0.5, a reading at
        // 1.0 is half a second into the fade: 0.2 + 0.5 * 0.6 = 0.5. Without a delay the time is
        // left unset and the animation begins when it is added.
        if (c.delay > 0) animation->setBeginTime(now() + c.delay);
        layer->addAnimation(animation, "fade");
        EXPECT_NEAR(opacityAt(c.at), c.expected, 1e-9)
            << "fill " << int(c.fill) << " delay " << c.delay << " at " << c.at;
        // Whatever is shown, the stored opacity must not move.
        EXPECT_EQ(layer->opacity(), 1);
    }
}

TEST_F(AnimationTest, MissingEndsComeFromTheValueBeneath) {
    // Ends that are not given are worked out from the others or taken from the model. From 0.1 by
    // 0.4 ends at 0.5; to 0.9 alone starts at the model's 0.5 and is at 0.7 half way; from 0.1
    // alone ends at 0.5; by 0.2 alone runs from 0.5 to 0.7.
    struct Case {
        std::optional<double> from, to, by;
        double atHalf, atEnd;
    };
    // The model opacity is 0.5; the animation runs 1 s and fills forwards.
    const Case cases[] = {
        {0.1, 0.3, std::nullopt, 0.2, 0.3},
        {0.1, std::nullopt, 0.4, 0.3, 0.5},
        {std::nullopt, 0.9, 0.4, 0.7, 0.9},
        {std::nullopt, 0.9, std::nullopt, 0.7, 0.9},
        {0.1, std::nullopt, std::nullopt, 0.3, 0.5},
        {std::nullopt, std::nullopt, 0.2, 0.6, 0.7},
    };
    layer->setOpacity(0.5);
    for (const auto& c : cases) {
        auto animation = BasicAnimation::create("opacity");
        // Absent ends are left unset, not set to zero, because zero would be a real end value.
        if (c.from) animation->setFromValue(*c.from);
        if (c.to) animation->setToValue(*c.to);
        if (c.by) animation->setByValue(*c.by);
        animation->setDuration(1);
        animation->setFillMode(FillMode::forwards);
        // The reading at 1.0 falls exactly on the end, where the animation is already over. It
        // must both fill forwards and be kept, or the model's 0.5 would show instead of the end
        // value.
        animation->setRemovedOnCompletion(false);
        // Using the same key replaces the animation of the previous case, so nothing has to be
        // cleared here.
        layer->addAnimation(animation, "fade");
        EXPECT_NEAR(opacityAt(0.5), c.atHalf, 1e-9);
        EXPECT_NEAR(opacityAt(1.0), c.atEnd, 1e-9);
    }
}

TEST_F(AnimationTest, TransformPartsChangeOnlyTheirPart) {
    // The vertical offset of 10 is touched by neither animation and has to come through unchanged.
    layer->setTransform(Transform3D::translation(-300, 10));
    auto scale = BasicAnimation::create("transform.scale");
    scale->setFromValue(0.72);
    scale->setToValue(1.0);
    scale->setDuration(1);
    layer->addAnimation(scale, "reveal");
    auto slide = BasicAnimation::create("transform.translation.x");
    slide->setFromValue(-300);
    slide->setToValue(-600);
    slide->setDuration(1);
    layer->addAnimation(slide, "page");

    // Half way the scale is (0.72 + 1) / 2 = 0.86 and the shift (-300 - 600) / 2 = -450. Each part
    // is replaced on its own: if the scale also multiplied the translation, m41 would be -387.
    Transform3D halfway = layer->presentationProperties(now() + 0.5).transform;
    EXPECT_NEAR(halfway.m11, 0.86, 1e-9);
    EXPECT_NEAR(halfway.m22, 0.86, 1e-9);
    EXPECT_NEAR(halfway.m41, -450, 1e-9);
    EXPECT_NEAR(halfway.m42, 10, 1e-9);
    EXPECT_EQ(layer->transform(), Transform3D::translation(-300, 10));
}

TEST_F(AnimationTest, KeyframesWithAndWithoutKeyTimes) {
    // The launch bounce: scale 1, 0.9, 1.025, 1 at 0, 0.35, 0.75, 1 over 0.22 s.
    auto bounce = KeyframeAnimation::create("transform.scale");
    bounce->setValues({1.0, 0.9, 1.025, 1.0});
    bounce->setKeyTimes(std::vector<double>{0, 0.35, 0.75, 1});
    // Four values make three segments, and each segment has its own timing function.
    bounce->setTimingFunctions({TimingFunction::easeOut(), TimingFunction::easeInEaseOut(), TimingFunction::easeOut()});
    bounce->setDuration(0.22);
    layer->addAnimation(bounce, "applicationLaunch");
    auto scaleAt = [&](double fraction) { return layer->presentationProperties(now() + fraction * 0.22).transform.m11; };
    EXPECT_NEAR(scaleAt(0.35), 0.9, 1e-9);
    EXPECT_NEAR(scaleAt(0.75), 1.025, 1e-9);
    // Half way through the first segment, on the segment's own ease-out curve.
    EXPECT_NEAR(scaleAt(0.175), 1 - 0.1 * TimingFunction::easeOut().valueAt(0.5), 1e-6);

    // Without key times three values sit at 0, 0.5 and 1; key times that do not fit the values
    // are treated the same way.
    for (std::optional<std::vector<double>> keyTimes : {std::optional<std::vector<double>>(),
                                                        std::optional<std::vector<double>>({0, 1})}) {
        auto reveal = KeyframeAnimation::create("opacity");
        reveal->setValues({0.0, 1.0, 0.5});
        // Two key times cannot place three values, so both rounds of the loop must give even
        // spacing: 0.25 lies half way from 0 to 1, and 0.75 half way from 1 to 0.5.
        reveal->setKeyTimes(keyTimes);
        reveal->setDuration(1);
        layer->addAnimation(reveal, "reveal");
        EXPECT_NEAR(opacityAt(0.25), 0.5, 1e-9);
        EXPECT_NEAR(opacityAt(0.5), 1.0, 1e-9);
        EXPECT_NEAR(opacityAt(0.75), 0.75, 1e-9);
    }
}

TEST_F(AnimationTest, GroupWarpsItsChildrenAndHoldsTheirEnd) {
    // The first two children set no duration and so last as long as the group, 2 s.
    auto fade = BasicAnimation::create("opacity");
    fade->setFromValue(0.0);
    fade->setToValue(1.0);
    auto move = KeyframeAnimation::create("position");
    move->setValues({Point{0, 0}, Point{100, 0}, Point{100, 100}});
    auto late = BasicAnimation::create("cornerRadius");  // starts half way through the group
    late->setFromValue(0.0);
    late->setToValue(10.0);
    // Inside a group a begin time counts from the group's start, in the group's time after its
    // timing function has bent it. This child runs from 0.5 s to 1 s of the group's 2 s.
    late->setBeginTime(0.5);
    late->setDuration(0.5);
    auto group = AnimationGroup::create();
    group->setAnimations({fade, move, late});
    group->setDuration(2);
    group->setTimingFunction(TimingFunction::easeIn());
    group->setFillMode(FillMode::forwards);
    // Keeping the group and filling forwards are both needed for the reading at 5 s, long after
    // the end at 2 s, to show anything but the model.
    group->setRemovedOnCompletion(false);
    layer->addAnimation(group, "dashboardRemoval");

    // Ease-in gives about 0.315 at half time, so 1 s on the clock is about 0.63 s for the
    // children. The fade is then at 0.315, and the move, whose first segment ends at 0.5, is at
    // about x = 63. The late child is 0.13 s into its 0.5 s, a radius of about 2.6.
    double warped = TimingFunction::easeIn().valueAt(0.5);
    LayerProperties half = layer->presentationProperties(now() + 1);
    EXPECT_NEAR(half.opacity, warped, 1e-9);
    EXPECT_NEAR(half.position.x, warped / 0.5 * 100, 1e-6);  // in the first of two segments
    EXPECT_EQ(half.position.y, 0);
    // 0.63 s into the group, 0.13 s into the late child.
    EXPECT_NEAR(half.cornerRadius, (2 * warped - 0.5) / 0.5 * 10, 1e-6);
    // After the end the group holds the end values of the children that end with it; the
    // child that ended earlier without a fill of its own shows the model again.
    LayerProperties after = layer->presentationProperties(now() + 5);
    EXPECT_NEAR(after.opacity, 1, 1e-9);
    EXPECT_EQ(after.position, (Point{100, 100}));
    EXPECT_EQ(after.cornerRadius, 0);
}

TEST_F(AnimationTest, SpringFollowsItsCurve) {
    auto spring = SpringAnimation::create("position");
    spring->setMass(1);
    spring->setStiffness(380);
    spring->setDamping(36);
    spring->setFromValue(Point{0, 0});
    spring->setToValue(Point{200, -100});
    // Read only after mass, stiffness and damping are set, since the settling time depends on
    // them.
    spring->setDuration(spring->settlingDuration());
    spring->setFillMode(FillMode::backwards);
    // The model already holds the destination, so the layer stays there when the spring ends and
    // does not jump back.
    layer->setPosition({200, -100});
    layer->addAnimation(spring, "placementMove");
    for (double t : {0.0, 0.05, 0.1, 0.2}) {
        // One progress value drives both coordinates, so the point stays on the straight line
        // between the ends even if the spring overshoots.
        double progress = spring->spring().valueAt(t);
        Point shown = layer->presentationProperties(now() + t).position;
        EXPECT_NEAR(shown.x, 200 * progress, 1e-6);
        EXPECT_NEAR(shown.y, -100 * progress, 1e-6);
    }
    // At its full duration the animation is over and the model shows, so the position is exact and
    // needs no tolerance.
    EXPECT_EQ(layer->presentationProperties(now() + spring->duration()).position, (Point{200, -100}));
}

TEST_F(AnimationTest, AddingCopiesAndReplacesUnderAKey) {
    struct Recorder : AnimationDelegate {
        std::vector<std::pair<std::string, bool>> stops;
        int starts = 0;
        void animationDidStart(const Animation&) override { ++starts; }
        void animationDidStop(const Animation& a, bool finished) override {
            // An animation without a name is recorded as an empty string. The cast throws unless
            // the stored value is a std::string, which is why the names below are wrapped in one
            // and not passed as literals.
            stops.emplace_back(a.value("name") ? std::any_cast<std::string>(*a.value("name")) : "", finished);
        }
    };
    auto recorder = std::make_shared<Recorder>();
    auto first = BasicAnimation::create("transform.translation.x");
    first->setFromValue(0);
    first->setToValue(-100);
    first->setDuration(1);
    first->setDelegate(recorder);
    first->setValue("name", std::string("first"));
    first->setValue("destinationPage", 3);
    layer->addAnimation(first, "pageTransition");
    first->setDuration(50);  // later changes do not reach the added copy

    auto added = layer->animation("pageTransition");
    ASSERT_TRUE(added);
    EXPECT_NE(added.get(), first.get());
    EXPECT_EQ(added->duration(), 1);
    // No begin time was set, so adding filled in the current time.
    EXPECT_EQ(added->beginTime(), now());
    // Stored as an int and read back as a double; a missing key gives no value, not zero.
    EXPECT_EQ(added->numberValue("destinationPage"), 3.0);
    EXPECT_EQ(added->numberValue("missing"), std::nullopt);

    // Half way through the first animation's one second, so the replacement interrupts it while it
    // runs.
    advance(0.5);
    auto second = BasicAnimation::create("transform.translation.x");
    // No end values are needed: only the timing and the delegate calls matter here.
    second->setDuration(1);
    second->setDelegate(recorder);
    second->setValue("name", std::string("second"));
    layer->addAnimation(second, "pageTransition");
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"pageTransition"});
    // Lets pending delegate calls arrive without moving time on. The replaced animation must be
    // reported as not finished, and the new one must not have stopped yet.
    advance(0);
    ASSERT_EQ(recorder->stops.size(), 1u);
    EXPECT_EQ(recorder->stops[0], (std::pair<std::string, bool>{"first", false}));
    advance(1.0);
    ASSERT_EQ(recorder->stops.size(), 2u);
    EXPECT_EQ(recorder->stops[1], (std::pair<std::string, bool>{"second", true}));
    EXPECT_EQ(recorder->starts, 2);
    EXPECT_FALSE(layer->animation("pageTransition"));
}

TEST_F(AnimationTest, DelegateHearsOfADelayedStartOnlyWhenItBegins) {
    struct Recorder : AnimationDelegate {
        // Both calls go into one list, so the order is checked as well as the number.
        std::vector<std::string> events;
        void animationDidStart(const Animation&) override { events.push_back("start"); }
        void animationDidStop(const Animation&, bool finished) override {
            events.push_back(finished ? "finished" : "stopped");
        }
    };
    auto recorder = std::make_shared<Recorder>();
    auto animation = BasicAnimation::create("opacity");
    animation->setDuration(0.2);
    // The animation runs from 0.3 to 0.5 s. The three advances below land at 0.2, 0.35 and 0.55 s:
    // before it, inside it and after it.
    animation->setBeginTime(now() + 0.3);
    animation->setDelegate(recorder);
    layer->addAnimation(animation);
    advance(0.2);
    EXPECT_TRUE(recorder->events.empty());
    advance(0.15);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"start"});
    advance(0.2);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "finished"}));
    // Having ended, the animation is removed by default, even though it was added without a key.
    EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(AnimationTest, PresentationCopyShowsTheTreeAsOnScreen) {
    auto child = Layer::create();
    child->setName("child");
    layer->addSublayer(child);
    auto fade = BasicAnimation::create("opacity");
    fade->setFromValue(0.0);
    fade->setToValue(1.0);
    fade->setDuration(1);
    child->addAnimation(fade, "fade");
    // The fade lasts 1 s from 0 to 1, so after a quarter of a second the copy should hold 0.25.
    clock_->advance(0.25);
    auto shown = layer->presentation();
    ASSERT_EQ(shown->sublayers().size(), 1u);
    EXPECT_NEAR(shown->sublayers()[0]->opacity(), 0.25, 1e-9);
    EXPECT_EQ(shown->sublayers()[0]->name(), "child");
    // The copy's parent is the copied layer, not the live one, so the copied tree is complete in
    // itself.
    EXPECT_EQ(shown->sublayers()[0]->superlayer(), shown);
    // The animated value has been written into the copy as a plain opacity, so the copy carries no
    // animations. The live child still stores 1.
    EXPECT_FALSE(shown->sublayers()[0]->hasAnimations());
    EXPECT_EQ(child->opacity(), 1);
}

TEST_F(AnimationTest, MismatchedValuesAndUnknownKeyPathsShowTheModel) {
    // Differs from the default of 1 and from the ends used below, so falling back to anything but
    // the model would show.
    layer->setOpacity(0.4);
    auto wrongType = BasicAnimation::create("opacity");
    wrongType->setFromValue(Point{1, 2});
    wrongType->setToValue(1.0);
    layer->addAnimation(wrongType, "a");
    auto unknown = BasicAnimation::create("no.such.path");
    unknown->setFromValue(0.0);
    unknown->setToValue(1.0);
    layer->addAnimation(unknown, "b");
    auto empty = KeyframeAnimation::create("opacity");
    layer->addAnimation(empty, "c");
    // All three are on the layer at once under separate keys: a point given for a number, a key
    // path that does not exist, and keyframes without values. Comparing the whole set of
    // properties also catches a change to one that was not named.
    EXPECT_EQ(layer->presentationProperties(now() + 0.1), layer->model());
}

}  // namespace
}  // namespace vintrel::layers
