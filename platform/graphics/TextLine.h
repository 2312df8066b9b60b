#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

namespace vintrel::graphics {

class Painter;

enum class TextAlignment { left, center, right };

// One line of text in one font and colour, laid out once (shaping, fallback fonts) and then
// measured, truncated and drawn as often as needed. Geometry is relative to the baseline
// origin, y upward. Immutable; copies share the layout. Safe to use on worker threads once
// ensureGuiApplication() has succeeded.
class TextLine {
public:
    // `letterSpacing` points are added after every character (negative tightens the line).
    TextLine(std::string text, Font font, Color color = Color::black(), double letterSpacing = 0);

    const std::string& text() const;
    const Font& font() const;
    const Color& color() const;
    double letterSpacing() const;

    // Typographic advance width.
    double width() const;
    // Above (positive) and below (positive) the baseline, and the leading, of the fonts used.
    double ascent() const;
    double descent() const;
    double leading() const;
    // Where a caret stands before each UTF-16 unit of the text and after the last (one more
    // entry than units), from the line's own layout; a unit inside a character shares the
    // character's start.
    std::vector<double> caretOffsets() const;
    // Bounds of the glyph outlines relative to the baseline origin; null when nothing has ink
    // (empty text, spaces only).
    Rect inkBounds() const;

    // The same line in another colour; shares this line's shaping.
    TextLine withColor(Color color) const;

    // The line shortened at its end with "…" so that it is no wider than `width`; the line
    // itself when it fits; nothing when not even the ellipsis fits.
    std::optional<TextLine> truncated(double width) const;
    bool isTruncatedCopy() const;

    // Draws with the baseline origin at `origin`, upright, with the painter's shadow.
    void draw(Painter& painter, Point origin) const;
    // Draws in `rect` the way a text layer does: the top of the line at the top of the rect
    // (top in the painter's orientation), aligned horizontally as asked; not truncated.
    void draw(Painter& painter, const Rect& rect, TextAlignment alignment) const;

    struct Layout;

private:
    explicit TextLine(std::shared_ptr<const Layout> layout);
    std::shared_ptr<const Layout> layout_;
};

}  // namespace vintrel::graphics
