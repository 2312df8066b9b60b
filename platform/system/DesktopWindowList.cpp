#include "platform/system/DesktopWindowList.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/system/XScreenConnection.h"

namespace vintrel::system {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                          xcb_atom_t type, uint32_t length) {
    if (name == XCB_ATOM_NONE)
        return nullptr;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, length), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32)
        return nullptr;
    return reply;
}

std::vector<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                uint32_t maximum = 4096) {
    auto reply = property(c, window, name, type, maximum);
    if (!reply)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<uint32_t>(values, values + (count > 0 ? count : 0));
}

}  // namespace

std::optional<DesktopWindowList> readDesktopWindowList() {
    XScreenConnection x;
    if (!x.connect())
        return std::nullopt;
    xcb_connection_t* c = x.connection();
    const xcb_screen_t* screen = x.screen();
    const xcb_window_t root = screen->root;

    DesktopWindowList list;
    list.displays.push_back(ScreenRect{0, 0, static_cast<double>(screen->width_in_pixels),
                                       static_cast<double>(screen->height_in_pixels)});

    const xcb_atom_t showing = atom(c, "_NET_SHOWING_DESKTOP");
    if (auto values = cardinals(c, root, showing, XCB_ATOM_CARDINAL, 1); !values.empty())
        list.showingDesktop = values[0] != 0;
    if (list.showingDesktop)
        return list;  // the manager says it outright: no need to walk every window

    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    const xcb_atom_t opacityAtom = atom(c, "_NET_WM_WINDOW_OPACITY");
    const xcb_atom_t typeAtom = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normalType = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t dialogType = atom(c, "_NET_WM_WINDOW_TYPE_DIALOG");
    const xcb_atom_t stateAtom = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");

    for (uint32_t window : cardinals(c, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;  // only windows on screen count, as hidden ones show nothing
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        if (!geometry)
            continue;
        Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
        if (!origin)
            continue;

        DesktopWindow entry;
        entry.bounds = ScreenRect{static_cast<double>(origin->dst_x), static_cast<double>(origin->dst_y),
                                  static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
        if (auto pid = cardinals(c, window, pidAtom, XCB_ATOM_CARDINAL, 1); !pid.empty())
            entry.ownerPID = static_cast<std::int32_t>(pid[0]);
        if (auto opacity = cardinals(c, window, opacityAtom, XCB_ATOM_CARDINAL, 1); !opacity.empty())
            entry.alpha = static_cast<double>(opacity[0]) / 0xffffffffu;
        const auto types = cardinals(c, window, typeAtom, XCB_ATOM_ATOM, 16);
        const bool ordinary = types.empty() || types[0] == normalType || types[0] == dialogType;
        entry.layer = ordinary ? 0 : 1;
        bool skipsTaskbar = false;
        for (uint32_t state : cardinals(c, window, stateAtom, XCB_ATOM_ATOM, 32))
            skipsTaskbar = skipsTaskbar || state == skipTaskbar;
        entry.isRegularApplication = ordinary && !skipsTaskbar;
        list.windows.push_back(entry);
    }
    return list;
}

std::optional<ActiveWindow> readActiveWindow() {
    XScreenConnection x;
    if (!x.connect())
        return std::nullopt;
    xcb_connection_t* c = x.connection();
    const auto active = cardinals(c, x.screen()->root, atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
    if (active.empty() || active[0] == XCB_WINDOW_NONE)
        return std::nullopt;
    ActiveWindow result;
    if (auto pid = cardinals(c, active[0], atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 1); !pid.empty())
        result.ownerPID = static_cast<std::int32_t>(pid[0]);
    const xcb_atom_t fullscreen = atom(c, "_NET_WM_STATE_FULLSCREEN");
    for (uint32_t state : cardinals(c, active[0], atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32))
        result.isFullscreen = result.isFullscreen || (fullscreen != XCB_ATOM_NONE && state == fullscreen);
    return result;
}

}  // namespace vintrel::system
