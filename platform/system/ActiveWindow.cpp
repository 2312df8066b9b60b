/*
 * Asks the X server which window is active, then reads that window's process and state. Each call
 * opens its own connection and makes blocking round trips through atom() and values(). Failing to
 * find the active window gives no result, whereas a failure in the later queries leaves the
 * default fields.
 */
#include "platform/system/ActiveWindow.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/system/XScreenConnection.h"

namespace vintrel::system {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // The 1 means "only if it exists": a name that nobody has interned gives XCB_ATOM_NONE instead
    // of creating an atom, and values() then returns null without asking.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a property, at most `maximum` of them.
std::unique_ptr<std::vector<uint32_t>> values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                              xcb_atom_t type, uint32_t maximum) {
    if (name == XCB_ATOM_NONE) return nullptr;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, maximum), nullptr));
    // A missing property has type NONE. One of another type than requested comes back with no
    // data, so callers must check for an empty vector as well as null.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32) return nullptr;
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 8 bytes make 2 values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::make_unique<std::vector<uint32_t>>(data, data + (count > 0 ? count : 0));
}

}  // namespace

std::optional<ActiveWindow> readActiveWindow() {
    XScreenConnection x;
    if (!x.connect()) return std::nullopt;
    xcb_connection_t* c = x.connection();
    const xcb_window_t root = x.screen()->root;

    const auto active = values(c, root, atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
    if (!active || active->empty() || active->front() == XCB_WINDOW_NONE) return std::nullopt;
    const xcb_window_t window = active->front();

    ActiveWindow result;
    if (const auto pid = values(c, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 1); pid && !pid->empty())
        result.ownerPID = static_cast<std::int32_t>(pid->front());
    const xcb_atom_t fullscreen = atom(c, "_NET_WM_STATE_FULLSCREEN");
    // The state is a list of atoms in no fixed order, hence the search; without the check for
    // NONE, a zero entry would count as fullscreen.
    if (const auto state = values(c, window, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 64); state && fullscreen != XCB_ATOM_NONE)
        for (uint32_t value : *state)
            if (value == fullscreen) result.isFullscreen = true;
    return result;
}

}  // namespace vintrel::system
