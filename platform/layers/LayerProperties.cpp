/*
 * Turns a layer's stored properties into transforms and gives access to the animatable ones by key
 * path. Both transforms pivot on the anchor point worked out from the bounds, so a change of
 * bounds moves the pivot too. `value` and `setValue` hold two separate lists of the same paths; a
 * path added to one needs its twin in the other. Writes go straight into the struct, with no
 * clamping and no notice to a layer.
 */
#include "platform/layers/LayerProperties.h"

#include <cmath>

namespace vintrel::layers {

using namespace graphics;

namespace {

// The parts of a transform that the sub-key paths address: the length of the x and y rows is
// the scale on that axis, the last row the translation.
double rowLength(double a, double b, double c) { return std::sqrt(a * a + b * b + c * c); }

// Stretches the row without turning it, so a rotation survives: (0, 3, 4) has length 5, and scale
// 10 doubles it to (0, 6, 8). A row of zeros would divide by zero, so the caller must deal with
// that case first.
void setRowScale(double& a, double& b, double& c, double scale) {
    double factor = scale / rowLength(a, b, c);
    a *= factor;
    b *= factor;
    c *= factor;
}

template <typename T>
bool assign(T& field, const AnimationValue& value) {
    const T* typed = value.get<T>();
    if (!typed) return false;
    field = *typed;
    return true;
}

}  // namespace

Point LayerProperties::anchorInBounds() const {
    return {bounds.origin.x + anchorPoint.x * bounds.size.width, bounds.origin.y + anchorPoint.y * bounds.size.height};
}

// Moves the anchor to the origin, transforms, then moves it to `position`. With bounds (0, 0, 100,
// 50), the default anchor, an identity transform and position (200, 100), the anchor (50, 25)
// lands on (200, 100) and the corner (0, 0) on (150, 75).
AffineTransform LayerProperties::ownTransform() const {
    const Point anchor = anchorInBounds();
    return AffineTransform::translation(-anchor.x, -anchor.y)
        .concatenating(transform.affine())
        .concatenating(AffineTransform::translation(position.x, position.y));
}

// Ends by moving back to the anchor, not to `position`, so the result stays in this layer's own
// bounds space.
AffineTransform LayerProperties::sublayerTransformAboutAnchor() const {
    if (sublayerTransform.isIdentity()) return {};
    const Point anchor = anchorInBounds();
    return AffineTransform::translation(-anchor.x, -anchor.y)
        .concatenating(sublayerTransform.affine())
        .concatenating(AffineTransform::translation(anchor.x, anchor.y));
}

std::optional<AnimationValue> LayerProperties::value(std::string_view keyPath) const {
    if (keyPath == "position") return position;
    if (keyPath == "bounds") return bounds;
    if (keyPath == "bounds.size") return bounds.size;
    if (keyPath == "opacity") return opacity;
    if (keyPath == "transform") return transform;
    // The mean of two axes, whereas setting this path gives x, y and z one scale; writing back
    // what was read evens out unequal axes.
    if (keyPath == "transform.scale") return (transform.xScale() + transform.yScale()) / 2;
    // A length has no sign, so a mirrored row (-2, 0, 0) reads as 2.
    if (keyPath == "transform.scale.x") return rowLength(transform.m11, transform.m12, transform.m13);
    if (keyPath == "transform.scale.y") return rowLength(transform.m21, transform.m22, transform.m23);
    if (keyPath == "transform.translation.x") return transform.m41;
    if (keyPath == "transform.translation.y") return transform.m42;
    if (keyPath == "sublayerTransform") return sublayerTransform;
    if (keyPath == "cornerRadius") return cornerRadius;
    if (keyPath == "backgroundColor") return backgroundColor;
    if (keyPath == "borderColor") return borderColor;
    if (keyPath == "shadowOpacity") return shadowOpacity;
    if (keyPath == "shadowPath" && shadowPath) return *shadowPath;
    return std::nullopt;
}

bool LayerProperties::setValue(std::string_view keyPath, const AnimationValue& value) {
    if (keyPath == "position") return assign(position, value);
    if (keyPath == "bounds") return assign(bounds, value);
    if (keyPath == "bounds.size") return assign(bounds.size, value);
    if (keyPath == "opacity") return assign(opacity, value);
    if (keyPath == "transform") return assign(transform, value);
    if (keyPath == "sublayerTransform") return assign(sublayerTransform, value);
    if (keyPath == "cornerRadius") return assign(cornerRadius, value);
    if (keyPath == "backgroundColor") return assign(backgroundColor, value);
    if (keyPath == "borderColor") return assign(borderColor, value);
    if (keyPath == "shadowOpacity") return assign(shadowOpacity, value);
    if (keyPath == "shadowPath") {
        const Path* path = value.get<Path>();
        if (!path) return false;
        shadowPath = *path;
        return true;
    }

    // The remaining paths all take a number, so the type is settled before `transform` is touched.
    const double* number = value.get<double>();
    if (!number) return false;
    Transform3D& t = transform;
    // `isX` and `isY` say which axis a collapsed row returns to, both false meaning z. A scale of
    // 0 wipes out the row's rotation: setting 2 on x afterwards gives (2, 0, 0).
    auto scaleRow = [](double& a, double& b, double& c, double scale, bool isX, bool isY) {
        if (rowLength(a, b, c) == 0) {
            // A collapsed axis has no direction left to keep; take the untransformed one.
            a = isX ? scale : 0;
            b = isY ? scale : 0;
            c = (!isX && !isY) ? scale : 0;
            return;
        }
        setRowScale(a, b, c, scale);
    };
    if (keyPath == "transform.scale") {
        scaleRow(t.m11, t.m12, t.m13, *number, true, false);
        scaleRow(t.m21, t.m22, t.m23, *number, false, true);
        scaleRow(t.m31, t.m32, t.m33, *number, false, false);
        return true;
    }
    if (keyPath == "transform.scale.x") { scaleRow(t.m11, t.m12, t.m13, *number, true, false); return true; }
    if (keyPath == "transform.scale.y") { scaleRow(t.m21, t.m22, t.m23, *number, false, true); return true; }
    if (keyPath == "transform.translation.x") { t.m41 = *number; return true; }
    if (keyPath == "transform.translation.y") { t.m42 = *number; return true; }
    return false;
}

}  // namespace vintrel::layers
