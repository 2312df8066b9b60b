/*
 * Each pair gives the light colour first and the dark one second, the order DynamicColor resolves
 * by. Nothing is stored here: every call builds its value again.
 */
#include "platform/ui/SystemColor.h"

namespace vintrel::ui::SystemColor {

using graphics::Color;

DynamicColor label() { return {Color::black(0.85), Color::white(1, 0.85)}; }
DynamicColor secondaryLabel() { return {Color::black(0.5), Color::white(1, 0.55)}; }
DynamicColor tertiaryLabel() { return {Color::black(0.26), Color::white(1, 0.25)}; }
DynamicColor separator() { return {Color::black(0.1), Color::white(1, 0.1)}; }
DynamicColor windowBackground() { return {Color::white(0.925), Color::sRGB(0.196, 0.196, 0.196)}; }
DynamicColor underPageBackground() { return {Color::white(0.88), Color::sRGB(0.157, 0.157, 0.157)}; }
DynamicColor controlBackground() { return {Color::white(1), Color::white(1, 0.15)}; }
DynamicColor controlFill() { return {Color::black(0.12), Color::white(1, 0.15)}; }
// The dark components are fractions of 255: 69.0 / 255 is about 0.27, where integer division would
// give 0.
DynamicColor red() { return {Color::systemRed(), Color::sRGB(1.0, 69.0 / 255, 58.0 / 255)}; }
DynamicColor orange() { return {Color::systemOrange(), Color::sRGB(1.0, 159.0 / 255, 10.0 / 255)}; }
Color accent() { return Application::shared().accentColor(); }

}  // namespace vintrel::ui::SystemColor
