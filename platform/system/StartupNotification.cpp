#include "platform/system/StartupNotification.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/system/XScreenConnection.h"

namespace vintrel::system::StartupNotification {

namespace {

xcb_atom_t internedAtom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The server's current time, read from the notice of a property change on our own window
// (the X server offers no other way to ask).
xcb_timestamp_t serverTime(xcb_connection_t* c, xcb_window_t window) {
    const xcb_atom_t property = internedAtom(c, "_VINTREL_TIMESTAMP");
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, property, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        const xcb_timestamp_t time = found ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
        std::free(event);
        if (found) return time;
    }
    return 0;
}

// A window of our own, the source the protocol asks each message to carry.
xcb_window_t makeWindow(const XScreenConnection& x) {
    xcb_connection_t* c = x.connection();
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x.screen()->root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    return window;
}

// Sends one message in 20-byte pieces, the first as _NET_STARTUP_INFO_BEGIN, the rest as
// _NET_STARTUP_INFO, the terminating NUL included.
void send(XScreenConnection& x, xcb_window_t window, const std::string& message) {
    xcb_connection_t* c = x.connection();
    const xcb_atom_t beginType = internedAtom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t moreType = internedAtom(c, "_NET_STARTUP_INFO");
    const std::size_t total = message.size() + 1;
    for (std::size_t offset = 0; offset < total; offset += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = offset == 0 ? beginType : moreType;
        std::memcpy(event.data.data8, message.c_str() + offset, std::min<std::size_t>(20, total - offset));
        xcb_send_event(c, 0, x.screen()->root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}

// A round trip before the connection closes: a server may drop what a client wrote just
// before hanging up.
void settle(XScreenConnection& x) {
    std::free(xcb_get_input_focus_reply(x.connection(), xcb_get_input_focus(x.connection()), nullptr));
}

// A value as the protocol quotes it: in double quotes, with '"' and '\' escaped.
std::string quoted(const std::string& value) {
    std::string result = "\"";
    for (char ch : value) {
        if (ch == '"' || ch == '\\') result += '\\';
        result += ch;
    }
    return result + "\"";
}

std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> begin(const Launch& launch) {
    XScreenConnection x;
    if (!x.connect()) return std::nullopt;
    const xcb_window_t window = makeWindow(x);
    const xcb_timestamp_t time = serverTime(x.connection(), window);

    static std::atomic<unsigned> sequence{0};
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::string id = "vintrel-" + std::to_string(::getpid()) + "-" + host + "-" + baseName(launch.binaryName) + "-" +
                     std::to_string(sequence++) + "_TIME" + std::to_string(time);
    for (char& ch : id)
        if (ch == ' ' || ch == '"' || ch == '\\') ch = '_';

    std::string message = "new: ID=" + quoted(id) + " NAME=" + quoted(launch.name) + " SCREEN=0";
    if (!launch.binaryName.empty()) message += " BIN=" + quoted(baseName(launch.binaryName));
    if (!launch.iconName.empty()) message += " ICON=" + quoted(launch.iconName);
    if (!launch.desktopFile.empty()) message += " APPLICATION_ID=" + quoted(launch.desktopFile);
    send(x, window, message);
    xcb_destroy_window(x.connection(), window);
    settle(x);
    return id;
}

void remove(const std::string& startupID) {
    XScreenConnection x;
    if (!x.connect()) return;
    const xcb_window_t window = makeWindow(x);
    send(x, window, "remove: ID=" + quoted(startupID));
    xcb_destroy_window(x.connection(), window);
    settle(x);
}

}  // namespace vintrel::system::StartupNotification
