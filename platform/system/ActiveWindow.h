#pragma once
#include <cstdint>
#include <optional>

namespace vintrel::system {

// The window the window manager calls active (_NET_ACTIVE_WINDOW): the process that owns it
// (_NET_WM_PID, 0 when the client does not say) and whether it asks to cover its screen
// (_NET_WM_STATE_FULLSCREEN). A plain value.
struct ActiveWindow {
    std::int32_t ownerPID = 0;
    bool isFullscreen = false;
    friend bool operator==(const ActiveWindow&, const ActiveWindow&) = default;
};

// Nothing without an X server, a window manager that publishes the active window, or an
// active window.
std::optional<ActiveWindow> readActiveWindow();

}  // namespace vintrel::system
