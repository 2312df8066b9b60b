/*
 * Holds a path with its fill and stroke settings, and paints the fill first so that the stroke
 * lies over its edge. The setters return early on an equal value, which keeps needless calls away
 * from `didChange()`; drawing and extent both work from the same stored fields.
 */
#include "platform/layers/ShapeLayer.h"

#include <cmath>

namespace vintrel::layers {

using namespace graphics;

// Plain `new` because the constructor is protected, out of reach of `std::make_shared`.
std::shared_ptr<ShapeLayer> ShapeLayer::create() { return std::shared_ptr<ShapeLayer>(new ShapeLayer()); }

std::shared_ptr<Layer> ShapeLayer::makeCopy() const { return std::shared_ptr<ShapeLayer>(new ShapeLayer(*this)); }

void ShapeLayer::setPath(std::optional<Path> path) {
    if (path == path_) return;
    path_ = std::move(path);
    didChange();
}

void ShapeLayer::setFillColor(std::optional<Color> color) {
    if (color == fillColor_) return;
    fillColor_ = color;
    didChange();
}

void ShapeLayer::setFillRule(FillRule rule) {
    if (rule == fillRule_) return;
    fillRule_ = rule;
    didChange();
}

void ShapeLayer::setStrokeColor(std::optional<Color> color) {
    if (color == strokeColor_) return;
    strokeColor_ = color;
    didChange();
}

void ShapeLayer::setStrokeStyle(const StrokeStyle& style) {
    if (style == stroke_) return;
    stroke_ = style;
    didChange();
}

void ShapeLayer::setLineWidth(double width) {
    if (width == stroke_.width) return;
    stroke_.width = width;
    didChange();
}

void ShapeLayer::drawOwnContent(Painter& painter, const LayerProperties&) const {
    if (!path_ || path_->isEmpty()) return;
    if (fillColor_ && !fillColor_->isClear()) painter.fill(*path_, *fillColor_, fillRule_);
    if (strokeColor_ && !strokeColor_->isClear() && std::isfinite(stroke_.width) && stroke_.width > 0)
        painter.stroke(*path_, *strokeColor_, stroke_);
}

Rect ShapeLayer::ownContentExtent(const LayerProperties& properties) const {
    Rect extent = properties.bounds.standardized();
    if (path_ && !path_->isEmpty()) {
        // Half the line lies outside the path. Width 4 gives 2, and a miter limit of 10 raises
        // that to 20; a limit below 1 counts as 1, so it can't shrink the margin.
        double half = strokeColor_ && std::isfinite(stroke_.width) ? std::max(stroke_.width, 0.0) : 0;
        // Miter joins may reach further than half the width; the limit bounds how far.
        if (strokeColor_ && stroke_.join == LineJoin::miter) half *= std::max(stroke_.miterLimit, 1.0);
        // A negative inset grows the box. Control points enclose their curve, so the box may be
        // larger than the outline but doesn't cut into it.
        extent = extent.unionWith(path_->controlPointBounds().insetBy(-half, -half));
    }
    return extent;
}

}  // namespace vintrel::layers
