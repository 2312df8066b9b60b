#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace vintrel::graphics {

class Painter;

// Named symbol images: our own vector drawings, sized like text of a point size and drawn
// with strokes as heavy as that font weight. They are templates (black with alpha): tint them
// with Painter::drawTemplateImage.
namespace Symbols {

// How a symbol draws. `draw` works in em units (1 = the point size), bottom-up, inside a
// box of `emSize`; `stroke` is the line width for the requested weight, in em.
struct Definition {
    Size emSize;
    std::function<void(Painter& painter, double stroke)> draw;
};

// Adds or replaces a symbol. Thread-safe.
void registerSymbol(const std::string& name, Definition definition);
bool exists(std::string_view name);
// The symbol's size in points at a point size; zero for an unknown name.
Size size(std::string_view name, double pointSize);
// The template image at `scale` pixels per point; null for an unknown name (names are
// compared whole and exactly) or a size that cannot be drawn.
Image image(std::string_view name, double pointSize, FontWeight weight = FontWeight::regular(), double scale = 2);
// How many symbol pictures were drawn rather than taken from those already drawn (for tests).
std::uint64_t imagesDrawn();
// Draws the symbol tinted into `rect` (stretched to it); false for an unknown name.
bool draw(Painter& painter, std::string_view name, const Rect& rect, const Color& tint,
          FontWeight weight = FontWeight::regular());

}  // namespace Symbols

}  // namespace vintrel::graphics
