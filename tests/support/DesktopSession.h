#pragma once
// A desktop as users have it, around the program under test on a test's X server: openbox as
// the window manager and tint2 as the panel along the bottom (a dock-type window whose strut
// the manager takes off the work area, with a system tray), and what the server says about
// the windows on it. Needs xcb and xcb-xfixes.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/PeerProcess.h"

namespace vintrel::test_support {

// What the X server says about the windows on it, and waits for a change to make something
// true.
class XWindows {
public:
    explicit XWindows(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, screen_->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }
    ~XWindows() { xcb_disconnect(c_); }
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    xcb_window_t root() const { return screen_->root; }
    int width() const { return screen_->width_in_pixels; }
    int height() const { return screen_->height_in_pixels; }

    // Checks `holds` again whenever the server reports a change of the root's children or
    // properties, and at least every tenth of a second (a selection changing hands or a
    // window's focus sends the root nothing). The deadline only keeps a broken program from
    // hanging the run.
    bool await(const std::function<bool()>& holds, int seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!holds()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&fd, 1, 100);
            takeEvents();
        }
        return true;
    }

    // From now on, notes every claim of `selection`, by whichever window: a drag's source claims
    // XdndSelection as each of its drags starts, the window that holds it already included.
    void followClaimsOf(const char* selection) {
        const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c_, &xcb_xfixes_id);
        if (!xfixes || !xfixes->present) return;
        xfixesEvents_ = xfixes->first_event;
        Reply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 5, 0), nullptr));
        xcb_xfixes_select_selection_input(c_, screen_->root, atom(selection), XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        xcb_flush(c_);
    }
    // The windows that claimed a followed selection, in the order of their claims.
    const std::vector<xcb_window_t>& claims() {
        xcb_flush(c_);
        takeEvents();
        return claims_;
    }

    // The root's viewable children, bottom to top.
    std::vector<xcb_window_t> stack() {
        std::vector<xcb_window_t> result;
        for (const xcb_window_t child : children(screen_->root))
            if (isViewable(child)) result.push_back(child);
        return result;
    }
    // The child of the root that holds `window` (a window manager's frame around it, or itself).
    xcb_window_t topLevel(xcb_window_t window) {
        for (int depth = 0; depth < 8; ++depth) {
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
            if (!tree || tree->parent == XCB_WINDOW_NONE || tree->parent == screen_->root) return window;
            window = tree->parent;
        }
        return window;
    }
    // Whether `upper` lies above `lower` in the root's stacking order (by their top-level windows).
    bool isAbove(xcb_window_t upper, xcb_window_t lower) {
        const auto order = children(screen_->root);
        const auto a = std::find(order.begin(), order.end(), topLevel(upper)), b = std::find(order.begin(), order.end(), topLevel(lower));
        return a != order.end() && b != order.end() && a > b;
    }

    // Every window of the tree under `window` (itself first) whose _NET_WM_PID is `pid`.
    std::vector<xcb_window_t> windowsOf(std::uint32_t pid, xcb_window_t window = XCB_WINDOW_NONE) {
        if (window == XCB_WINDOW_NONE) window = screen_->root;
        std::vector<xcb_window_t> result;
        if (window != screen_->root && numbers(window, "_NET_WM_PID") == std::vector<std::uint32_t>{pid}) result.push_back(window);
        for (const xcb_window_t child : children(window)) {
            const auto below = windowsOf(pid, child);
            result.insert(result.end(), below.begin(), below.end());
        }
        return result;
    }
    // The first window under the root whose WM_CLASS names `name` (instance or class).
    xcb_window_t windowOfClass(const std::string& name, xcb_window_t window = XCB_WINDOW_NONE) {
        if (window == XCB_WINDOW_NONE) window = screen_->root;
        if (window != screen_->root) {
            const std::string classes = text(window, XCB_ATOM_WM_CLASS);
            for (std::size_t start = 0; start < classes.size();) {
                const std::size_t end = classes.find('\0', start);
                if (classes.substr(start, end - start) == name) return window;
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
        for (const xcb_window_t child : children(window))
            if (const xcb_window_t found = windowOfClass(name, child)) return found;
        return XCB_WINDOW_NONE;
    }
    // Whether `window` lies anywhere inside `ancestor`.
    bool isInside(xcb_window_t window, xcb_window_t ancestor) {
        for (int depth = 0; depth < 16 && window != XCB_WINDOW_NONE && window != screen_->root; ++depth) {
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
            if (!tree) return false;
            if (tree->parent == ancestor) return true;
            window = tree->parent;
        }
        return false;
    }

    // Whether two windows were made by the same client of the server (their identifiers share
    // the client's base), as a toolkit's helper windows are with its visible ones.
    bool sameClient(xcb_window_t a, xcb_window_t b) const {
        const std::uint32_t mask = xcb_get_setup(c_)->resource_id_mask;
        return a != XCB_WINDOW_NONE && b != XCB_WINDOW_NONE && (a & ~mask) == (b & ~mask);
    }

    bool isViewable(xcb_window_t window) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    bool isOverrideRedirect(xcb_window_t window) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
        return attributes && attributes->override_redirect;
    }
    // The window's rectangle in root pixels: x, y, width, height.
    std::optional<std::array<int, 4>> frame(xcb_window_t window) {
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
        Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, screen_->root, 0, 0), nullptr));
        if (!geometry || !origin) return std::nullopt;
        return std::array<int, 4>{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
    }
    // Whether `window` is viewable and covers the whole screen.
    bool coversScreen(xcb_window_t window) {
        const auto box = frame(window);
        return isViewable(window) && box && (*box)[0] <= 0 && (*box)[1] <= 0 && (*box)[2] >= width() && (*box)[3] >= height();
    }

    // Whether the screen shows more than one colour inside `window` (it has been drawn).
    bool showsDrawing(xcb_window_t window) {
        const auto box = frame(window);
        if (!box || (*box)[2] <= 0 || (*box)[3] <= 0) return false;
        Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            c_,
            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, std::int16_t((*box)[0]), std::int16_t((*box)[1]),
                          std::uint16_t((*box)[2]), std::uint16_t((*box)[3]), ~0u),
            nullptr));
        if (!image) return false;
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
        const int count = xcb_get_image_data_length(image.get()) / 4;
        for (int i = 1; i < count; ++i)
            if ((pixels[i] & 0xffffff) != (pixels[0] & 0xffffff)) return true;
        return false;
    }

    xcb_window_t focus() {
        Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    }
    xcb_window_t selectionOwner(const char* selection) {
        Reply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom(selection)), nullptr));
        return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    }
    // A property of 32-bit numbers (the root's when `window` is 0); empty when unset.
    std::vector<std::uint32_t> numbers(xcb_window_t window, const char* name) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window ? window : screen_->root, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr));
        if (!reply || reply->format != 32) return {};
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return {data, data + xcb_get_property_value_length(reply.get()) / 4};
    }

    // A plain top-level window the window manager manages (and, as it does for a new window,
    // activates), as a small program of the user's would map it.
    xcb_window_t mapApplicationWindow(int x, int y, int w, int h) {
        const xcb_window_t id = xcb_generate_id(c_);
        const std::uint32_t values[] = {0x336699};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, id, screen_->root, std::int16_t(x), std::int16_t(y), std::uint16_t(w),
                          std::uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_BACK_PIXEL, values);
        const char name[] = "other\0Other";
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof name - 1, name);
        const std::uint32_t pid = std::uint32_t(::getpid());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c_, id);
        xcb_flush(c_);
        return id;
    }

