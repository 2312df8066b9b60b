#pragma once
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace vintrel::ui {

// One attached screen in global points, bottom-up: the primary screen's lower-left corner is
// the origin. The visible frame leaves out what panels reserve (the work area), which stands
// in for the Dock and the menu bar. A plain value.
struct Screen {
    std::string name;
    // Identifies the screen for as long as it stays attached (the design's screen number).
    std::uint32_t number = 0;
    graphics::Rect frame;
    graphics::Rect visibleFrame;
    double backingScaleFactor = 1;
    double maximumFramesPerSecond = 60;
    graphics::EdgeInsets safeAreaInsets;

    // Every attached screen, the primary one first. Tests install a fixed list with
    // setProvider; otherwise the window system answers (empty without an application).
    static std::vector<Screen> screens();
    // The screen holding the key window, else the primary screen; nothing when none is attached.
    static std::optional<Screen> main();
    using Provider = std::function<std::vector<Screen>()>;
    // An empty provider goes back to the window system.
    static void setProvider(Provider provider);

    // Global points ↔ the window system's top-down coordinates (same unit, origin at the
    // primary screen's top-left).
    static graphics::Rect toTopDown(const graphics::Rect& rect);
    static graphics::Rect fromTopDown(const graphics::Rect& rect);
    static graphics::Point toTopDown(graphics::Point point);
    static graphics::Point fromTopDown(graphics::Point point);

    friend bool operator==(const Screen&, const Screen&) = default;
};

}  // namespace vintrel::ui

template <>
struct std::hash<vintrel::ui::Screen> {
    std::size_t operator()(const vintrel::ui::Screen& s) const noexcept {
        using vintrel::graphics::detail::hashCombine;
        return hashCombine(hashCombine(std::hash<vintrel::graphics::Rect>()(s.frame), s.backingScaleFactor), s.number);
    }
};
