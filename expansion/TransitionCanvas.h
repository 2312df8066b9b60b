#pragma once
#include <algorithm>
#include <cmath>

#include "platform/graphics/Geometry.h"

namespace vintrel {

// The canvas a block's flight computes in: points from its top-left corner, y downward, while
// the layers that show it stand bottom-up in a parent layer whose bounds are the canvas.
struct TransitionCanvas {
    double height = 0;

    // The layer frame, bottom-up in the canvas layer, of a canvas rectangle. A part that is not
    // finite stays so, for the caller to hide what it would place.
    graphics::Rect layerFrame(const graphics::Rect& canvasRect) const {
        return {canvasRect.minX(), height - canvasRect.maxY(), canvasRect.width(), canvasRect.height()};
    }

    // A number a layer can take: anything not finite becomes `fallback`.
    static double finite(double value, double fallback = 0) { return std::isfinite(value) ? value : fallback; }

    // A rectangle a layer can take: each non-finite part becomes 0, a negative size 0.
    static graphics::Rect finite(const graphics::Rect& rect) {
        return {finite(rect.minX()), finite(rect.minY()), std::max(0.0, finite(rect.width())),
                std::max(0.0, finite(rect.height()))};
    }

    // The frame a layer takes inside a parent that stands at `parent` on the canvas, for `rect`
    // on the canvas; what is not finite becomes a number a layer can take.
    static graphics::Rect layerFrame(const graphics::Rect& rect, const graphics::Rect& parent) {
        const graphics::Rect r = finite(rect);
        const graphics::Rect p = finite(parent);
        return finite(graphics::Rect{r.minX() - p.minX(), p.maxY() - r.maxY(), r.width(), r.height()});
    }

    // The same for a transform of the canvas applied to a layer that covers a canvas of `height`
    // with its anchor at its origin: y' = g·y + t top-down is y' = g·y + h·(1 − g) − t bottom-up.
    static graphics::AffineTransform layerTransform(const graphics::AffineTransform& t, double height) {
        return {t.a, -t.b, -t.c, t.d, t.tx + t.c * height, height - t.d * height - t.ty};
    }
};

}  // namespace vintrel
