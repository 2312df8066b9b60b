/*
 * Turns colours and rectangles into Qt's types, clamping colour components and putting rectangles
 * through standardized() on the way.
 */
#pragma once
// Small conversions between our values and Qt's, for platform/**/*.cpp only.
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <cmath>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace vintrel::graphics {

// The finite test comes first because NaN would pass through clamp; both infinities give 0 as
// well.
inline float unitComponent(double v) { return std::isfinite(v) ? float(std::clamp(v, 0.0, 1.0)) : 0.0f; }

inline QColor toQColor(const Color& c) {
    return QColor::fromRgbF(unitComponent(c.red), unitComponent(c.green), unitComponent(c.blue), unitComponent(c.alpha));
}

inline QRectF toQRectF(const Rect& r) {
    const Rect s = r.standardized();
    return {s.origin.x, s.origin.y, s.size.width, s.size.height};
}

}  // namespace vintrel::graphics
