#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/layers/Layer.h"

namespace vintrel::layers {

// Fills and strokes a path in the layer's bounds space; the path may reach past the bounds.
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> create();

    const std::optional<graphics::Path>& path() const { return path_; }
    void setPath(std::optional<graphics::Path> path);
    // Opaque black by default; none leaves the inside empty.
    const std::optional<graphics::Color>& fillColor() const { return fillColor_; }
    void setFillColor(std::optional<graphics::Color> color);
    graphics::FillRule fillRule() const { return fillRule_; }
    void setFillRule(graphics::FillRule rule);
    // None by default.
    const std::optional<graphics::Color>& strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<graphics::Color> color);
    // Width, caps, joins and dashes of the stroke.
    const graphics::StrokeStyle& strokeStyle() const { return stroke_; }
    void setStrokeStyle(const graphics::StrokeStyle& style);
    double lineWidth() const { return stroke_.width; }
    void setLineWidth(double width);

    void drawOwnContent(graphics::Painter& painter, const LayerProperties& properties) const override;
    // The path's bounds with half the stroke around them.
    graphics::Rect ownContentExtent(const LayerProperties& properties) const override;

protected:
    ShapeLayer() = default;
    ShapeLayer(const ShapeLayer&) = default;
    std::shared_ptr<Layer> makeCopy() const override;

private:
    std::optional<graphics::Path> path_;
    std::optional<graphics::Color> fillColor_ = graphics::Color::black();
    graphics::FillRule fillRule_ = graphics::FillRule::winding;
    std::optional<graphics::Color> strokeColor_;
    graphics::StrokeStyle stroke_;
};

}  // namespace vintrel::layers
