#pragma once
#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextLine.h"

namespace vintrel::graphics {

class Painter;

// Text that wraps at word boundaries (or inside a word too long for the width) and keeps its
// line breaks. For labels and messages; one font and colour.
class WrappedText {
public:
    WrappedText(std::string text, Font font, Color color = Color::black(), TextAlignment alignment = TextAlignment::left);

    // The size the text takes when wrapped to `maxWidth` (no limit when infinite): the widest
    // line's width, rounded up, by the lines' total height, rounded up.
    Size size(double maxWidth) const;
    // Draws wrapped to the rect's width, from its top (top in the painter's orientation).
    // Lines that fall below the rect are not drawn.
    void draw(Painter& painter, const Rect& rect) const;

    const std::string& text() const { return text_; }

private:
    std::string text_;
    Font font_;
    Color color_;
    TextAlignment alignment_;
};

}  // namespace vintrel::graphics
