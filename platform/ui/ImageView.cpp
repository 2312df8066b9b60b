/*
 * Scales one image into the view's bounds and paints it, as a template when a tint is set.
 * imageRect() picks the place from the scaling mode and draw() paints there, so both agree on
 * where the image lands. The setters store a value and ask for a redraw.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/graphics/Painter.h"

namespace vintrel::ui {

using graphics::Rect;
using graphics::Size;

void ImageView::setImage(graphics::Image image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setImageScaling(Scaling scaling) {
    scaling_ = scaling;
    setNeedsDisplay();
}

void ImageView::setContentTintColor(std::optional<graphics::Color> tint) {
    tint_ = tint;
    setNeedsDisplay();
}

Size ImageView::intrinsicContentSize() const { return image_.isNull() ? Size{-1, -1} : image_.size(); }

Rect ImageView::imageRect() const {
    const Rect b = bounds();
    if (image_.isNull()) return Rect::null();
    const Size natural = image_.size();
    Size size = natural;
    // The smaller ratio keeps the whole image inside: 200 by 100 in a 100 by 100 view gives
    // min(0.5, 1) = 0.5, so it lands at 100 by 50 with y 25. A zero side would divide by zero and
    // gets 1 instead.
    const double fit = natural.width > 0 && natural.height > 0
                           ? std::min(b.size.width / natural.width, b.size.height / natural.height)
                           : 1;
    switch (scaling_) {
    case Scaling::axesIndependently: return b;
    case Scaling::proportionallyUpOrDown: size = {natural.width * fit, natural.height * fit}; break;
    case Scaling::proportionallyDown:
        if (fit < 1) size = {natural.width * fit, natural.height * fit};
        break;
    case Scaling::none: break;
    }
    return {b.midX() - size.width / 2, b.midY() - size.height / 2, size.width, size.height};
}

void ImageView::draw(graphics::Painter& painter, const Rect&) {
    if (image_.isNull()) return;
    painter.setInterpolation(graphics::InterpolationQuality::high);
    if (tint_) painter.drawTemplateImage(image_, imageRect(), *tint_);
    else painter.drawImage(image_, imageRect());
}

}  // namespace vintrel::ui
