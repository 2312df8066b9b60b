#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/layers/TextLayer.h"
#include "platform/ui/View.h"

namespace vintrel {

// What a live header label shows: one line of white text in the system font.
struct BlockTextLabel {
    std::string text;
    double fontSize = 13;
    graphics::FontWeight weight = graphics::FontWeight::medium();
    double opacity = 1;
};

// One line of white text drawn by a text layer, for the expanded block's header. It never
// takes the mouse: clicks reach the views behind it. Main thread only.
class BlockTextLabelView : public ui::View {
public:
    static std::shared_ptr<BlockTextLabelView> create();

    // Takes the label's values; the opacity goes to the text layer without animation.
    void update(const BlockTextLabel& label);
    const BlockTextLabel& label() const { return label_; }
    const std::shared_ptr<layers::TextLayer>& textLayer() const { return textLayer_; }

    // The natural width (rounded up) capped by a proposed width, and one line's height.
    graphics::Size sizeThatFits(std::optional<double> proposedWidth) const;

    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }
    void layout() override { refresh(); }

protected:
    explicit BlockTextLabelView(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;
    void viewDidCreate() override;
    void viewDidMoveToWindow() override { refresh(); }

private:
    void refresh();
    BlockTextLabel label_;
    std::shared_ptr<layers::TextLayer> textLayer_;
};

}  // namespace vintrel
