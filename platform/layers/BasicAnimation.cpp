/*
 * Works out a start and an end from whichever of from, to and by are set, then writes the blend
 * between them back to the property. The value beneath is read before that write, so animations
 * applied earlier to the same properties feed into it.
 */
#include "platform/layers/BasicAnimation.h"

namespace vintrel::layers {

namespace {

// The value that `by` moves to `to`: the inverse of AnimationValue::add.
std::optional<AnimationValue> subtract(const AnimationValue& to, const AnimationValue& by) {
    // Adding transforms multiplies them, so undoing it takes the inverse matrix rather than a
    // difference of entries.
    if (const auto* transform = by.get<graphics::Transform3D>()) {
        const auto* target = to.get<graphics::Transform3D>();
        if (!target) return std::nullopt;
        return AnimationValue(target->concatenating(transform->inverted()));
    }
    auto sum = AnimationValue::add(to, by);
    if (!sum) return std::nullopt;
    // One full step backwards from the sum: to 10, by 3 gives 13, hence 7.
    return AnimationValue::interpolate(to, *sum, -1);
}

}  // namespace

void BasicAnimation::applyProgress(LayerProperties& properties, double progress, double localTime,
                                   double duration) const {
    std::optional<AnimationValue> beneath = properties.value(keyPath());
    std::optional<AnimationValue> start, end;
    // With both from and to set, by is ignored.
    if (from_ && to_) {
        start = from_, end = to_;
    } else if (from_ && by_) {
        start = from_, end = AnimationValue::add(*from_, *by_);
    } else if (to_ && by_) {
        start = subtract(*to_, *by_), end = to_;
    } else if (from_) {
        start = from_, end = beneath;
    } else if (to_) {
        start = beneath, end = to_;
    } else if (by_ && beneath) {
        start = beneath, end = AnimationValue::add(*beneath, *by_);
    }
    if (!start || !end) return;
    auto value = AnimationValue::interpolate(*start, *end, valueProgress(progress, localTime, duration));
    if (value) properties.setValue(keyPath(), *value);
}

}  // namespace vintrel::layers
