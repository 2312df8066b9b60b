#pragma once
#include "platform/graphics/Color.h"
#include "platform/ui/Application.h"

namespace vintrel::ui {

// A colour that may look different in the light and the dark appearance, resolved when it is
// drawn (so a view follows an appearance change without being told its colours again). A
// plain colour converts to one that is the same in both.
class DynamicColor {
public:
    constexpr DynamicColor() = default;
    constexpr DynamicColor(const graphics::Color& color) : light_(color), dark_(color) {}
    constexpr DynamicColor(const graphics::Color& light, const graphics::Color& dark) : light_(light), dark_(dark) {}

    constexpr graphics::Color resolved(Appearance appearance) const {
        return appearance == Appearance::dark ? dark_ : light_;
    }
    // The same colour at `alpha` times its own opacity, in both appearances.
    constexpr DynamicColor multipliedAlpha(double alpha) const {
        return {light_.withAlpha(light_.alpha * alpha), dark_.withAlpha(dark_.alpha * alpha)};
    }
    friend bool operator==(const DynamicColor&, const DynamicColor&) = default;

private:
    graphics::Color light_ = graphics::Color::black();
    graphics::Color dark_ = graphics::Color::black();
};

// The system's named colours, as the controls and the design system draw them. Our own
// tables for the two appearances (Linux has no shared palette to ask); the accent colour is
// the application's setting.
namespace SystemColor {
DynamicColor label();
DynamicColor secondaryLabel();
DynamicColor tertiaryLabel();
DynamicColor separator();
DynamicColor windowBackground();
DynamicColor underPageBackground();
DynamicColor controlBackground();
// The fill of a switch's track when off, of a segmented control's well, of a stepper.
DynamicColor controlFill();
DynamicColor red();
DynamicColor orange();
// The accent colour of the application (the same in both appearances).
graphics::Color accent();
}  // namespace SystemColor

}  // namespace vintrel::ui
