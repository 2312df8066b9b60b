#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLine.h"
#include "platform/layers/Layer.h"

namespace vintrel::layers {

enum class TextTruncation { none, end };

// One line of text drawn at the top of the bounds, aligned left, centre or right, optionally
// shortened at its end with "…" to the bounds' width.
class TextLayer : public Layer {
public:
    static std::shared_ptr<TextLayer> create();

    const std::string& string() const { return string_; }
    void setString(std::string string);
    const graphics::Font& font() const { return font_; }
    void setFont(const graphics::Font& font);
    // The size the text is drawn at (the font's own size is replaced).
    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    const graphics::Color& foregroundColor() const { return foregroundColor_; }
    void setForegroundColor(const graphics::Color& color);
    graphics::TextAlignment alignment() const { return alignment_; }
    void setAlignment(graphics::TextAlignment alignment);
    TextTruncation truncation() const { return truncation_; }
    void setTruncation(TextTruncation truncation);

    void drawOwnContent(graphics::Painter& painter, const LayerProperties& properties) const override;

protected:
    TextLayer() = default;
    TextLayer(const TextLayer&) = default;
    std::shared_ptr<Layer> makeCopy() const override;

private:
    std::string string_;
    graphics::Font font_ = graphics::Font::system(36);
    double fontSize_ = 36;
    graphics::Color foregroundColor_ = graphics::Color::white();
    graphics::TextAlignment alignment_ = graphics::TextAlignment::left;
    TextTruncation truncation_ = TextTruncation::none;
    // The laid-out line for the last width drawn at; layout is the costly part of text.
    mutable std::optional<graphics::TextLine> line_;
    mutable double lineWidth_ = -1;
};

}  // namespace vintrel::layers
