#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/layers/Layer.h"

namespace vintrel::layers {

// A linear gradient across the bounds (clipped to the rounded corners). Start and end points
// are in unit coordinates of the bounds, bottom-up; the end colours continue past them.
class GradientLayer : public Layer {
public:
    static std::shared_ptr<GradientLayer> create();

    const std::vector<graphics::Color>& colors() const { return colors_; }
    void setColors(std::vector<graphics::Color> colors);
    // One location (0…1) per colour; without them, or when they do not fit the colours, the
    // colours are spread evenly.
    const std::optional<std::vector<double>>& locations() const { return locations_; }
    void setLocations(std::optional<std::vector<double>> locations);
    graphics::Point startPoint() const { return startPoint_; }
    void setStartPoint(graphics::Point point);
    graphics::Point endPoint() const { return endPoint_; }
    void setEndPoint(graphics::Point point);

    void drawOwnContent(graphics::Painter& painter, const LayerProperties& properties) const override;

protected:
    GradientLayer() = default;
    GradientLayer(const GradientLayer&) = default;
    std::shared_ptr<Layer> makeCopy() const override;

private:
    std::vector<graphics::Color> colors_;
    std::optional<std::vector<double>> locations_;
    graphics::Point startPoint_{0.5, 0};
    graphics::Point endPoint_{0.5, 1};
};

}  // namespace vintrel::layers
