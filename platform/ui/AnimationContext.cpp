/*
 * Keeps the open animation groups on one stack, whose last entry is the group that current() and
 * implicitAnimationAllowed() read. runAnimationGroup pushes a group, runs the changes inside a
 * layer transaction and then pops the group. Outside a group, current() hands out defaults that it
 * resets on each call.
 */
#include "platform/ui/AnimationContext.h"

#include <vector>

#include "platform/layers/BasicAnimation.h"
#include "platform/layers/SpringAnimation.h"
#include "platform/layers/Transaction.h"

namespace vintrel::ui {

namespace {
std::vector<AnimationContext>& stack() {
    static std::vector<AnimationContext> s;
    return s;
}
}  // namespace

void AnimationContext::runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                         std::function<void()> completion) {
    // A nested group starts from the defaults and inherits nothing from the one around it.
    stack().emplace_back();
    {
        layers::ScopedTransaction transaction;
        if (changes) changes(stack().back());
        if (completion) transaction.setCompletionBlock(std::move(completion));
    }
    // Popped only after the transaction's scope has ended, so code run as it closes still sees
    // this group.
    stack().pop_back();
}

AnimationContext& AnimationContext::current() {
    if (stack().empty()) {
        // Outside a group: fresh defaults every time, so nothing sticks between callers.
        static AnimationContext defaults;
        defaults = AnimationContext();
        return defaults;
    }
    return stack().back();
}

bool AnimationContext::implicitAnimationAllowed() {
    return !stack().empty() && stack().back().allowsImplicitAnimation_;
}

bool AnimationContext::isInGroup() { return !stack().empty(); }

std::shared_ptr<layers::BasicAnimation> AnimationContext::makeAnimation(const char* keyPath) const {
    if (spring_) return spring_->makeAnimation(keyPath);
    auto animation = layers::BasicAnimation::create(keyPath);
    animation->setDuration(duration_);
    animation->setTimingFunction(timingFunction_.value_or(layers::TimingFunction::standard()));
    return animation;
}

// A spring counts even with a duration of 0; disabled actions overrule both.
bool AnimationContext::animates() const { return (spring_ || duration_ > 0) && !layers::Transaction::disableActions(); }

}  // namespace vintrel::ui
