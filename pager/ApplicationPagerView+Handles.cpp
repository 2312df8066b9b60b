// The eight resize handles of a block in edit mode, the outline of a proposal that does not
// fit, the two drawn diagonal cursors and the pager's cursor rectangles.
#include <algorithm>
#include <array>

#include "pager/ApplicationPagerView.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Painter.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

constexpr std::string_view kHandlePrefix = "blockResizeHandle.";
constexpr const char* kHandleVisibilityKey = "dragResizeVisibility";

void collectHandles(const std::shared_ptr<layers::Layer>& layer, std::vector<std::shared_ptr<layers::Layer>>& out) {
    if (layer->name().starts_with(kHandlePrefix)) out.push_back(layer);
    for (const auto& sub : layer->sublayers()) collectHandles(sub, out);
}

}  // namespace

void ApplicationPagerView::addResizeHandles(layers::Layer& layer, const Rect& bounds, const graphics::Color& color) {
    for (const BlockResizeHandle handle : kAllBlockResizeHandles) {
        const bool corner = isCorner(handle);
        const double width = corner ? 9 : (movesLeft(handle) || movesRight(handle) ? 5 : 22);
        const double height = corner ? 9 : (movesTop(handle) || movesBottom(handle) ? 5 : 22);
        const Point c = center(handle, bounds);
        auto knob = layers::Layer::create();
        knob->setName(std::string(kHandlePrefix) + std::string(rawValue(handle)));
        knob->setFrame({c.x - width / 2, c.y - height / 2, width, height});
        knob->setZPosition(40000);
        knob->setCornerRadius(std::min(width, height) / 2);
        knob->setBackgroundColor(color);
        knob->setBorderColor(graphics::Color::black(0.4));
        knob->setBorderWidth(0.5);
        knob->setShadowColor(graphics::Color::black());
        knob->setShadowOpacity(0.6);
        knob->setShadowRadius(2);
        knob->setShadowOffset({0, 0});
        // Only the hover makes handles visible.
        knob->setOpacity(0);
        layer.addSublayer(knob);
    }
}

std::vector<std::shared_ptr<layers::Layer>> ApplicationPagerView::resizeHandleLayers(const std::shared_ptr<layers::Layer>& layer) {
    std::vector<std::shared_ptr<layers::Layer>> handles;
    if (layer) collectHandles(layer, handles);
    return handles;
}

void ApplicationPagerView::setResizeHandlesVisible(bool visible, const HitRect& hit, bool animated) {
    std::vector<std::shared_ptr<layers::Layer>> handles = resizeHandleLayers(hit.layer);
    for (const auto& layer : hit.supplementaryContentLayers)
        for (auto& handle : resizeHandleLayers(layer)) handles.push_back(std::move(handle));
    if (hit.glassView)
        for (auto& handle : resizeHandleLayers(hit.glassView->layer())) handles.push_back(std::move(handle));
    if (handles.empty()) return;
    const double target = visible ? 1 : 0;
    const auto w = window();
    auto screen = w ? w->screen() : std::nullopt;
    if (!screen) screen = ui::Screen::main();
    const double rate = std::max(60.0, screen ? screen->maximumFramesPerSecond : 60.0);
    for (const auto& handle : handles) {
        layers::ScopedTransaction transaction(true);
        const double shown = handle->presentationProperties().opacity;
        handle->removeAnimation(kHandleVisibilityKey);
        handle->setOpacity(target);
        if (!animated || shown == target) continue;
        auto fade = layers::BasicAnimation::create("opacity");
        fade->setFromValue(layers::AnimationValue(shown));
        fade->setToValue(layers::AnimationValue(target));
        fade->setDuration(0.14);
        fade->setTimingFunction(layers::TimingFunction::easeInEaseOut());
        fade->setPreferredFrameRateRange(layers::FrameRateRange{60, rate, rate});
        handle->addAnimation(fade, kHandleVisibilityKey);
    }
}

