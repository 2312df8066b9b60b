/*
 * Shows an in-panel dialog with three views: a dimming layer that reports clicks outside, a
 * presenter that centres, scales and fades its content, and a card that gives the content its
 * shape and shadow. The dimming layer and the presenter each keep a flag that changes at once
 * while the visible change is animated, so clicks and keys follow the flag and not what is still
 * on screen. During layout the presenter reads the card's size and offset; a card whose offset
 * changes asks its superview to lay out again.
 */
#include "ui-kit/DashboardSystemDialogKit.h"

#include <functional>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/layers/Layer.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimator.h"
#include "platform/ui/Window.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardDialogButtonStyle.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;

// ---- Backdrop

DashboardSystemBackdrop::DashboardSystemBackdrop(const graphics::Rect& frame) : View(frame) {
    layer()->setBackgroundColor(graphics::Color::black(0.44));
    setAccessibilityHidden(true);
}

std::shared_ptr<DashboardSystemBackdrop> DashboardSystemBackdrop::create(bool isPresented, std::function<void()> onBackgroundTap) {
    auto backdrop = make<DashboardSystemBackdrop>(graphics::Rect{});
    backdrop->onBackgroundTap_ = std::move(onBackgroundTap);
    backdrop->presented_ = isPresented;
    // Set without the animator, so a backdrop made presented starts at full opacity.
    backdrop->setAlphaValue(isPresented ? 1 : 0);
    return backdrop;
}

void DashboardSystemBackdrop::setPresented(bool presented) {
    if (presented == presented_) return;
    presented_ = presented;
    // Forgets a press whose release is still to come: if the backdrop is shown again before then,
    // that release must not count as a click.
    if (!presented) singleClick_ = false;
    ui::ViewAnimator(sharedAs<View>()).setAlphaValue(presented ? 1 : 0);
}

std::shared_ptr<ui::View> DashboardSystemBackdrop::hitTest(graphics::Point point) {
    // Goes by the flag, not the opacity, so clicks pass through from the moment hiding starts,
    // while the fade still runs.
    if (!presented_) return nullptr;
    return View::hitTest(point);
}

// The second press of a double click has a count of 2 and clears the flag, so a double click calls
// back once, for its first release.
void DashboardSystemBackdrop::mouseDown(const ui::Event& event) { singleClick_ = presented_ && event.clickCount() == 1; }

void DashboardSystemBackdrop::mouseUp(const ui::Event& event) {
    const bool inside = bounds().contains(convertPointFrom(event.locationInWindow(), nullptr));
    // The exchange stands first so that the flag is cleared on every release, even one outside the
    // bounds; a press is used at most once.
    if (!std::exchange(singleClick_, false) || !inside || !presented_) return;
    // The callback may drop the last outside reference to this view; this one keeps the view and
    // the running function alive until it returns.
    auto keep = sharedAs<View>();
    if (onBackgroundTap_) onBackgroundTap_();
}

// ---- Modal

std::shared_ptr<DashboardSystemModal> DashboardSystemModal::create(bool isPresented, bool isInteractive,
                                                                   std::shared_ptr<ui::View> content) {
    auto modal = make<DashboardSystemModal>(graphics::Rect{});
    // Tab and Shift+Tab stay among the dialog's controls while it is up.
    modal->setKeyViewLoopScope(true);
    modal->presented_ = isPresented;
    modal->interactive_ = isInteractive;
    modal->content_ = std::move(content);
    if (modal->content_) {
        modal->addSubview(modal->content_);
        const double scale = isPresented ? 1 : hiddenScale;
        modal->content_->layer()->setTransform(graphics::Transform3D::scale(scale, scale, 1));
        modal->content_->setAlphaValue(isPresented ? 1 : 0);
    }
    // Needed here because setPresented() returns early when given the starting value and would
    // leave the key equivalents unset.
    modal->updateInput();
    return modal;
}

