/*
 * Checks when a transaction's completion block runs and when the animations added inside it begin.
 * Time is manual: a test commits, moves the clock by a chosen amount and drains the main queue,
 * and only then can a completion be seen. Expected moments therefore sit just before and just
 * after an animation's end. The static calls act on the current transaction, so their begin and
 * commit order decides which block and which animations belong together.
 */
#include <gtest/gtest.h>

#include "LayersTestSupport.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Layer.h"
#include "platform/layers/Transaction.h"

namespace vintrel::layers {
namespace {

class TransactionTest : public testing::ManualTimeTest {
protected:
    std::shared_ptr<BasicAnimation> fade(double duration) {
        auto animation = BasicAnimation::create("opacity");
        animation->setFromValue(0.0);
        animation->setToValue(1.0);
        animation->setDuration(duration);
        return animation;
    }
    int completions = 0;
    // The block keeps a plain pointer to the fixture. The base TearDown advances the clock by 100
    // seconds and drains the queue while the fixture still exists, so late completions have a
    // valid counter to write to.
    std::function<void()> countCompletion() {
        return [this] { ++completions; };
    }
};

TEST_F(TransactionTest, CompletionWaitsForEveryAnimationAddedInside) {
    struct Case {
        const char* name;
        std::vector<double> durations;
        // A negative value skips this check, as with no animations there is no moment to wait
        // through.
        double firstCheck;   // seconds after commit: not yet
        double secondCheck;  // further seconds: done
    };
    const Case cases[] = {
        {"none", {}, -1, 0},
        {"one", {0.22}, 0.2, 0.03},
        {"several", {0.1, 0.4, 0.25}, 0.35, 0.06},
    };
    for (const auto& c : cases) {
        completions = 0;
        // Holds the layers until the end of the round; a destroyed layer's animations count as
        // done, which would complete the transaction too early.
        std::vector<std::shared_ptr<Layer>> layers;
        {
            ScopedTransaction transaction(true);
            transaction.setCompletionBlock(countCompletion());
            for (double duration : c.durations) {
                layers.push_back(Layer::create());
                layers.back()->addAnimation(fade(duration), "fade");
            }
        }
        EXPECT_EQ(completions, 0) << c.name << ": completions run on the main queue, not inside commit";
        if (c.firstCheck >= 0) {
            advance(c.firstCheck);
            EXPECT_EQ(completions, 0) << c.name;
        }
        // The two checks straddle the longest duration: for "several", 0.35 is before 0.4 and 0.35
        // + 0.06 = 0.41 is after it.
        advance(c.secondCheck);
        EXPECT_EQ(completions, 1) << c.name;
        advance(5);
        EXPECT_EQ(completions, 1) << c.name << ": runs once";
    }
}

TEST_F(TransactionTest, RemovedAndDestroyedAnimationsCountAsDone) {
    auto kept = Layer::create();
    auto removed = Layer::create();
    auto destroyed = Layer::create();
    Transaction::begin();
    Transaction::setCompletionBlock(countCompletion());
    kept->addAnimation(fade(0.3), "fade");
    removed->addAnimation(fade(10), "fade");
    destroyed->addAnimation(fade(10), "fade");
    Transaction::commit();
    advance(0.1);
    removed->removeAnimation("fade");
    destroyed.reset();
    advance(0.1);
    EXPECT_EQ(completions, 0);
    // The total is now 0.31 seconds, just past the kept layer's 0.3. The two 10 second animations
    // would still hold the completion back if removal and destruction did not count.
    advance(0.11);
    EXPECT_EQ(completions, 1);
}

TEST_F(TransactionTest, ForwardFillingGroupThatStaysCountsAsFinishedAtItsEnd) {
    auto layer = Layer::create();
    auto group = AnimationGroup::create();
    group->setAnimations({fade(0)});
    group->setDuration(0.22);
    group->setFillMode(FillMode::forwards);
    // The group stays on the layer after its end, so completion cannot depend on the animation
    // being removed. The opacity of 1 read below is the fade's end value, held by the forward
    // fill.
    group->setRemovedOnCompletion(false);
    {
        ScopedTransaction transaction(true);
        transaction.setCompletionBlock(countCompletion());
        layer->addAnimation(group, "dashboardRemoval");
    }
    advance(0.23);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(layer->animation("dashboardRemoval"));
    EXPECT_NEAR(layer->presentationProperties(now()).opacity, 1, 1e-9);
}

TEST_F(TransactionTest, NestedTransactionsStartWithTheOutermost) {
    auto layer = Layer::create();
    int inner = 0, outer = 0;
    Transaction::begin();
    Transaction::setCompletionBlock([&] { ++outer; });
    layer->addAnimation(fade(0.5), "long");
    Transaction::begin();
    Transaction::setDisableActions(true);
    Transaction::setCompletionBlock([&] { ++inner; });
    layer->addAnimation(fade(0.2), "short");
    Transaction::commit();
    // Disabling actions applied to the inner transaction alone, and the outer setting is back
    // after its commit.
    EXPECT_TRUE(Transaction::disableActions() == false);
    EXPECT_EQ(layer->animation("short")->beginTime(), 0) << "not resolved before the outermost commit";
    clock_->advance(1);  // time passes before the outer transaction commits
    // The manual clock stands still during the commit, so the begin times can be compared exactly
    // with this value.
    double commitTime = now();
    Transaction::commit();
    EXPECT_EQ(layer->animation("short")->beginTime(), commitTime);
    EXPECT_EQ(layer->animation("long")->beginTime(), commitTime);

    advance(0.25);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 0) << "the outer transaction also waits for the inner one's animations";
    // This makes 0.55 seconds since the outer commit, past the end of the 0.5 second animation.
    advance(0.3);
    EXPECT_EQ(outer, 1);
}

TEST_F(TransactionTest, UnbalancedCallsAndCompletionsOutsideATransactionAreHarmless) {
    Transaction::commit();
    EXPECT_FALSE(Transaction::isOpen());
    Transaction::setCompletionBlock(countCompletion());
    // Moves no time but drains the queue, which is enough for a block set with no transaction
    // open.
    advance(0);
    EXPECT_EQ(completions, 1);
    // An animation added outside any transaction starts at once.
    auto layer = Layer::create();
    layer->addAnimation(fade(1), "fade");
    EXPECT_EQ(layer->animation("fade")->beginTime(), now());
}

}  // namespace
}  // namespace vintrel::layers
