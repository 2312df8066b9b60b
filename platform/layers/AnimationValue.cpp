/*
 * Blends and offsets the typed values that animations move through. The two public functions first
 * compare the types held, then visit the first operand's variant so that overload resolution picks
 * the matching mix or sum helper. Compound geometry recurses down to the scalar versions. Nothing
 * here clamps t or keeps state.
 */
#include "platform/layers/AnimationValue.h"

namespace vintrel::layers {

using namespace graphics;

namespace {

// Extrapolates outside 0…1: from 10 to 20, t = 1.2 gives 22 and t = -1 gives 0. BasicAnimation's
// subtract relies on the latter.
double mix(double a, double b, double t) { return a + (b - a) * t; }
Point mix(Point a, Point b, double t) { return {mix(a.x, b.x, t), mix(a.y, b.y, t)}; }
Size mix(Size a, Size b, double t) { return {mix(a.width, b.width, t), mix(a.height, b.height, t)}; }
Rect mix(const Rect& a, const Rect& b, double t) { return {mix(a.origin, b.origin, t), mix(a.size, b.size, t)}; }
Color mix(const Color& a, const Color& b, double t) {
    return {mix(a.red, b.red, t), mix(a.green, b.green, t), mix(a.blue, b.blue, t), mix(a.alpha, b.alpha, t)};
}
Transform3D mix(const Transform3D& a, const Transform3D& b, double t) {
    Transform3D r;
    // Walks the matrix as sixteen consecutive doubles, so m11 must stay the first entry, with
    // nothing between the entries.
    const double* pa = &a.m11;
    const double* pb = &b.m11;
    double* pr = &r.m11;
    for (int i = 0; i < 16; ++i) pr[i] = mix(pa[i], pb[i], t);
    return r;
}
Path mix(const Path& a, const Path& b, double t) {
    const auto& ea = a.elements();
    const auto& eb = b.elements();
    bool lineUp = ea.size() == eb.size();
    for (std::size_t i = 0; lineUp && i < ea.size(); ++i) lineUp = ea[i].type == eb[i].type;
    // At exactly t = 0.5 the result is already b.
    if (!lineUp) return t < 0.5 ? a : b;
    Path result;
    for (std::size_t i = 0; i < ea.size(); ++i) {
        switch (ea[i].type) {
        case Path::ElementType::moveTo: result.moveTo(mix(ea[i].point, eb[i].point, t)); break;
        case Path::ElementType::lineTo: result.lineTo(mix(ea[i].point, eb[i].point, t)); break;
        case Path::ElementType::curveTo:
            result.curveTo(mix(ea[i].control1, eb[i].control1, t), mix(ea[i].control2, eb[i].control2, t),
                           mix(ea[i].point, eb[i].point, t));
            break;
        case Path::ElementType::closeSubpath: result.closeSubpath(); break;
        }
    }
    return result;
}

double sum(double a, double b) { return a + b; }
Point sum(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Size sum(Size a, Size b) { return {a.width + b.width, a.height + b.height}; }
Rect sum(const Rect& a, const Rect& b) { return {sum(a.origin, b.origin), sum(a.size, b.size)}; }
Color sum(const Color& a, const Color& b) {
    return {a.red + b.red, a.green + b.green, a.blue + b.blue, a.alpha + b.alpha};
}
// Order matters, since matrix products do not commute: a acts first, then b.
Transform3D sum(const Transform3D& a, const Transform3D& b) { return a.concatenating(b); }

}  // namespace

std::optional<AnimationValue> AnimationValue::interpolate(const AnimationValue& from, const AnimationValue& to, double t) {
    if (!from.holdsSameTypeAs(to)) return std::nullopt;
    return std::visit(
        [&](const auto& a) -> std::optional<AnimationValue> {
            using T = std::decay_t<decltype(a)>;
            // The dereference cannot hit null: the check above made sure both hold the same
            // alternative.
            return AnimationValue(mix(a, *to.get<T>(), t));
        },
        from.value_);
}

std::optional<AnimationValue> AnimationValue::add(const AnimationValue& base, const AnimationValue& by) {
    if (!base.holdsSameTypeAs(by)) return std::nullopt;
    return std::visit(
        [&](const auto& a) -> std::optional<AnimationValue> {
            using T = std::decay_t<decltype(a)>;
            // Must be decided at compile time, as sum has no overload for Path.
            if constexpr (std::is_same_v<T, Path>) return std::nullopt;
            else return AnimationValue(sum(a, *by.get<T>()));
        },
        base.value_);
}

}  // namespace vintrel::layers
