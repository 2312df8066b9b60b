#include "platform/system/DesktopWindowList.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/system/XScreenConnection.h"

namespace vintrel::system {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The atoms of `names`, in order (XCB_ATOM_NONE for one the server does not know): every
// request goes out before the first reply is read, so the server answers them all in one
// round trip.
template <std::size_t N>
std::array<xcb_atom_t, N> atoms(xcb_connection_t* c, const std::array<const char*, N>& names) {
    std::array<xcb_intern_atom_cookie_t, N> cookies;
    for (std::size_t i = 0; i < N; ++i)
        cookies[i] = xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> result;
    for (std::size_t i = 0; i < N; ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        result[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    return result;
}

// A 32-bit property asked for now and read later (see propertyValues()); nothing is asked for an
// atom the server does not know.
struct PropertyRequest {
    xcb_get_property_cookie_t cookie{};
    bool sent = false;
};
PropertyRequest ask(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type, uint32_t maximum = 4096) {
    if (name == XCB_ATOM_NONE) return {};
    return {xcb_get_property(c, 0, window, name, type, 0, maximum), true};
}
std::vector<uint32_t> propertyValues(xcb_connection_t* c, const PropertyRequest& request) {
    if (!request.sent) return {};
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, request.cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32) return {};
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<uint32_t>(data, data + (count > 0 ? count : 0));
}

// What is asked of one listed window, all at once.
struct WindowRequests {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    PropertyRequest pid, opacity, type, state;
};

// One connection for every reading, kept open: a connection of its own cost each reading the
// server's handshake, and the launcher reads on the way to every show. Readings take turns on
// it (they may come from any thread). Made anew when $DISPLAY names another display; a reading
// that found the connection broken (its server gone) is made once more on a new one.
template <typename Result>
Result readOnKeptConnection(const std::function<Result(XScreenConnection&)>& read) {
    static std::mutex mutex;
    static std::unique_ptr<XScreenConnection> kept;
    static std::string keptFor;
    const std::lock_guard lock(mutex);
    const char* name = std::getenv("DISPLAY");
    const std::string display = name ? name : "";
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!kept || keptFor != display) {
            kept = std::make_unique<XScreenConnection>();
            keptFor = display;
        }
        if (!kept->connect()) {
            kept.reset();  // the next reading tries again
            return Result();
        }
        Result result = read(*kept);
        // Nothing is listened for here: what waits is errors about windows that went away
        // meanwhile, which would otherwise pile up over the launcher's life.
        while (xcb_generic_event_t* event = xcb_poll_for_event(kept->connection())) std::free(event);
        if (!xcb_connection_has_error(kept->connection())) return result;
        kept.reset();
    }
    return Result();
}

// A request at a time would cost a round trip each, several per window on a desktop with
// dozens of windows. The questions go out in three batches (the atoms, the root's lists, every
// window's properties) and their answers are read after each batch.
std::optional<DesktopWindowList> readDesktopWindowListOn(XScreenConnection& x) {
    xcb_connection_t* c = x.connection();
    const xcb_screen_t* screen = x.screen();
    const xcb_window_t root = screen->root;

    DesktopWindowList list;
    list.displays.push_back(ScreenRect{0, 0, static_cast<double>(screen->width_in_pixels),
                                       static_cast<double>(screen->height_in_pixels)});

    const auto [showing, clientList, pidAtom, opacityAtom, typeAtom, normalType, dialogType, stateAtom, skipTaskbar] =
        atoms<9>(c, {"_NET_SHOWING_DESKTOP", "_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_WM_WINDOW_OPACITY",
                     "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
                     "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"});
    const PropertyRequest showingRequest = ask(c, root, showing, XCB_ATOM_CARDINAL, 1);
    const PropertyRequest clientsRequest = ask(c, root, clientList, XCB_ATOM_WINDOW);
    if (auto value = propertyValues(c, showingRequest); !value.empty())
        list.showingDesktop = value[0] != 0;
    const std::vector<uint32_t> clients = propertyValues(c, clientsRequest);
    if (list.showingDesktop)
        return list;  // the manager says it outright: no need to walk every window

    std::vector<WindowRequests> requests;
    requests.reserve(clients.size());
    for (uint32_t window : clients)
        requests.push_back({xcb_get_window_attributes(c, window), xcb_get_geometry(c, window),
                            xcb_translate_coordinates(c, window, root, 0, 0),
                            ask(c, window, pidAtom, XCB_ATOM_CARDINAL, 1), ask(c, window, opacityAtom, XCB_ATOM_CARDINAL, 1),
                            ask(c, window, typeAtom, XCB_ATOM_ATOM, 16), ask(c, window, stateAtom, XCB_ATOM_ATOM, 32)});
    for (const WindowRequests& asked : requests) {
        // Every reply is read, those of windows left out too, or xcb would keep them.
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, asked.attributes, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, asked.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, asked.origin, nullptr));
        const auto pid = propertyValues(c, asked.pid), opacity = propertyValues(c, asked.opacity);
        const auto types = propertyValues(c, asked.type), states = propertyValues(c, asked.state);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;  // only windows on screen count, as hidden ones show nothing
        if (!geometry || !origin)
            continue;

        DesktopWindow entry;
        entry.bounds = ScreenRect{static_cast<double>(origin->dst_x), static_cast<double>(origin->dst_y),
                                  static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
        if (!pid.empty())
            entry.ownerPID = static_cast<std::int32_t>(pid[0]);
        if (!opacity.empty())
            entry.alpha = static_cast<double>(opacity[0]) / 0xffffffffu;
        const bool ordinary = types.empty() || types[0] == normalType || types[0] == dialogType;
        entry.layer = ordinary ? 0 : 1;
        bool skipsTaskbar = false;
        for (uint32_t state : states)
            skipsTaskbar = skipsTaskbar || state == skipTaskbar;
        entry.isRegularApplication = ordinary && !skipsTaskbar;
        list.windows.push_back(entry);
    }
    return list;
}

std::optional<ActiveWindow> readActiveWindowOn(XScreenConnection& x) {
    xcb_connection_t* c = x.connection();
    const auto [activeAtom, pidAtom, stateAtom, fullscreen] =
        atoms<4>(c, {"_NET_ACTIVE_WINDOW", "_NET_WM_PID", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN"});
    const auto active = propertyValues(c, ask(c, x.screen()->root, activeAtom, XCB_ATOM_WINDOW, 1));
    if (active.empty() || active[0] == XCB_WINDOW_NONE)
        return std::nullopt;
    const PropertyRequest pidRequest = ask(c, active[0], pidAtom, XCB_ATOM_CARDINAL, 1);
    const PropertyRequest stateRequest = ask(c, active[0], stateAtom, XCB_ATOM_ATOM, 32);
    ActiveWindow result;
    if (auto pid = propertyValues(c, pidRequest); !pid.empty())
        result.ownerPID = static_cast<std::int32_t>(pid[0]);
    for (uint32_t state : propertyValues(c, stateRequest))
        result.isFullscreen = result.isFullscreen || (fullscreen != XCB_ATOM_NONE && state == fullscreen);
    return result;
}

}  // namespace

// The launcher reads this on the way to showing itself.
std::optional<DesktopWindowList> readDesktopWindowList() {
    return readOnKeptConnection<std::optional<DesktopWindowList>>(readDesktopWindowListOn);
}

std::optional<ActiveWindow> readActiveWindow() {
    return readOnKeptConnection<std::optional<ActiveWindow>>(readActiveWindowOn);
}

}  // namespace vintrel::system