void DashboardSystemModal::setPresented(bool presented) {
    if (presented == presented_) return;
    presented_ = presented;
    // Runs before the animation, so a dialog being hidden gives up keys while it is still visible.
    updateInput();
    applyPresentation();
    // A dialog presented under another is not interactive and must not pull the keyboard away from
    // the one on top.
    if (presented_ && interactive_) focusFirstField();
}

void DashboardSystemModal::focusFirstField() {
    auto window = this->window();
    if (!window || !content_) return;
    // Takes the first text field in the window's key view order and passes over other controls
    // before it, such as buttons.
    for (const auto& view : window->keyViewsWithin(content_))
        if (std::dynamic_pointer_cast<ui::TextField>(view)) {
            // As Tab would give it: its text selected, so typing replaces it, and readers told.
            window->selectKeyView(view);
            return;
        }
}

// Turning input back on leaves the keyboard where it is; the first text field is sought in
// setPresented() alone.
void DashboardSystemModal::setInteractive(bool interactive) {
    interactive_ = interactive;
    updateInput();
}

void DashboardSystemModal::updateInput() {
    const bool takesInput = presented_ && interactive_;
    setRefusesKeyEquivalents(!takesInput);
    // A control of a dialog on its way out (or waiting under another) no longer keeps the
    // keyboard: Space would press it unseen.
    if (takesInput) return;
    auto window = this->window();
    auto focused = window ? std::dynamic_pointer_cast<ui::View>(window->firstResponder()) : nullptr;
    // A responder outside this modal, say a field in the dialog above, keeps the keyboard.
    if (focused && focused->isDescendantOf(*this)) window->makeFirstResponder(nullptr);
}

void DashboardSystemModal::applyPresentation() {
    if (!content_) return;
    // The scale changes the drawing and not the measured size: a card 460 wide is drawn 441.6 wide
    // at 0.96, while layout() still gives it 460.
    const double scale = presented_ ? 1 : hiddenScale;
    auto& layer = *content_->layer();
    ui::ViewAnimator::animateLayerChange(layer, "transform",
                                         [&] { layer.setTransform(graphics::Transform3D::scale(scale, scale, 1)); });
    ui::ViewAnimator(content_).setAlphaValue(presented_ ? 1 : 0);
}

std::shared_ptr<ui::View> DashboardSystemModal::hitTest(graphics::Point point) {
    if (!presented_ || !interactive_) return nullptr;
    auto hit = View::hitTest(point);
    // A hit on the modal itself means the empty area around the content; returning nothing lets
    // the click go on to what lies behind.
    return hit.get() == this ? nullptr : hit;
}

void DashboardSystemModal::layout() {
    if (!content_) return;
    const graphics::Rect b = bounds();
    const graphics::Size fitting = content_->fittingSize();
    // Content that names no width of its own gets the full width of the modal.
    const double width = fitting.width > 0 ? fitting.width : b.size.width;
    const auto card = std::dynamic_pointer_cast<DashboardSystemWindow>(content_);
    // A card's fitting size is its height at its own width already: measuring a long sheet
    // again would lay out every row's text a second time.
    const double height = card && fitting.width > 0 ? fitting.height : content_->heightForWidth(width);
    graphics::Size offset;
    if (card) offset = card->offset();
    // The offset's height counts downwards, so it is subtracted. In bounds of 1000 by 700, a 460
    // by 200 card with offset (30, 20) gets x = 500 - 230 + 30 = 300 and y = 350 - 100 - 20 = 230.
    content_->setFrame({b.midX() - width / 2 + offset.width, b.midY() - height / 2 - offset.height, width, height});
}

// ---- Card

std::shared_ptr<DashboardSystemWindow> DashboardSystemWindow::create(std::shared_ptr<ui::View> content, double width) {
    auto card = make<DashboardSystemWindow>(graphics::Rect{});
    card->adoptContent(std::move(content), width);
    return card;
}

