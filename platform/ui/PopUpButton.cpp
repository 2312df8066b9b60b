/*
 * Keeps a list of titles with one selected and offers them in a menu. A press, from the mouse or
 * through accessibility, builds a fresh menu from the current titles; choosing an entry runs
 * selectItem and then sends the control's action. Selection changes made in code update the
 * accessibility value and redraw but send no action.
 */
#include "platform/ui/PopUpButton.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Painter.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLine.h"
#include "platform/ui/Application.h"
#include "platform/ui/SystemColor.h"

namespace vintrel::ui {

using graphics::Color;
using graphics::Rect;

void PopUpButton::setItemTitles(std::vector<std::string> titles) {
    titles_ = std::move(titles);
    // Keeps selected_ at -1 for an empty list and at a valid index otherwise, which
    // titleOfSelectedItem relies on when it indexes titles_. With index 4 selected, a new list of
    // three titles moves the selection to 0.
    if (titles_.empty()) selected_ = -1;
    else if (selected_ < 0 || selected_ >= int(titles_.size())) selected_ = 0;
    setAccessibilityValue(titleOfSelectedItem());
    setNeedsDisplay();
}

void PopUpButton::selectItem(int index) {
    if (index < 0 || index >= int(titles_.size()) || index == selected_) return;
    selected_ = index;
    setAccessibilityValue(titleOfSelectedItem());
    setNeedsDisplay();
}

std::string PopUpButton::titleOfSelectedItem() const { return selected_ >= 0 ? titles_[std::size_t(selected_)] : std::string(); }

std::shared_ptr<Menu> PopUpButton::menu() {
    auto menu = Menu::create();
    // The entries hold the button weakly, so picking from a menu that outlives it does nothing.
    std::weak_ptr<PopUpButton> weak = sharedAs<PopUpButton>();
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        MenuItem item = MenuItem::item(titles_[i], [weak, i] {
            auto self = weak.lock();
            if (!self) return;
            // selectItem returns early when the current title is picked again, yet the action is
            // still sent.
            self->selectItem(int(i));
            self->sendAction();
        });
        item.checked = int(i) == selected_;
        menu->addItem(std::move(item));
    }
    return menu;
}

void PopUpButton::mouseDown(const Event&) { accessibilityPerformPress(); }

bool PopUpButton::accessibilityPerformPress() {
    if (!isEnabled() || titles_.empty()) return false;
    auto keep = sharedAs<PopUpButton>();
    menu()->popUp({bounds().origin.x, bounds().maxY()}, keep);
    return true;
}

graphics::Size PopUpButton::intrinsicContentSize() const {
    double widest = 0;
    for (const auto& t : titles_) widest = std::max(widest, graphics::TextLine(t, font()).width());
    // draw gives the title the width less 30, so 36 leaves it 6 points to spare: a widest title of
    // 50.2 gives 87, of which 57 are open to text.
    return {std::ceil(widest) + 36, 22};
}

void PopUpButton::draw(graphics::Painter& painter, const Rect&) {
    const Rect b = bounds();
    const auto shape = graphics::Path::roundedRect(b.insetBy(0.5, 0.5), 5, graphics::CornerStyle::continuous);
    const Appearance appearance = effectiveAppearance();
    painter.fill(shape, SystemColor::controlBackground().resolved(appearance));
    painter.stroke(shape, SystemColor::separator().resolved(appearance), detail::line(0.5));
    const Color text = (isEnabled() ? SystemColor::label() : SystemColor::tertiaryLabel()).resolved(appearance);
    // A button narrower than 30 points asks for zero width, not a negative one.
    if (auto line = graphics::TextLine(titleOfSelectedItem(), font(), text).truncated(std::max(0.0, b.size.width - 30)))
        line->draw(painter, {b.origin.x + 8, b.midY() - (line->ascent() - line->descent()) / 2});
    // The double chevron.
    const double cx = b.maxX() - 12;
    for (int dir : {+1, -1}) {
        graphics::Path p;
        p.moveTo({cx - 3, b.midY() + dir * 2});
        p.lineTo({cx, b.midY() + dir * 5});
        p.lineTo({cx + 3, b.midY() + dir * 2});
        painter.stroke(p, text, detail::line(1.2, graphics::LineCap::round, graphics::LineJoin::round));
    }
}

}  // namespace vintrel::ui
