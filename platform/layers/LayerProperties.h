#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/layers/AnimationValue.h"

namespace vintrel::layers {

// Where a layer's contents image sits in its bounds. The edge names are as seen on screen:
// `top` is the edge with the larger y in the layer's bottom-up space.
enum class ContentsGravity {
    center, top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight,
    resize, resizeAspect, resizeAspectFill,
};

// How contents are sampled when drawn smaller or larger than their pixels.
enum class ContentsFilter { linear, nearest, trilinear };

// How a layer, painted with its sublayers as one group, meets what lies beneath it.
// `plusLighter` adds its colour to what is there (clamped), so two cross-fading layers at
// opacities that sum to 1 never dip below either one's brightness.
enum class CompositingMode { normal, plusLighter };

// A Gaussian blur of what lies beneath a layer. `name` is how key paths such as
// "filters.gaussianBlur.inputRadius" address it.
struct BlurFilter {
    std::string name = "gaussianBlur";
    double inputRadius = 10;
    friend bool operator==(const BlurFilter&, const BlurFilter&) = default;
};

// Everything the compositor reads from one layer, apart from its place in the tree. A layer
// keeps one copy as its model; its presentation is this copy with the animations applied.
struct LayerProperties {
    graphics::Rect bounds;
    graphics::Point position;
    graphics::Point anchorPoint{0.5, 0.5};
    double zPosition = 0;
    graphics::Transform3D transform;
    graphics::Transform3D sublayerTransform;
    double opacity = 1;
    bool hidden = false;

    graphics::Color backgroundColor = graphics::Color::clear();
    double cornerRadius = 0;
    graphics::CornerStyle cornerCurve = graphics::CornerStyle::circular;
    bool masksToBounds = false;

    double borderWidth = 0;
    graphics::Color borderColor = graphics::Color::black();

    graphics::Color shadowColor = graphics::Color::black();
    double shadowOpacity = 0;
    double shadowRadius = 3;
    graphics::Size shadowOffset{0, -3};
    std::optional<graphics::Path> shadowPath;

    graphics::Image contents;
    ContentsGravity contentsGravity = ContentsGravity::resize;
    double contentsScale = 1;
    graphics::Rect contentsRect{0, 0, 1, 1};
    ContentsFilter minificationFilter = ContentsFilter::linear;
    ContentsFilter magnificationFilter = ContentsFilter::linear;

    bool shouldRasterize = false;
    double rasterizationScale = 1;
    std::optional<BlurFilter> backdropBlur;
    CompositingMode compositingMode = CompositingMode::normal;
    bool compositesAsGroup = false;

    // The animatable properties by key path: "position", "bounds", "bounds.size", "opacity",
    // "transform" and its parts "transform.scale", "transform.scale.x", "transform.scale.y",
    // "transform.translation.x", "transform.translation.y", "sublayerTransform",
    // "cornerRadius", "backgroundColor", "borderColor", "shadowOpacity", "shadowPath".
    // Nothing for any other key path (and for "shadowPath" while the layer has none).
    std::optional<AnimationValue> value(std::string_view keyPath) const;
    // False, leaving everything as it was, for an unknown key path or a value of another type.
    bool setValue(std::string_view keyPath, const AnimationValue& value);

    // The anchor point in bounds space: what the transform turns about and `position` places.
    graphics::Point anchorInBounds() const;
    // Bounds space → the superlayer's space, before the superlayer's sublayer transform.
    graphics::AffineTransform ownTransform() const;
    // The sublayer transform as it acts on sublayers: about the anchor point.
    graphics::AffineTransform sublayerTransformAboutAnchor() const;

    friend bool operator==(const LayerProperties&, const LayerProperties&) = default;
};

}  // namespace vintrel::layers