void DashboardSystemWindow::adoptContent(std::shared_ptr<ui::View> content, double width) {
    // Readers meet the card as a dialog; the dialog names it by its title.
    setAccessibilityRole("dialog");
    // On a repeated call the old content leaves the card first, so the card holds one content view
    // at a time.
    if (content_) content_->removeFromSuperview();
    width_ = width;
    content_ = std::move(content);
    if (content_) {
        // The content (a footer's fill, say) keeps to the card's rounded corners.
        content_->layer()->setCornerRadius(cornerRadius);
        content_->layer()->setCornerCurve(graphics::CornerStyle::continuous);
        content_->layer()->setMasksToBounds(true);
        addSubview(content_);
    }
    // The shadow belongs to the card's own layer, which is not masked; masking to the corners is
    // done on the content's layer, as it would cut the shadow off here.
    auto& card = *layer();
    card.setShadowOpacity(1);
    card.setShadowRadius(34);
    card.setShadowOffset({0, -16});
    // Walks the subviews, so it must come after the content is added.
    applyDefaultButtonStyle();
    updateShadow();
    setNeedsLayout(true);
}

void DashboardSystemWindow::setOffset(graphics::Size offset) {
    if (offset == offset_) return;
    offset_ = offset;
    // The superview's layout sets the card's frame, so the card does not move itself. Without a
    // superview the offset is just kept for a later layout.
    if (auto parent = superview()) parent->setNeedsLayout(true);
}

void DashboardSystemWindow::applyDefaultButtonStyle() {
    std::function<void(ui::View&)> visit = [&](ui::View& view) {
        for (const auto& child : view.subviews()) {
            // A button that already has a style keeps it, which is how a prominent button stays
            // prominent.
            if (auto button = std::dynamic_pointer_cast<ui::Button>(child); button && !button->style())
                DashboardDialogButtonStyle::apply(*button, false);
            visit(*child);
        }
    };
    visit(*this);
}

graphics::Size DashboardSystemWindow::fittingSize() const { return {width_, heightForWidth(width_)}; }

double DashboardSystemWindow::heightForWidth(double width) const {
    return content_ ? content_->heightForWidth(width) : 0;
}

void DashboardSystemWindow::layout() {
    if (content_) content_->setFrame(bounds());
}

void DashboardSystemWindow::updateShadow() {
    auto& layer = *this->layer();
    // The colour is resolved for one appearance, so it has to be set again when the appearance
    // changes.
    layer.setShadowColor(Palette::windowShadow().resolved(effectiveAppearance()));
    // The path is in the card's own coordinates and starts at zero wherever the frame lies; it
    // depends on the size, so a frame change must rebuild it.
    const graphics::Rect b{{0, 0}, frame().size};
    layer.setShadowPath(graphics::Path::roundedRect(b, cornerRadius, graphics::CornerStyle::continuous));
}

std::optional<std::uint64_t> DashboardSystemWindow::sharedDrawingKey(const layers::Layer&) const {
    // What draw() reads besides the bounds: the two colours of the appearance.
    const ui::Appearance appearance = effectiveAppearance();
    const std::hash<graphics::Color> hash;
    // Multiplying one hash before the XOR makes the order of the colours count and keeps two equal
    // colours from cancelling to zero. Another colour read by draw() would have to join this key,
    // or cards that look different could share a picture.
    return std::uint64_t(hash(Palette::window().resolved(appearance))) * 0x100000001b3ULL ^
           hash(Palette::windowBorder().resolved(appearance));
}

void DashboardSystemWindow::draw(graphics::Painter& painter, const graphics::Rect&) {
    const graphics::Rect b = bounds();
    const ui::Appearance appearance = effectiveAppearance();
    painter.fill(graphics::Path::roundedRect(b, cornerRadius, graphics::CornerStyle::continuous), Palette::window().resolved(appearance));
    graphics::StrokeStyle line;
    line.width = 1;
    // Centred on the edge: half of it falls outside the fill, as the card's border does.
    painter.stroke(graphics::Path::roundedRect(b, cornerRadius, graphics::CornerStyle::continuous),
                   Palette::windowBorder().resolved(appearance), line);
}

}  // namespace vintrel
