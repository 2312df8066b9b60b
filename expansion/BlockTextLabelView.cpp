/*
 * Shows one line of white text through a text layer. The update method stores the label, sets the
 * accessibility strings and the opacity, and leaves the rest to refresh, which also runs on layout
 * and on a move to another window. That makes refresh the one place where font, scale and frame
 * are brought in line with the stored label.
 */
#include "expansion/BlockTextLabelView.h"

#include <cassert>
#include <cmath>

#include "platform/foundation/MainQueue.h"
#include "platform/graphics/TextLine.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"

namespace vintrel {

std::shared_ptr<BlockTextLabelView> BlockTextLabelView::create() { return View::make<BlockTextLabelView>(graphics::Rect{}); }

void BlockTextLabelView::viewDidCreate() {
    textLayer_ = layers::TextLayer::create();
    layer()->addSublayer(textLayer_);
    setAccessibilityElement(true);
    setAccessibilityRole("staticText");
    refresh();
}

void BlockTextLabelView::update(const BlockTextLabel& label) {
    assert(foundation::MainQueue::isMainThread());
    label_ = label;
    // Readers name a text by its label; the value keeps it for those that read values.
    setAccessibilityLabel(label_.text);
    setAccessibilityValue(label_.text);
    {
        layers::ScopedTransaction transaction(true);
        textLayer_->setOpacity(label_.opacity);
    }
    refresh();
}

graphics::Size BlockTextLabelView::sizeThatFits(std::optional<double> proposedWidth) const {
    const graphics::Font font = graphics::Font::system(label_.fontSize, label_.weight);
    // Rounded up so that the line is not truncated for a fraction of a point: 41.2 becomes 42, and
    // a proposed width of 30 then caps it at 30.
    const double natural = std::ceil(graphics::TextLine(label_.text, font).width());
    const double width = proposedWidth ? std::min(*proposedWidth, natural) : natural;
    return {width, font.metrics().lineHeight()};
}

void BlockTextLabelView::refresh() {
    layers::ScopedTransaction transaction(true);
    const graphics::Font font = graphics::Font::system(label_.fontSize, label_.weight);
    textLayer_->setString(label_.text);
    textLayer_->setFont(font);
    textLayer_->setFontSize(font.pointSize);
    textLayer_->setForegroundColor(graphics::Color::white());
    // Before the view has a window a scale of 2 is assumed; viewDidMoveToWindow refreshes again
    // with the real one.
    textLayer_->setContentsScale(window() ? backingScaleFactor() : 2);
    textLayer_->setTruncation(layers::TextTruncation::end);
    textLayer_->setAlignment(graphics::TextAlignment::left);
    textLayer_->setFrame(bounds());
}

}  // namespace vintrel
