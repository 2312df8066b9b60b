#pragma once
#include <memory>

#include "platform/ui/Button.h"

namespace vintrel {

// The compact rounded button of the in-panel windows, secondary or prominent. Read at drawing
// time: the button's effective enabled state (a disabled container disables it), its role
// (destructive titles are red in the secondary look) and whether it is pressed (the whole
// picture, border and fill flattened, at 0.75). A disabled prominent button takes the
// secondary look.
class DashboardDialogButtonStyle : public ui::ButtonStyle {
public:
    static constexpr double horizontalInset = 10;
    static constexpr double verticalInset = 5;
    static constexpr double cornerRadius = 7;
    static constexpr double pressedOpacity = 0.75;

    explicit DashboardDialogButtonStyle(bool prominent) : prominent_(prominent) {}
    // Gives `button` the style (shared instances) and the button title font.
    static void apply(ui::Button& button, bool prominent);

    bool prominent() const { return prominent_; }
    // Prominent and enabled: the accent look.
    bool isActivelyProminent(const ui::Button& button) const { return prominent_ && button.isEnabled(); }

    graphics::Size size(const ui::Button& button, graphics::Size labelSize) const override;
    // A label view (a symbol and a title) at its fitting size, centred as one group: a button
    // made wider than its label keeps the label in the middle, not at the leading edge.
    graphics::Rect labelRect(const ui::Button& button, const graphics::Rect& bounds) const override;
    void draw(graphics::Painter& painter, const ui::Button& button) const override;

private:
    bool prominent_;
};

// A button that draws nothing of its own around its label view: the label is the button.
// Pressed and disabled labels are dimmed.
class DashboardPlainButtonStyle : public ui::ButtonStyle {
public:
    static std::shared_ptr<const DashboardPlainButtonStyle> shared();
    graphics::Size size(const ui::Button&, graphics::Size labelSize) const override { return labelSize; }
    void draw(graphics::Painter&, const ui::Button&) const override {}
};

// A button labelled by `label`, plain-styled, whose whole rectangle takes the click.
std::shared_ptr<ui::Button> makePlainButton(std::shared_ptr<ui::View> label, ui::Control::Action action);

}  // namespace vintrel
