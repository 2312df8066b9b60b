#pragma once
#include <concepts>
#include <optional>
#include <variant>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"

namespace vintrel::layers {

// One value an animation moves through: a number, a point, a size, a rectangle, a transform,
// a colour or a path, matching the type of the property its key path names.
class AnimationValue {
public:
    template <typename Number>
        requires std::is_arithmetic_v<Number>
    AnimationValue(Number number) : value_(static_cast<double>(number)) {}
    AnimationValue(graphics::Point p) : value_(p) {}
    AnimationValue(graphics::Size s) : value_(s) {}
    AnimationValue(graphics::Rect r) : value_(r) {}
    AnimationValue(graphics::Transform3D t) : value_(t) {}
    AnimationValue(graphics::Color c) : value_(c) {}
    AnimationValue(graphics::Path p) : value_(std::move(p)) {}

    // The value when it holds a T, else null.
    template <typename T>
    const T* get() const { return std::get_if<T>(&value_); }
    bool holdsSameTypeAs(const AnimationValue& other) const { return value_.index() == other.value_.index(); }

    // The value a fraction `t` of the way from `from` to `to` (t may leave 0…1, as overshooting
    // curves and springs do); nothing when the two hold different types. Transforms are blended
    // entry by entry, which is exact for the scales and translations the views animate. Paths
    // blend point by point when their elements line up, and otherwise switch half way.
    static std::optional<AnimationValue> interpolate(const AnimationValue& from, const AnimationValue& to, double t);
    // `base` moved by `by`: sums for numbers and geometry, the transform applied after `base`;
    // nothing for paths and for values of different types.
    static std::optional<AnimationValue> add(const AnimationValue& base, const AnimationValue& by);

    friend bool operator==(const AnimationValue&, const AnimationValue&) = default;

private:
    std::variant<double, graphics::Point, graphics::Size, graphics::Rect, graphics::Transform3D,
                 graphics::Color, graphics::Path>
        value_;
};

}  // namespace vintrel::layers
