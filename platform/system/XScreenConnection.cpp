/*
 * Opens an X connection on request, finds the screen the display name selects, and closes the
 * connection on destruction.
 */
#include "platform/system/XScreenConnection.h"

namespace vintrel::system {

XScreenConnection::~XScreenConnection() {
    if (connection_)
        xcb_disconnect(connection_);
}

bool XScreenConnection::connect() {
    if (connection_)
        return true;
    if (triedToConnect_)
        return false;
    // A failure is remembered, so later calls return false without trying again.
    triedToConnect_ = true;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName_ ? displayName_->c_str() : nullptr, &screenNumber);
    // Even a failed connection is an object that must be disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // For display ":0.1" the screen number is 1, so the iterator advances once.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return false;
    }
    connection_ = connection;
    // Points into the connection's setup data, so it is valid only until disconnection.
    screen_ = it.data;
    return true;
}

}  // namespace vintrel::system