private:
    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };
    template <typename T>
    using Reply = std::unique_ptr<T, FreeDeleter>;

    void takeEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            if (xfixesEvents_ != 0 && (event->response_type & 0x7f) == xfixesEvents_ + XCB_XFIXES_SELECTION_NOTIFY)
                claims_.push_back(reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event)->owner);
            std::free(event);
        }
    }

    std::vector<xcb_window_t> children(xcb_window_t window) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
        if (!tree) return {};
        const xcb_window_t* list = xcb_query_tree_children(tree.get());
        return {list, list + xcb_query_tree_children_length(tree.get())};
    }
    std::string text(xcb_window_t window, xcb_atom_t property) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
        if (!reply || reply->format != 8) return {};
        return {static_cast<const char*>(xcb_get_property_value(reply.get())), std::size_t(xcb_get_property_value_length(reply.get()))};
    }
    xcb_atom_t atom(const char* name) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t* c_;
    xcb_screen_t* screen_;
    std::uint8_t xfixesEvents_ = 0;
    std::vector<xcb_window_t> claims_;
};

// openbox and tint2 on `display`, with the system's own data folders (openbox's themes are
// read from them) and a home of their own under `folder`, so no user's configuration counts.
class DesktopSession {
public:
    // tint2's height along the bottom, which its strut reserves.
    static constexpr int panelHeight = 30;

    DesktopSession(const std::string& display, const std::string& folder) : display_(display), folder_(folder) {}
    ~DesktopSession() {
        for (pid_t pid : {tint2_, openbox_})
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
    }
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Starts the window manager and, once it manages the screen, the panel; true once the
    // panel's tray is there and the manager has taken the panel's rows off the work area.
    bool start(XWindows& x) {
        std::vector<std::string> environment;
        for (const auto& entry : environmentFor(display_))
            if (!entry.starts_with("XDG_") && !entry.starts_with("HOME=")) environment.push_back(entry);
        environment.push_back("HOME=" + folder_);
        std::ofstream(folder_ + "/tint2rc") << "panel_items = TS\n"
                                               "panel_size = 100% "
                                            << panelHeight
                                            << "\n"
                                               "panel_position = bottom center horizontal\n"
                                               "panel_layer = top\n"
                                               "strut_policy = follow_size\n"
                                               "autohide = 0\n"
                                               "wm_menu = 0\n"
                                               "disable_transparency = 1\n"
                                               "systray_padding = 2 2 2\n"
                                               "systray_icon_size = 24\n"
                                               "taskbar_mode = single_desktop\n";
        openbox_ = spawn({"openbox", "--sm-disable"}, environment);
        if (openbox_ <= 0 || !x.await([&] { return !x.numbers(0, "_NET_SUPPORTING_WM_CHECK").empty(); })) return false;
        // openbox names itself on the root window before it has finished starting: a panel that
        // came up meanwhile was, once in a loaded run, never taken off the work area, as a
        // desktop starting its panel after its window manager never sees. Such a panel is
        // started again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            tint2_ = spawn({"tint2", "-c", folder_ + "/tint2rc"}, environment);
            if (tint2_ <= 0) return false;
            const bool up = x.await(
                [&] {
                    const auto area = x.numbers(0, "_NET_WORKAREA");
                    return x.selectionOwner("_NET_SYSTEM_TRAY_S0") != XCB_WINDOW_NONE && area.size() >= 4 &&
                           int(area[3]) == x.height() - panelHeight;
                },
                20);
            if (up) return true;
            ::kill(tint2_, SIGTERM);
            ::waitpid(tint2_, nullptr, 0);
            tint2_ = -1;
        }
        return false;
    }

private:
    std::string display_, folder_;
    pid_t openbox_ = -1, tint2_ = -1;
};

}  // namespace vintrel::test_support
