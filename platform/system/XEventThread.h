#pragma once
// Private to platform/system: only the X implementations include it.
#include <xcb/xcb.h>

#include <atomic>
#include <functional>
#include <thread>

namespace vintrel::system {

// A thread that reads one X connection's events and hands each to a handler, until stopped.
// Stopping wakes the blocked read with a message to a window of its own, so it never waits
// for the next real event. The connection must outlive the thread (stop it first).
class XEventThread {
public:
    using Handler = std::function<void(const xcb_generic_event_t& event)>;

    XEventThread() = default;
    ~XEventThread() { stop(); }
    XEventThread(const XEventThread&) = delete;
    XEventThread& operator=(const XEventThread&) = delete;

    // Starts reading `connection`'s events on a new thread; `handler` runs there. `root` holds
    // the small input-only window the wake-up message goes to.
    void start(xcb_connection_t* connection, xcb_window_t root, Handler handler);
    // Ends the thread and waits for it; nothing when it never started.
    void stop();

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t wakeWindow_ = XCB_WINDOW_NONE;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace vintrel::system
