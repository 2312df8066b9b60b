/*
 * Turns clicks and arrow keys into an index over equal-width segments and paints the row with the
 * selected one raised. Mouse and keyboard each work out an index, return if it is already
 * selected, and otherwise call setSelectedSegment() before sending the action, so a handler reads
 * the new selection. Setting the selection from code sends no action.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLine.h"
#include "platform/ui/SystemColor.h"

namespace vintrel::ui {

using graphics::Color;
using graphics::Rect;

void SegmentedControl::setSelectedSegment(int index) {
    if (index < -1 || index >= segmentCount() || index == selected_) return;
    selected_ = index;
    setAccessibilityValue(index >= 0 ? labels_[std::size_t(index)] : std::string());
    setNeedsDisplay();
}

void SegmentedControl::mouseDown(const Event& event) {
    if (!isEnabled() || labels_.empty()) return;
    const Rect b = bounds();
    const double x = convertPointFrom(event.locationInWindow(), nullptr).x - b.origin.x;
    if (!(b.size.width > 0) || !std::isfinite(x)) return;
    // The clamp puts a point beyond the bounds on an end segment. The right edge itself gives 1
    // and so an index one too high, which the min pulls back: with 3 segments over 300 points, x =
    // 150 gives 1.5, segment 1, and x = 300 gives 3, segment 2.
    const double fraction = std::clamp(x / b.size.width, 0.0, 1.0);
    const int index = std::min(int(fraction * segmentCount()), segmentCount() - 1);
    if (index == selected_) return;
    setSelectedSegment(index);
    sendAction();
}

void SegmentedControl::keyDown(const Event& event) {
    const int direction = arrowDirection(event);
    if (direction == 0 || !isEnabled() || labels_.empty()) return Control::keyDown(event);
    // With nothing selected, either direction picks segment 0. The clamp stops at the ends without
    // wrapping, and the key is still consumed there.
    const int index = std::clamp(selected_ < 0 ? 0 : selected_ + direction, 0, segmentCount() - 1);
    if (index == selected_) return;
    setSelectedSegment(index);
    sendAction();
}

graphics::Size SegmentedControl::intrinsicContentSize() const {
    double widest = 0;
    for (const auto& l : labels_) widest = std::max(widest, graphics::TextLine(l, font()).width());
    // Each segment gets the widest label's room: widths of 30.2 and 41.5 give (42 + 20) * 2 = 124.
    return {(std::ceil(widest) + 20) * double(labels_.size()), 22};
}

void SegmentedControl::draw(graphics::Painter& painter, const Rect&) {
    const Rect b = bounds();
    const Appearance appearance = effectiveAppearance();
    painter.fill(graphics::Path::roundedRect(b, 6, graphics::CornerStyle::continuous),
                 SystemColor::controlFill().resolved(appearance).withAlpha(appearance == Appearance::dark ? 0.1 : 0.06));
    if (labels_.empty()) return;
    const double w = b.size.width / segmentCount();
    for (int i = 0; i < segmentCount(); ++i) {
        const Rect segment{b.origin.x + i * w, b.origin.y, w, b.size.height};
        if (i == selected_)
            painter.fill(graphics::Path::roundedRect(segment.insetBy(2, 2), 5, graphics::CornerStyle::continuous),
                         appearance == Appearance::dark ? Color::white(0.45) : Color::white());
        const Color text = (isEnabled() ? SystemColor::label() : SystemColor::tertiaryLabel()).resolved(appearance);
        if (auto line = graphics::TextLine(labels_[std::size_t(i)], font(), text).truncated(std::max(0.0, w - 8)))
            line->draw(painter, {segment.midX() - line->width() / 2, segment.midY() - (line->ascent() - line->descent()) / 2});
    }
}

}  // namespace vintrel::ui
