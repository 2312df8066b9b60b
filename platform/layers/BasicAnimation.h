#pragma once
#include <memory>
#include <optional>

#include "platform/layers/PropertyAnimation.h"

namespace vintrel::layers {

// Moves a property between two values. With only some of from, to and by set, the missing end
// is the value the property shows beneath this animation: to alone animates from there, from
// alone animates back to it, by alone moves it by that much.
class BasicAnimation : public PropertyAnimation {
public:
    static std::shared_ptr<BasicAnimation> create(std::string keyPath) {
        return std::shared_ptr<BasicAnimation>(new BasicAnimation(std::move(keyPath)));
    }
    std::shared_ptr<Animation> copy() const override {
        return std::shared_ptr<BasicAnimation>(new BasicAnimation(*this));
    }

    const std::optional<AnimationValue>& fromValue() const { return from_; }
    void setFromValue(std::optional<AnimationValue> value) { from_ = std::move(value); }
    const std::optional<AnimationValue>& toValue() const { return to_; }
    void setToValue(std::optional<AnimationValue> value) { to_ = std::move(value); }
    const std::optional<AnimationValue>& byValue() const { return by_; }
    void setByValue(std::optional<AnimationValue> value) { by_ = std::move(value); }

protected:
    explicit BasicAnimation(std::string keyPath) : PropertyAnimation(std::move(keyPath)) {}
    BasicAnimation(const BasicAnimation&) = default;

    void applyProgress(LayerProperties& properties, double progress, double localTime,
                       double duration) const override;
    // How far along the value is: the timed progress here, the spring's own motion in a spring.
    virtual double valueProgress(double progress, double /*localTime*/, double /*duration*/) const {
        return progress;
    }

private:
    std::optional<AnimationValue> from_, to_, by_;
};

}  // namespace vintrel::layers
