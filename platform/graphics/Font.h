#pragma once
#include <cmath>
#include <functional>
#include <string>

#include "platform/graphics/Geometry.h"

namespace vintrel::graphics {

// Font weight on the −1…1 scale the views are written in (0 is regular). Values between the
// named weights are kept and drawn at the nearest weight the font family offers.
struct FontWeight {
    double value = 0;

    static constexpr FontWeight ultraLight() { return {-0.8}; }
    static constexpr FontWeight thin() { return {-0.6}; }
    static constexpr FontWeight light() { return {-0.4}; }
    static constexpr FontWeight regular() { return {0}; }
    static constexpr FontWeight medium() { return {0.23}; }
    static constexpr FontWeight semibold() { return {0.3}; }
    static constexpr FontWeight bold() { return {0.4}; }
    static constexpr FontWeight heavy() { return {0.56}; }
    static constexpr FontWeight black() { return {0.62}; }

    friend bool operator==(const FontWeight&, const FontWeight&) = default;
};

enum class FontDesign { standard, rounded, monospaced };

// Vertical metrics in points: ascender above the baseline (positive), descender below it
// (negative), leading the extra space between lines.
struct FontMetrics {
    double ascender = 0;
    double descender = 0;
    double leading = 0;
    double capHeight = 0;
    double xHeight = 0;

    double lineHeight() const { return std::ceil(ascender - descender + leading); }
    friend bool operator==(const FontMetrics&, const FontMetrics&) = default;
};

// The system font (Inter, falling back to DejaVu Sans for missing glyphs and to the colour
// emoji font for emoji) at a size, weight and design. A plain value.
struct Font {
    double pointSize = 13;
    FontWeight weight;
    FontDesign design = FontDesign::standard;
    // Digits all take the width of the widest digit, so counters do not jitter.
    bool monospacedDigits = false;

    static Font system(double pointSize, FontWeight weight = FontWeight::regular(),
                       FontDesign design = FontDesign::standard) {
        return {pointSize, weight, design, false};
    }
    Font withMonospacedDigits() const { Font f = *this; f.monospacedDigits = true; return f; }
    Font withSize(double size) const { Font f = *this; f.pointSize = size; return f; }

    FontMetrics metrics() const;

    friend bool operator==(const Font&, const Font&) = default;
};

// Text needs the Qt GUI application object of the process. This makes one when none exists
// (first call on the main thread; tests and tools rely on it) and does nothing when the
// application — ours or the windowing layer's — is already there. Thread-safe. Called from
// another thread before any application exists, it cannot make one and returns false; text
// then measures as empty and draws nothing.
bool ensureGuiApplication();

}  // namespace vintrel::graphics

template <>
struct std::hash<vintrel::graphics::Font> {
    std::size_t operator()(const vintrel::graphics::Font& f) const noexcept {
        using vintrel::graphics::detail::hashCombine;
        std::size_t h = hashCombine(hashCombine(7, f.pointSize), f.weight.value);
        return hashCombine(h, static_cast<double>(static_cast<int>(f.design) * 2 + (f.monospacedDigits ? 1 : 0)));
    }
};
