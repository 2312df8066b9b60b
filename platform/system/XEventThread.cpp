/*
 * Runs a blocking read loop over one X connection on its own thread, and ends it by sending a
 * message to a private window.
 */
#include "platform/system/XEventThread.h"

#include <cstdlib>

namespace vintrel::system {

void XEventThread::start(xcb_connection_t* connection, xcb_window_t root, Handler handler) {
    connection_ = connection;
    wakeWindow_ = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, wakeWindow_, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(connection);
    thread_ = std::thread([this, handler = std::move(handler)] {
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            // The wake-up message reaches the handler as well, since the stop flag is checked only
            // afterwards. The loop also ends when the connection fails, as the wait then returns
            // null.
            handler(*event);
            std::free(event);
            if (stopping_) return;
        }
    });
}

void XEventThread::stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    xcb_client_message_event_t wake{};
    wake.response_type = XCB_CLIENT_MESSAGE;
    wake.format = 32;
    wake.window = wakeWindow_;
    wake.type = XCB_ATOM_NONE;
    // With an empty event mask, the server delivers the message to the client that created the
    // window, which is this connection.
    xcb_send_event(connection_, 0, wakeWindow_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&wake));
    xcb_flush(connection_);
    thread_.join();
}

}  // namespace vintrel::system
