/*
 * Builds the resize affordances of a block as named sublayers and answers which handle a point
 * presses and which cursor that handle shows. Handles carry their identity in the layer name, so
 * they can be found again by walking the tree instead of through stored pointers. Drawing and hit
 * testing both start from the handle's centre on a rectangle, but the pressable zone is sized
 * separately from the visible dot. The only state kept between calls is the pair of diagonal
 * cursor images.
 */
#include "pager/BlockResizeChrome.h"

#include <algorithm>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Painter.h"
#include "platform/layers/ShapeLayer.h"

namespace vintrel::BlockResizeChrome {

using graphics::Point;
using graphics::Rect;

void addResizeHandles(layers::Layer& layer, const Rect& bounds, const graphics::Color& color) {
    for (BlockResizeHandle handle : kAllBlockResizeHandles) {
        const bool corner = isCorner(handle);
        // Corners are 9 by 9. A side handle is thin across its direction of movement: left and
        // right give 5 by 22, top and bottom 22 by 5.
        const double width = corner ? 9 : (movesLeft(handle) || movesRight(handle) ? 5 : 22);
        const double height = corner ? 9 : (movesTop(handle) || movesBottom(handle) ? 5 : 22);
        const Point c = center(handle, bounds);
        auto dot = layers::Layer::create();
        dot->setName(std::string(kHandleNamePrefix) + std::string(rawValue(handle)));
        dot->setFrame({c.x - width / 2, c.y - height / 2, width, height});
        dot->setZPosition(40000);
        // Half the shorter side makes a 9-point corner a circle (4.5) and gives a bar round ends
        // (2.5).
        dot->setCornerRadius(std::min(width, height) / 2);
        dot->setBackgroundColor(color);
        dot->setBorderColor(graphics::Color::black(0.4));
        dot->setBorderWidth(0.5);
        dot->setShadowColor(graphics::Color::black(1));
        dot->setShadowOpacity(0.6);
        dot->setShadowRadius(2);
        dot->setShadowOffset({0, 0});
        dot->setOpacity(0);
        layer.addSublayer(dot);
    }
}

namespace {
void collectHandles(const std::shared_ptr<layers::Layer>& layer, std::vector<std::shared_ptr<layers::Layer>>& out) {
    // A match at position 0 only, so this is a prefix test. The walk goes on below a match too.
    if (layer->name().rfind(kHandleNamePrefix, 0) == 0) out.push_back(layer);
    for (const auto& sub : layer->sublayers()) collectHandles(sub, out);
}
}  // namespace

std::vector<std::shared_ptr<layers::Layer>> resizeHandleLayers(const std::shared_ptr<layers::Layer>& layer) {
    std::vector<std::shared_ptr<layers::Layer>> out;
    if (layer) collectHandles(layer, out);
    return out;
}

void addEditingOutline(layers::Layer& layer, const graphics::Color& color) {
    auto outline = layers::ShapeLayer::create();
    outline->setName(kOutlineName);
    const Rect b = layer.bounds();
    outline->setFrame(b);
    // The radius shrinks with the inset to stay concentric: 12 becomes 10, while anything under 3
    // stays at 1.
    outline->setPath(graphics::Path::roundedRect(b.insetBy(2, 2), std::max(layer.cornerRadius() - 2, 1.0)));
    outline->setFillColor(std::nullopt);
    outline->setStrokeColor(color.withAlpha(0.7));
    outline->setLineWidth(1.5);
    layer.addSublayer(outline);
}

Rect handleZone(BlockResizeHandle handle, const Rect& r) {
    const Point c = center(handle, r);
    // Corner zones shrink with small blocks: a width of 40 gives 8 each way, and from 60 up the
    // cap of 12 holds. Side zones keep 12, so on a small block zones can overlap and the order in
    // handleAt decides.
    const double halfWidth = isCorner(handle) ? std::min(r.width() / 5, 12.0) : 12;
    const double halfHeight = isCorner(handle) ? std::min(r.height() / 5, 12.0) : 12;
    return Rect(c.x - halfWidth, c.y - halfHeight, 2 * halfWidth, 2 * halfHeight).intersection(r);
}

std::optional<BlockResizeHandle> handleAt(const Rect& blockRect, Point point) {
    for (BlockResizeHandle handle : kAllBlockResizeHandles)
        if (handleZone(handle, blockRect).contains(point)) return handle;
    return std::nullopt;
}

ui::Cursor diagonalResizeCursor(bool rising) {
    constexpr double scale = 2;
    graphics::BitmapContext context(48, 48, scale);
    graphics::Path path;
    if (rising) {
        path.moveTo({5, 5}), path.lineTo({19, 19});
        path.moveTo({5, 11}), path.lineTo({5, 5}), path.lineTo({11, 5});
        path.moveTo({13, 19}), path.lineTo({19, 19}), path.lineTo({19, 13});
    } else {
        path.moveTo({5, 19}), path.lineTo({19, 5});
        path.moveTo({5, 13}), path.lineTo({5, 19}), path.lineTo({11, 19});
        path.moveTo({13, 5}), path.lineTo({19, 5}), path.lineTo({19, 11});
    }
    // The wide white stroke must come first: the black one on top leaves a 1-point white rim on
    // either side.
    context.painter().stroke(path, graphics::Color::white(1), graphics::StrokeStyle::rounded(3.5));
    context.painter().stroke(path, graphics::Color::black(1), graphics::StrokeStyle::rounded(1.5));
    // The hot spot is the midpoint of the shaft, which runs from 5 to 19 on both axes.
    return ui::Cursor::image(context.makeImage(), {12, 12});
}

ui::Cursor cursor(BlockResizeHandle handle) {
    // Made once: the images never change.
    static const ui::Cursor rising = diagonalResizeCursor(true);
    static const ui::Cursor falling = diagonalResizeCursor(false);
    switch (handle) {
    case BlockResizeHandle::topLeft:
    case BlockResizeHandle::bottomRight:
        return falling;
    case BlockResizeHandle::topRight:
    case BlockResizeHandle::bottomLeft:
        return rising;
    case BlockResizeHandle::top:
    case BlockResizeHandle::bottom:
        return ui::Cursor::resizeUpDown();
    case BlockResizeHandle::right:
    case BlockResizeHandle::left:
        break;
    }
    return ui::Cursor::resizeLeftRight();
}

}  // namespace vintrel::BlockResizeChrome
