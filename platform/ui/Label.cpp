/*
 * Measures and draws a piece of text, on one line or wrapped, and lets the user select and copy it
 * as a whole. Two caches save repeated shaping: line_ holds the shaped single line and measured_
 * the size for the last width asked. Setters for the text, wrapping, line limit and preferred
 * width clear measured_, since sizeThatFits() compares nothing but the width. Selection is a
 * single flag, set by a click or the select-all key and cleared when the label stops being first
 * responder.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/graphics/Painter.h"
#include "platform/graphics/WrappedText.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Window.h"

namespace vintrel::ui {

using graphics::Size;

void Label::setStringValue(std::string text) {
    if (text == text_) return;
    measured_.reset();
    text_ = std::move(text);
    setAccessibilityValue(text_);
    setNeedsDisplay();
    setNeedsLayout(true);
}

void Label::setTextColor(const DynamicColor& color) {
    color_ = color;
    setNeedsDisplay();
}

void Label::setAlignment(graphics::TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

// Wrapping and the line limit are tied, so the order of calls matters: turning wrapping on lifts a
// limit of 1 to 0 (no limit) but keeps a limit of 3, while turning it off forces the limit to 1.
// Set the limit after this.
void Label::setWraps(bool wraps) {
    measured_.reset();
    wraps_ = wraps;
    if (wraps && maximumLines_ == 1) maximumLines_ = 0;
    if (!wraps) maximumLines_ = 1;
    setNeedsDisplay();
}

void Label::setMaximumNumberOfLines(int lines) {
    measured_.reset();
    maximumLines_ = std::max(0, lines);
    setNeedsDisplay();
}

// NaN, infinity and negative widths become 0, which sizeThatFits() takes as unbounded.
void Label::setPreferredMaxLayoutWidth(double width) { measured_.reset(); preferredWidth_ = std::isfinite(width) ? std::max(0.0, width) : 0; }

// The reference points into the cache and must not be kept across a change of text or font, as the
// next call then replaces the line.
const graphics::TextLine& Label::line() const {
    // Keyed by what shaping reads, so a font set by any route is caught.
    if (!line_ || line_->text() != text_ || !(line_->font() == font())) line_.emplace(text_, font());
    return *line_;
}

Size Label::sizeThatFits(double width) const {
    if (measured_ && measured_->width == width) return measured_->size;
    const auto lineHeight = font().metrics().lineHeight();
    if (!wraps_) {
        measured_ = Measured{width, {std::ceil(line().width()), lineHeight}};
        return measured_->size;
    }
    const double maxWidth = width > 0 && std::isfinite(width) ? width : std::numeric_limits<double>::infinity();
    Size size = graphics::WrappedText(text_, font(), graphics::Color::black(), alignment_).size(maxWidth);
    // Caps the height alone: with a line height of 16 and a limit of 2, text 80 high reports 32.
    if (maximumLines_ > 0) size.height = std::min(size.height, lineHeight * maximumLines_);
    measured_ = Measured{width, size};
    return size;
}

Size Label::intrinsicContentSize() const { return sizeThatFits(preferredWidth_); }

// The height of a single line does not depend on the width, so asking with the preferred width can
// reuse the size that intrinsicContentSize() measured.
double Label::heightForWidth(double width) const { return sizeThatFits(wraps_ ? width : preferredWidth_).height; }

void Label::setSelectable(bool selectable) {
    selectable_ = selectable;
    if (!selectable && selected_) {
        selected_ = false;
        setNeedsDisplay();
    }
}

void Label::selectAll() {
    if (!selectable_ || text_.empty() || selected_) return;
    selected_ = true;
    setNeedsDisplay();
}

bool Label::copySelection() {
    if (!selected_) return false;
    Clipboard::setString(text_);
    return true;
}

void Label::mouseDown(const Event& event) {
    if (!selectable_) return View::mouseDown(event);
    // Being first responder brings the copy key to keyDown() and lets resignFirstResponder() clear
    // the highlight later.
    if (auto w = window()) w->makeFirstResponder(sharedAs<Label>());
    selectAll();
}

void Label::mouseDragged(const Event& event) {
    if (!selectable_) View::mouseDragged(event);
}

void Label::mouseUp(const Event& event) {
    if (!selectable_) View::mouseUp(event);
}

bool Label::resignFirstResponder() {
    if (selected_) {
        selected_ = false;
        setNeedsDisplay();
    }
    return true;
}

void Label::keyDown(const Event& event) {
    const bool command = event.modifierFlags() & ModifierFlag::command;
    // The comparison is with lower case, so Shift held as well gives "C" and falls through to
    // Control. The key is consumed even when nothing is selected.
    if (selectable_ && command && event.charactersIgnoringModifiers() == "c") {
        copySelection();
        return;
    }
    if (selectable_ && command && event.charactersIgnoringModifiers() == "a") {
        selectAll();
        return;
    }
    Control::keyDown(event);
}

bool Label::isTruncated() const {
    if (wraps_) return false;
    // Half a point of slack absorbs rounding: in a width of 100, text 100.4 wide still counts as
    // fitting.
    return line().width() > bounds().size.width + 0.5;
}

void Label::draw(graphics::Painter& painter, const graphics::Rect&) {
    const graphics::Rect b = bounds();
    graphics::Color color = textColor();
    if (!isEnabled()) color = color.withAlpha(color.alpha * 0.4);
    if (selected_) {
        const Size text = sizeThatFits(b.size.width);
        double x = b.origin.x;
        if (alignment_ == graphics::TextAlignment::center) x += (b.size.width - text.width) / 2;
        if (alignment_ == graphics::TextAlignment::right) x += b.size.width - text.width;
        // The highlight has to follow the text: wrapped text starts at the top edge, which is maxY
        // when the view is not flipped, while a single line is centred vertically.
        const double y = wraps_ ? (isFlipped() ? b.origin.y : b.maxY() - text.height) : b.midY() - text.height / 2;
        painter.fill(graphics::Rect{x, y, std::min(text.width, b.size.width), std::min(text.height, b.size.height)},
                     SystemColor::accent().withAlpha(0.3));
    }
    if (wraps_) {
        graphics::WrappedText(text_, font(), color, alignment_).draw(painter, b);
        return;
    }
    auto shown = line().withColor(color).truncated(b.size.width);
    if (!shown) return;
    const double textHeight = shown->ascent() + shown->descent();
    // Centres ascent plus descent, then moves up to the baseline: height 30, ascent 12 and descent
    // 4 give (30 - 16) / 2 + 4 = 11 from the origin.
    const double baseline = b.origin.y + (b.size.height - textHeight) / 2 + shown->descent();
    double x = b.origin.x;
    if (alignment_ == graphics::TextAlignment::center) x += (b.size.width - shown->width()) / 2;
    if (alignment_ == graphics::TextAlignment::right) x += b.size.width - shown->width();
    shown->draw(painter, {x, baseline});
}

}  // namespace vintrel::ui
