/*
 * Turns pointer, key and accessibility input into a button's action, and sizes and draws its
 * looks. A press highlights the button and the highlight follows the pointer; a release inside, a
 * matching key or an accessibility press flips a toggle and then sends the action. Sizing and
 * drawing choose the look in the same order: style, then label view, then title and image. A draw
 * hook comes before all of these, but in drawing only.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Painter.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLine.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyCodes.h"

namespace vintrel::ui {

using graphics::Color;
using graphics::Rect;
using graphics::Size;

// Measured on first use and kept until setTitle or a font change clears it. Rounding up keeps a
// title laid out at this width from losing a fraction.
double Button::titleWidth() const {
    if (!titleWidth_) titleWidth_ = std::ceil(graphics::TextLine(title_, font()).width());
    return *titleWidth_;
}

void Button::setTitle(std::string title) {
    // Owners set their title on every update: the same title draws nothing again, or a
    // picture kept of the tree around the button would be made again for nothing.
    const bool changed = title != title_;
    title_ = std::move(title);
    if (accessibilityLabel().empty() || accessibilityLabel() == title_) setAccessibilityLabel(title_);
    if (!changed) return;
    titleWidth_.reset();
    setNeedsDisplay();
    setNeedsLayout(true);
}

void Button::setImage(graphics::Image image, bool isTemplate) {
    image_ = std::move(image);
    imageIsTemplate_ = isTemplate;
    setNeedsDisplay();
}

void Button::setImagePosition(ImagePosition position) {
    imagePosition_ = position;
    setNeedsDisplay();
}

void Button::setBordered(bool bordered) {
    bordered_ = bordered;
    setNeedsDisplay();
}

void Button::setContentTintColor(const Color& color) {
    tint_ = color;
    setNeedsDisplay();
}

// Sends no action, so an owner can write its model's value into a toggle without hearing it back
// as a click.
void Button::setState(bool on) {
    if (on == state_) return;
    state_ = on;
    setAccessibilityValue(on ? "1" : "0");
    setNeedsDisplay();
}

// Disabled wins over pressed, so a button disabled in mid-press shows 0.4, not 0.6.
// updateLabelOpacity repeats these numbers for buttons without a style; change both to keep them
// alike.
double ButtonStyle::labelOpacity(const Button& button) const {
    if (!button.isEnabled()) return 0.4;
    return button.isHighlighted() ? 0.6 : 1;
}

void Button::setRole(ButtonRole role) {
    if (role == role_) return;
    role_ = role;
    setNeedsDisplay();
}

// Null removes the label view. A new view gets its opacity at once, because it may arrive while
// the button is disabled or pressed, but its frame only at the next layout.
void Button::setLabelView(std::shared_ptr<View> view) {
    if (labelView_ == view) return;
    if (labelView_) labelView_->removeFromSuperview();
    labelView_ = std::move(view);
    if (labelView_) addSubview(labelView_);
    updateLabelOpacity();
    setNeedsLayout(true);
}

void Button::setStyle(std::shared_ptr<const ButtonStyle> style) {
    style_ = std::move(style);
    updateLabelOpacity();
    setNeedsDisplay();
    setNeedsLayout(true);
}

void Button::updateLabelOpacity() {
    if (!labelView_) return;
    double opacity = 1;
    if (style_) opacity = style_->labelOpacity(*this);
    else if (!isEnabled()) opacity = 0.4;
    else if (highlighted_) opacity = 0.6;
    labelView_->setAlphaValue(opacity);
}

void Button::layout() {
    if (!labelView_) return;
    labelView_->setFrame(style_ ? style_->labelRect(*this, bounds()) : bounds());
}

std::shared_ptr<View> Button::hitTest(graphics::Point point) {
    // A button labelled by a view is one target: its label's parts never take the click.
    if (labelView_ && !isHidden() && frame().standardized().contains(point)) return sharedAs<View>();
    return Control::hitTest(point);
}

void Button::mouseCancelled(const Event&) { setHighlighted(false); }

void Button::setDrawHook(DrawHook hook) {
    drawHook_ = std::move(hook);
    setNeedsDisplay();
}

// mouseDragged calls this on each move, so the early return keeps a drag that stays inside from
// redrawing every time. A label view shows the press through its opacity.
void Button::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updateLabelOpacity();
    setNeedsDisplay();
}

void Button::performClick() {
    if (!isEnabled()) return;
    // The action may drop the last other reference to the button; this one keeps it alive until
    // the call returns. The toggle flips before sendAction, so the action reads the new state.
    auto keep = sharedAs<Button>();
    setHighlighted(true);
    if (type_ == Type::toggle) setState(!state_);
    setHighlighted(false);
    sendAction();
}

bool Button::accessibilityPerformPress() {
    if (!isEnabled()) return false;
    performClick();
    return true;
}

Size Button::intrinsicContentSize() const {
    if (style_) {
        const Size label = labelView_ ? labelView_->fittingSize() : Size{title_.empty() ? 0 : titleWidth(), font().metrics().lineHeight()};
        return style_->size(*this, label);
    }
    if (labelView_) return labelView_->fittingSize();
    const double textWidth = title_.empty() || imagePosition_ == ImagePosition::imageOnly
                                 ? 0
                                 : titleWidth();
    const Size imageSize = image_.isNull() || imagePosition_ == ImagePosition::noImage ? Size{} : image_.size();
    const double gap = textWidth > 0 && imageSize.width > 0 ? 4 : 0;
    // Example: a bordered row with a title 41 wide and a 16 by 16 image is 41 + 4 + 16 + 24 = 85
    // wide. draw() takes only 16 off for the border, which leaves 85 - 16 - 16 - 4 = 49, so the
    // title fits whole.
    const double padding = bordered_ ? 24 : 0;
    const double height = std::max(bordered_ ? 22.0 : 0.0, std::max(font().metrics().lineHeight(), imageSize.height));
    if (imagePosition_ == ImagePosition::imageAbove)
        return {std::max(textWidth, imageSize.width) + padding, imageSize.height + gap + font().metrics().lineHeight()};
    return {textWidth + gap + imageSize.width + padding, height};
}

void Button::mouseDown(const Event&) {
    if (!isEnabled()) return;
    setHighlighted(true);
}

void Button::mouseDragged(const Event& event) {
    if (!isEnabled()) return;
    setHighlighted(bounds().contains(convertPointFrom(event.locationInWindow(), nullptr)));
}

void Button::mouseUp(const Event& event) {
    if (!isEnabled()) return;
    const bool inside = bounds().contains(convertPointFrom(event.locationInWindow(), nullptr));
    // Comes before the inside test's return, so a release outside also ends the pressed look,
    // though it flips and sends nothing.
    setHighlighted(false);
    if (!inside) return;
    auto keep = sharedAs<Button>();
    if (type_ == Type::toggle) setState(!state_);
    sendAction();
}

bool Button::performKeyEquivalent(const Event& event) {
    if (keyEquivalent_.empty() || !isEnabled() || isHiddenOrHasHiddenAncestor()) return View::performKeyEquivalent(event);
    // These four modifiers must equal the mask exactly: with the default mask of 0, Return presses
    // a "\r" button but Shift+Return goes on to the base class. Other flag bits are ignored.
    const std::uint32_t held = event.modifierFlags() &
                               (ModifierFlag::shift | ModifierFlag::control | ModifierFlag::option | ModifierFlag::command);
    bool matches = false;
    if (keyEquivalent_ == "\r")
        matches = event.keyCode() == KeyCode::returnKey || event.keyCode() == KeyCode::keypadEnter;
    else if (keyEquivalent_ == "\x1b")
        matches = event.keyCode() == KeyCode::escape;
    else
        matches = event.charactersIgnoringModifiers() == keyEquivalent_;
    if (matches && held == keyModifiers_) {
        performClick();
        return true;
    }
    return View::performKeyEquivalent(event);
}

void Button::draw(graphics::Painter& painter, const Rect&) {
    if (drawHook_) {
        drawHook_(painter, *this);
        return;
    }
    if (style_) {
        style_->draw(painter, *this);
        return;
    }
    if (labelView_) return;
    const Rect b = bounds();
    const bool enabled = isEnabled();
    const bool dark = effectiveAppearance() == Appearance::dark;
    // The default button and a toggle that is on wear the accent.
    const bool accented = keyEquivalent_ == "\r" || (type_ == Type::toggle && state_);
    if (bordered_) {
        Color face = dark ? Color::white(0.28) : Color::white(1);
        if (accented) face = Application::shared().accentColor();
        if (highlighted_) face = Color::sRGB(face.red * 0.8, face.green * 0.8, face.blue * 0.8, face.alpha);
        const auto shape = graphics::Path::roundedRect(b.insetBy(0.5, 0.5), 5, graphics::CornerStyle::continuous);
        painter.fill(shape, enabled ? face : face.withAlpha(0.5));
        painter.stroke(shape, Color::black(0.12), detail::line(0.5));
    }
    Color textColor = bordered_ && accented ? Color::white() : tint_;
    // Dimming multiplies the colour's own alpha: a tint of 0.85 becomes 0.51 on a pressed
    // borderless button. A bordered button shows the press on its face instead.
    if (!bordered_ && highlighted_) textColor = textColor.withAlpha(textColor.alpha * 0.6);
    if (!enabled) textColor = textColor.withAlpha(textColor.alpha * 0.35);

    const bool showImage = !image_.isNull() && imagePosition_ != ImagePosition::noImage;
    const bool showTitle = !title_.empty() && imagePosition_ != ImagePosition::imageOnly;
    const graphics::TextLine line(title_, font(), textColor);
    const Size imageSize = showImage ? image_.size() : Size{};
    auto drawImageAt = [&](const Rect& r) {
        if (imageIsTemplate_) painter.drawTemplateImage(image_, r, textColor);
        else painter.drawImage(image_, r);
    };
    if (imagePosition_ == ImagePosition::imageAbove && showImage) {
        // y grows upwards, so the block is stacked down from its top edge. With an image 20 high
        // and a title 16 high, total is 40 and top lies 20 above the middle; taking off the ascent
        // then gives the title's baseline.
        const double total = imageSize.height + (showTitle ? 4 + line.ascent() + line.descent() : 0);
        const double top = b.midY() + total / 2;
        drawImageAt({b.midX() - imageSize.width / 2, top - imageSize.height, imageSize.width, imageSize.height});
        if (showTitle) {
            auto shown = line.truncated(b.size.width);
            if (shown) shown->draw(painter, {b.midX() - shown->width() / 2, top - imageSize.height - 4 - line.ascent()});
        }
        return;
    }
    const double gap = showImage && showTitle ? 4 : 0;
    const double available = b.size.width - (bordered_ ? 16 : 0) - imageSize.width - gap;
    std::optional<graphics::TextLine> shown;
    // `available` is negative when the button is narrower than its image and padding, hence the
    // clamp. Centring uses the truncated width, so a shortened title stays centred together with
    // its image.
    if (showTitle) shown = line.truncated(std::max(0.0, available));
    const double contentWidth = imageSize.width + gap + (shown ? shown->width() : 0);
    double x = b.midX() - contentWidth / 2;
    if (showImage) {
        drawImageAt({x, b.midY() - imageSize.height / 2, imageSize.width, imageSize.height});
        x += imageSize.width + gap;
    }
    // Centres the text's full height, not its baseline: with ascent 12 and descent 4 the baseline
    // sits 4 below the middle and the text reaches 8 either way.
    if (shown) shown->draw(painter, {x, b.midY() - (shown->ascent() - shown->descent()) / 2});
}

}  // namespace vintrel::ui
