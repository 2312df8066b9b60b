/*
 * Ties the scroll position to the document's extent and takes the document's orientation.
 */
#include "platform/ui/ClipView.h"

#include <algorithm>

namespace vintrel::ui {

using graphics::Point;
using graphics::Rect;

bool ClipView::isFlipped() const { return document_ ? document_->isFlipped() : false; }

Point ClipView::constrainBoundsOrigin(Point origin) const {
    if (!document_) return origin;
    const Rect doc = document_->frame().standardized();
    const graphics::Size size = bounds().size;
    auto clampAxis = [](double v, double min, double length, double visible) {
        // Not below min, so a short document pins to its start: length 300 in a view of 100 allows
        // 0 to 200.
        const double max = std::max(min, min + length - visible);
        return std::clamp(v, min, max);
    };
    return {clampAxis(origin.x, doc.minX(), doc.width(), size.width),
            clampAxis(origin.y, doc.minY(), doc.height(), size.height)};
}

}  // namespace vintrel::ui
