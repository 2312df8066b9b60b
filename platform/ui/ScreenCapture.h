#pragma once
#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace vintrel::ui {

// What lay on the screen beneath a window when it went on screen: the pixels and the screen
// frame they cover (global bottom-up points). X shows nothing beneath a window without a
// compositing manager, so a window that needs to see through itself captures this instead.
// Kept in memory only. A plain value.
struct ScreenCapture {
    graphics::Image image;
    graphics::Rect frame;

    // The capture of the window that now shows one, for the process's other windows (a drag
    // overlay above it paints the same picture); nothing when no window on screen has one.
    static std::optional<ScreenCapture> current();
    // Reads the screen now inside `frame` (global points); nothing without an X server or
    // when nothing can be read. `scale` is the screen's pixels per point. When `previous`
    // covers the same frame at the same scale and the screen still shows its pixels, its
    // picture is what the capture holds (the same image, no new one made).
    static std::optional<ScreenCapture> capture(const graphics::Rect& frame, double scale,
                                                const std::optional<ScreenCapture>& previous = std::nullopt);
    // Readies what a capture of `frame` needs, so that the first one costs what later ones do.
    static void prepare(const graphics::Rect& frame, double scale);
    // How many captures so far came through memory shared with the X server (the fast way),
    // for tests.
    static std::uint64_t sharedMemoryCaptures();
};

namespace WindowSystem {
// Whether a compositing manager blends windows: only then does a window's alpha show what
// lies beneath it; without one a window on screen is opaque.
bool hasCompositingManager();
}  // namespace WindowSystem

}  // namespace vintrel::ui
