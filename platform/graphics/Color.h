#pragma once
#include <functional>

#include "platform/graphics/Geometry.h"

namespace vintrel::graphics {

// A colour in sRGB with straight (not premultiplied) alpha, every component in 0…1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr Color sRGB(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    static constexpr Color white(double white = 1, double alpha = 1) { return {white, white, white, alpha}; }
    static constexpr Color black(double alpha = 1) { return {0, 0, 0, alpha}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    // The named system colours the views use (light appearance).
    static constexpr Color accent() { return {0.0, 122.0 / 255, 1.0, 1}; }
    static constexpr Color systemRed() { return {1.0, 59.0 / 255, 48.0 / 255, 1}; }
    static constexpr Color systemOrange() { return {1.0, 149.0 / 255, 0.0, 1}; }

    // Same colour with alpha replaced (not multiplied).
    constexpr Color withAlpha(double a) const { return {red, green, blue, a}; }
    bool isClear() const { return alpha <= 0; }

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace vintrel::graphics

template <>
struct std::hash<vintrel::graphics::Color> {
    std::size_t operator()(const vintrel::graphics::Color& c) const noexcept {
        using vintrel::graphics::detail::hashCombine;
        return hashCombine(hashCombine(hashCombine(hashCombine(6, c.red), c.green), c.blue), c.alpha);
    }
};
