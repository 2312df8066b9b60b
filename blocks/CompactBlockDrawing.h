#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLine.h"
#include "platform/layers/Layer.h"
#include "platform/layers/TextLayer.h"
#include "store/DashboardBlockSnapshot.h"

// Small pieces shared by the compact renderers. Private to blocks/.
namespace vintrel::CompactBlockDrawing {

// How many items of `pitch` fit in `space` (the pitch includes one gap, the space one extra
// gap), with a small tolerance for rounding. 0 when the pitch is not positive or the quotient
// is not a finite number: no double outside the integers' range becomes one.
std::int64_t fittingCount(double space, double pitch, double tolerance);

// A text's width in `font`, rounded up to whole device pixels, at least 1 point.
double measuredWidth(const std::string& text, const graphics::Font& font, double displayScale);

// Device pixels per point that divide safely: the display scale, or 1 when it is unusable.
double usableScale(double displayScale);

struct TextLayerStyle {
    graphics::FontWeight weight;
    double fontSize = 13;
    graphics::Color color = graphics::Color::white();
    graphics::TextAlignment alignment = graphics::TextAlignment::left;
    bool truncates = false;
    double contentsScale = 2;
};

std::shared_ptr<layers::TextLayer> makeTextLayer(std::string name, std::string text, const TextLayerStyle& style);

// A layer showing an application icon: aspect-fitted, smoothly minified.
std::shared_ptr<layers::Layer> makeIconLayer(std::string name, const std::optional<graphics::Image>& icon,
                                             const graphics::Rect& frame, double displayScale);

// The title of a block as shown: automatic blocks show default titles in the chosen language.
std::string displayTitle(const DashboardBlockSnapshot& block);

inline graphics::Rect offset(const graphics::Rect& rect, graphics::Point origin) {
    return rect.offsetBy(origin.x, origin.y);
}

}  // namespace vintrel::CompactBlockDrawing
