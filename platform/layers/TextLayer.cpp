/*
 * Draws one line of text and keeps the laid-out result between draws. The setters ignore an
 * unchanged value; otherwise they store it and call didChange(), and those whose value goes into
 * layout also drop line_, so that the next drawOwnContent() builds it again. As drawing is const,
 * the cached line and its width are mutable.
 */
#include "platform/layers/TextLayer.h"

#include <cmath>

#include "platform/graphics/Painter.h"

namespace vintrel::layers {

using namespace graphics;

std::shared_ptr<TextLayer> TextLayer::create() { return std::shared_ptr<TextLayer>(new TextLayer()); }

std::shared_ptr<Layer> TextLayer::makeCopy() const { return std::shared_ptr<TextLayer>(new TextLayer(*this)); }

void TextLayer::setString(std::string string) {
    if (string == string_) return;
    string_ = std::move(string);
    line_.reset();
    didChange();
}

void TextLayer::setFont(const Font& font) {
    if (font == font_) return;
    font_ = font;
    line_.reset();
    didChange();
}

void TextLayer::setFontSize(double size) {
    if (size == fontSize_ || !std::isfinite(size) || size <= 0) return;
    fontSize_ = size;
    line_.reset();
    didChange();
}

void TextLayer::setForegroundColor(const Color& color) {
    if (color == foregroundColor_) return;
    foregroundColor_ = color;
    line_.reset();
    didChange();
}

// line_ is kept here because alignment is applied when the line is drawn, not when it is laid out.
void TextLayer::setAlignment(TextAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    didChange();
}

void TextLayer::setTruncation(TextTruncation truncation) {
    if (truncation == truncation_) return;
    truncation_ = truncation;
    line_.reset();
    didChange();
}

void TextLayer::drawOwnContent(Painter& painter, const LayerProperties& properties) const {
    if (string_.empty()) return;
    Rect bounds = properties.bounds.standardized();
    // -1 stands for no width limit, so an untruncated line outlives a resize, while with end
    // truncation going from 200 to 150 wide forces a new layout.
    double width = truncation_ == TextTruncation::end ? bounds.width() : -1;
    if (!line_ || lineWidth_ != width) {
        ensureGuiApplication();
        TextLine full(string_, font_.withSize(fontSize_), foregroundColor_);
        line_ = width >= 0 ? full.truncated(width) : std::optional<TextLine>(full);
        lineWidth_ = width;
    }
    if (line_) line_->draw(painter, bounds, alignment_);
}

}  // namespace vintrel::layers
