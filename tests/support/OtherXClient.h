#pragma once
// Another client of a test's X server: plain X windows made without any toolkit, the screen's
// pixels, the stacking order and the keyboard focus as the server sees them. Needs xcb.
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace vintrel::test_support {

class OtherXClient {
public:
    explicit OtherXClient(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    }
    ~OtherXClient() { xcb_disconnect(c_); }

    // A mapped, override-redirect window filled with `rgb`, at top-down pixel coordinates.
    xcb_window_t window(int x, int y, int w, int h, std::uint32_t rgb, const char* type = nullptr) {
        const xcb_window_t id = xcb_generate_id(c_);
        const std::uint32_t values[] = {rgb, 1};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, id, screen_->root, std::int16_t(x), std::int16_t(y), std::uint16_t(w),
                          std::uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        if (type) {
            const xcb_atom_t property = atom("_NET_WM_WINDOW_TYPE"), value = atom(type);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32, 1, &value);
        }
        xcb_map_window(c_, id);
        xcb_clear_area(c_, 0, id, 0, 0, 0, 0);
        sync();
        return id;
    }

    // Red, green and blue of one screen pixel.
    std::array<int, 3> pixel(int x, int y) {
        auto* reply = xcb_get_image_reply(c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, std::int16_t(x),
                                                            std::int16_t(y), 1, 1, ~0u),
                                          nullptr);
        std::array<int, 3> rgb{-1, -1, -1};
        if (reply) {
            const std::uint8_t* p = xcb_get_image_data(reply);
            rgb = {p[2], p[1], p[0]};
            std::free(reply);
        }
        return rgb;
    }

    // The viewable children of the root, bottom to top, as (window, width, height).
    std::vector<std::tuple<xcb_window_t, int, int>> stacking() {
        std::vector<std::tuple<xcb_window_t, int, int>> result;
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, screen_->root), nullptr);
        if (!tree) return result;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr);
            auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, children[i]), nullptr);
            if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                result.emplace_back(children[i], geometry->width, geometry->height);
            std::free(attributes);
            std::free(geometry);
        }
        std::free(tree);
        return result;
    }

    void focus(xcb_window_t window) {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        sync();
    }
    xcb_window_t focused() {
        auto* reply = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        xcb_window_t result = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return result;
    }

    // Plays a window manager that calls `window` active, owned by `pid`, full screen or not.
    void makeActive(xcb_window_t window, std::uint32_t pid, bool fullscreen) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        const xcb_atom_t state = atom("_NET_WM_STATE_FULLSCREEN");
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                            fullscreen ? 1 : 0, &state);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, screen_->root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                            &window);
        sync();
    }

    // Plays a window manager: lists `windows` as its clients (_NET_CLIENT_LIST).
    void listClients(const std::vector<xcb_window_t>& windows) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, screen_->root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32,
                            std::uint32_t(windows.size()), windows.data());
        sync();
    }
    // Sets a property of 32-bit numbers of `type` (the root's when `window` is 0).
    void setNumbers(xcb_window_t window, const char* name, xcb_atom_t type, const std::vector<std::uint32_t>& numbers) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window ? window : screen_->root, atom(name), type, 32,
                            std::uint32_t(numbers.size()), numbers.data());
        sync();
    }
    // Sets a property that lists atoms by name.
    void setAtoms(xcb_window_t window, const char* name, const std::vector<const char*>& values) {
        std::vector<std::uint32_t> numbers;
        for (const char* value : values) numbers.push_back(atom(value));
        setNumbers(window, name, XCB_ATOM_ATOM, numbers);
    }
    void unmap(xcb_window_t window) {
        xcb_unmap_window(c_, window);
        sync();
    }

private:
    // Returns once the server has carried out what was asked: a reader on another connection
    // (the program under test) sees it from then on, not only once the server gets to it.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }
    xcb_connection_t* c_;
    xcb_screen_t* screen_;
};

}  // namespace vintrel::test_support
