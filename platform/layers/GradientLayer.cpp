/*
 * Paints a linear gradient across a layer's bounds. The setters ignore an equal value and
 * otherwise report the change to the base layer. drawOwnContent builds the stops afresh on each
 * paint, taking bounds and corners from the properties it is given, but colours, locations and end
 * points from the layer itself.
 */
#include "platform/layers/GradientLayer.h"

#include <cmath>

#include "platform/graphics/Painter.h"

namespace vintrel::layers {

using namespace graphics;

std::shared_ptr<GradientLayer> GradientLayer::create() {
    return std::shared_ptr<GradientLayer>(new GradientLayer());
}

std::shared_ptr<Layer> GradientLayer::makeCopy() const {
    return std::shared_ptr<GradientLayer>(new GradientLayer(*this));
}

void GradientLayer::setColors(std::vector<Color> colors) {
    if (colors == colors_) return;
    colors_ = std::move(colors);
    didChange();
}

void GradientLayer::setLocations(std::optional<std::vector<double>> locations) {
    if (locations == locations_) return;
    locations_ = std::move(locations);
    didChange();
}

void GradientLayer::setStartPoint(Point point) {
    if (point == startPoint_) return;
    startPoint_ = point;
    didChange();
}

void GradientLayer::setEndPoint(Point point) {
    if (point == endPoint_) return;
    endPoint_ = point;
    didChange();
}

void GradientLayer::drawOwnContent(Painter& painter, const LayerProperties& properties) const {
    if (colors_.empty()) return;
    Rect bounds = properties.bounds.standardized();
    if (bounds.isEmpty()) return;
    Gradient gradient;
    std::size_t count = colors_.size();
    bool useLocations = locations_ && locations_->size() == count;
    // One NaN or infinite location drops the whole list, so given and even positions are never
    // mixed.
    for (std::size_t i = 0; useLocations && i < count; ++i) useLocations = std::isfinite((*locations_)[i]);
    for (std::size_t i = 0; i < count; ++i) {
        // Three colours without usable locations land at 0, 0.5 and 1; the count test avoids 0 / 0
        // for a single colour.
        double location = useLocations ? (*locations_)[i] : (count > 1 ? double(i) / double(count - 1) : 0);
        gradient.stops.push_back({location, colors_[i]});
    }
    // A lone colour gets a second, equal stop at 1, so the gradient has two ends and paints one
    // flat colour.
    if (count == 1) gradient.stops.push_back({1, colors_[0]});
    // With bounds at (10, 20) sized 100 by 50, the unit point (0.5, 1) becomes (60, 70).
    auto unit = [&](Point p) {
        return Point{bounds.origin.x + p.x * bounds.size.width, bounds.origin.y + p.y * bounds.size.height};
    };
    // A square gradient covers its bounds without a clip: a path clip cost up to half a
    // millisecond for the few pixels of a caption's reveal edge, eight of them a frame in a
    // block's flight.
    if (!(properties.cornerRadius > 0)) {
        painter.drawLinearGradient(gradient, unit(startPoint_), unit(endPoint_), bounds);
        return;
    }
    painter.save();
    painter.clip(Path::roundedRect(bounds, properties.cornerRadius, properties.cornerCurve));
    painter.drawLinearGradient(gradient, unit(startPoint_), unit(endPoint_));
    painter.restore();
}

}  // namespace vintrel::layers
