#pragma once
#include <functional>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace vintrel::system {

// One attached screen as the launcher sizes its rasters for it.
struct ScreenInfo {
    double backingScaleFactor = 1;  // device pixels per point
    graphics::Rect frame;           // in points, global bottom-up coordinates

    friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};

// The attached screens. The application reads them from the window system; tests and tools
// install a fixed list instead, so nothing that depends on screens needs a display.
namespace Screens {

using Provider = std::function<std::vector<ScreenInfo>()>;

// Every attached screen, the primary one first. Without a provider this asks the window
// system, which only answers on the main thread once the GUI application exists; elsewhere
// the list is empty. Thread-safe.
std::vector<ScreenInfo> current();

// Replaces where current() gets its answer; an empty provider goes back to the window system.
void setProvider(Provider provider);

}  // namespace Screens
}  // namespace vintrel::system

template <>
struct std::hash<vintrel::system::ScreenInfo> {
    std::size_t operator()(const vintrel::system::ScreenInfo& s) const noexcept {
        using vintrel::graphics::detail::hashCombine;
        return hashCombine(std::hash<vintrel::graphics::Rect>()(s.frame), s.backingScaleFactor);
    }
};
