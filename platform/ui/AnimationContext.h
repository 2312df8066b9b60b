#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "platform/layers/TimingFunction.h"
#include "platform/ui/SpringTiming.h"

namespace vintrel::layers {
class BasicAnimation;
}

namespace vintrel::ui {

// A group of animated changes: what the animator proxies of views and controls read for
// duration and pace. Outside any group the defaults hold (0.25 s, the standard curve).
// Implicit animation is off unless a group turns it on; views never animate plain setters.
class AnimationContext {
public:
    static constexpr double defaultDuration = 0.25;

    // Runs `changes` inside a new group (and a layer transaction); `completion` runs on the main
    // queue once every animation started in the group has finished or been removed.
    static void runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                  std::function<void()> completion = {});
    // The innermost open group, or the defaults.
    static AnimationContext& current();

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    const std::optional<layers::TimingFunction>& timingFunction() const { return timingFunction_; }
    void setTimingFunction(std::optional<layers::TimingFunction> function) { timingFunction_ = std::move(function); }
    // With a spring, changes follow it to rest; duration and timing function are then unused.
    const std::optional<SpringTiming>& spring() const { return spring_; }
    void setSpring(std::optional<SpringTiming> spring) { spring_ = std::move(spring); }
    bool allowsImplicitAnimation() const { return allowsImplicitAnimation_; }
    void setAllowsImplicitAnimation(bool allows) { allowsImplicitAnimation_ = allows; }
    // True when an animator change would animate now: a positive duration and no transaction
    // asking for actions to be disabled.
    bool animates() const;
    // The animation of `keyPath` this group makes: its spring, else its duration and curve.
    std::shared_ptr<layers::BasicAnimation> makeAnimation(const char* keyPath) const;
    // True inside a group that allows implicit animation: plain view setters animate there.
    static bool implicitAnimationAllowed();
    // True inside runAnimationGroup: code that animates only when asked (transitions) checks it.
    static bool isInGroup();

private:
    double duration_ = defaultDuration;
    std::optional<layers::TimingFunction> timingFunction_;
    std::optional<SpringTiming> spring_;
    bool allowsImplicitAnimation_ = false;
};

}  // namespace vintrel::ui
