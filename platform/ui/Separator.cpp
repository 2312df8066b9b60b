/*
 * Paints a line one point thick through the middle of the bounds, along the longer side, whatever
 * the frame's size; a square frame gets a horizontal line.
 */
#include "platform/ui/Separator.h"

#include "platform/graphics/Painter.h"
#include "platform/ui/SystemColor.h"

namespace vintrel::ui {

using graphics::Rect;

void Separator::draw(graphics::Painter& painter, const Rect&) {
    const Rect b = bounds();
    const graphics::Color color = SystemColor::separator().resolved(effectiveAppearance());
    if (b.size.width >= b.size.height) painter.fill(Rect{b.origin.x, b.midY() - 0.5, b.size.width, 1}, color);
    else painter.fill(Rect{b.midX() - 0.5, b.origin.y, 1, b.size.height}, color);
}

}  // namespace vintrel::ui
