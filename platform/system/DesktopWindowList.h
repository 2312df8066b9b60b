#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace vintrel::system {

// A rectangle in root-window coordinates (origin top-left), the space windows and screens share.
struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// One top-level client window as the window manager lists it.
struct DesktopWindow {
    std::int32_t ownerPID = 0;        // _NET_WM_PID; 0 when the client does not say
    std::int64_t layer = 0;           // 0 for ordinary application windows, 1 for docks, desktops, panels…
    double alpha = 1;                 // _NET_WM_WINDOW_OPACITY, 1 when unset
    ScreenRect bounds;
    bool isRegularApplication = false; // an ordinary window that appears in the task bar
    friend bool operator==(const DesktopWindow&, const DesktopWindow&) = default;
};

// What the window manager tells about the desktop right now.
struct DesktopWindowList {
    std::optional<bool> showingDesktop;  // _NET_SHOWING_DESKTOP, when the manager publishes it
    std::vector<DesktopWindow> windows;  // viewable client windows; not read when showingDesktop is known
    std::vector<ScreenRect> displays;
};

// Reads the list from the X display named by $DISPLAY; nothing without an X server.
std::optional<DesktopWindowList> readDesktopWindowList();

// The window the window manager calls active (_NET_ACTIVE_WINDOW): the process that owns it
// (_NET_WM_PID, 0 when the client does not say) and whether it asks to cover its screen
// (_NET_WM_STATE_FULLSCREEN).
struct ActiveWindow {
    std::int32_t ownerPID = 0;
    bool isFullscreen = false;
    friend bool operator==(const ActiveWindow&, const ActiveWindow&) = default;
};

// Nothing without an X server, a window manager that publishes the active window, or an
// active window.
std::optional<ActiveWindow> readActiveWindow();

}  // namespace vintrel::system
