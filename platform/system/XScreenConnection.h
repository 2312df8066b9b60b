#pragma once
// Private to platform/system: only the X implementations include it.
#include <xcb/xcb.h>

#include <optional>
#include <string>

namespace vintrel::system {

// A connection to an X display and the screen its name picks (":0.1" is screen 1), made on
// first use and closed with this object. A failed attempt is not repeated, so a session
// without a display pays for finding that out once.
class XScreenConnection {
public:
    // $DISPLAY when no name is given.
    explicit XScreenConnection(std::optional<std::string> displayName = std::nullopt)
        : displayName_(std::move(displayName)) {}
    ~XScreenConnection();
    XScreenConnection(const XScreenConnection&) = delete;
    XScreenConnection& operator=(const XScreenConnection&) = delete;

    // Connects on the first call; true while connected. False when the display cannot be
    // reached or has no such screen.
    bool connect();

    xcb_connection_t* connection() const { return connection_; }  // null until connected
    const xcb_screen_t* screen() const { return screen_; }         // null until connected

private:
    std::optional<std::string> displayName_;
    bool triedToConnect_ = false;
    xcb_connection_t* connection_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
};

}  // namespace vintrel::system