void ApplicationPagerView::addEditingOutline(layers::Layer& layer, const graphics::Color& color) {
    auto outline = layers::ShapeLayer::create();
    outline->setName("editingOutline");
    const Rect b = layer.bounds();
    outline->setFrame(b);
    const double radius = std::max(layer.cornerRadius() - 2, 1.0);
    outline->setPath(graphics::Path::roundedRect(Rect(0, 0, b.width(), b.height()).insetBy(2, 2), radius));
    outline->setFillColor(std::nullopt);
    outline->setStrokeColor(color.withAlpha(0.7));
    outline->setLineWidth(1.5);
    layer.addSublayer(outline);
}

ui::Cursor ApplicationPagerView::diagonalResizeCursor(bool rising) {
    // 24 × 24 points, bottom-up; drawn at twice the density so it stays sharp on either screen.
    auto context = graphics::BitmapContext::forSize({24, 24}, 2);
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
    graphics::StrokeStyle stroke;
    stroke.cap = graphics::LineCap::round;
    stroke.join = graphics::LineJoin::round;
    stroke.width = 3.5;
    context->painter().stroke(path, graphics::Color::white(), stroke);
    stroke.width = 1.5;
    context->painter().stroke(path, graphics::Color::black(), stroke);
    return ui::Cursor::image(context->makeImage(), {12, 12});
}

const ui::Cursor& ApplicationPagerView::risingResizeCursor() {
    static const ui::Cursor cursor = diagonalResizeCursor(true);
    return cursor;
}

const ui::Cursor& ApplicationPagerView::fallingResizeCursor() {
    static const ui::Cursor cursor = diagonalResizeCursor(false);
    return cursor;
}

const ui::Cursor& ApplicationPagerView::cursor(BlockResizeHandle handle) {
    static const ui::Cursor upDown = ui::Cursor::resizeUpDown();
    static const ui::Cursor leftRight = ui::Cursor::resizeLeftRight();
    switch (handle) {
        case BlockResizeHandle::topLeft:
        case BlockResizeHandle::bottomRight: return fallingResizeCursor();
        case BlockResizeHandle::topRight:
        case BlockResizeHandle::bottomLeft: return risingResizeCursor();
        case BlockResizeHandle::top:
        case BlockResizeHandle::bottom: return upDown;
        case BlockResizeHandle::right:
        case BlockResizeHandle::left: return leftRight;
    }
    return upDown;
}

Rect ApplicationPagerView::handleZone(BlockResizeHandle handle, const Rect& blockRect) {
    const Point c = center(handle, blockRect);
    const double halfWidth = isCorner(handle) ? std::min(blockRect.width() / 5, 12.0) : 12;
    const double halfHeight = isCorner(handle) ? std::min(blockRect.height() / 5, 12.0) : 12;
    return Rect(c.x - halfWidth, c.y - halfHeight, 2 * halfWidth, 2 * halfHeight).intersection(blockRect);
}

void ApplicationPagerView::resetCursorRects() {
    View::resetCursorRects();
    if (!isEditing_ || currentPage_ < 0 || currentPage_ >= static_cast<std::int64_t>(pageHitRects_.size())) return;
    // Page rectangles are in page points; the cursor rectangles follow the strip's translation.
    const double dx = currentPagesTranslation() + bounds().width() * static_cast<double>(currentPage_);
    auto add = [&](const Rect& rect, const ui::Cursor& cursor) { addCursorRect(rect.offsetBy(dx, 0), cursor); };
    for (const auto& hit : pageHitRects_[static_cast<std::size_t>(currentPage_)]) {
        add(hit.rect, ui::Cursor::arrow());
        if (hit.action.kind() != Action::Case::openBlock) continue;
        if (hit.blockApplicationsAreInteractive)
            for (const auto& target : hit.blockApplicationTargets)
                add(target.transitionNameTarget ? target.rect.unionWith(target.transitionNameTarget->rect) : target.rect,
                    ui::Cursor::arrow());
        // Our window lets the later rectangle win: adding the handles in reverse order lets
        // the first handle of the press order win where zones overlap, as a press decides.
        if (hit.blockIsResizable)
            for (auto handle = kAllBlockResizeHandles.rbegin(); handle != kAllBlockResizeHandles.rend(); ++handle)
                add(handleZone(*handle, hit.rect), cursor(*handle));
    }
}

}  // namespace vintrel
