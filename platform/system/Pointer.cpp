#include "platform/system/Pointer.h"

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace vintrel::system {

namespace {

class X11Pointer final : public Pointer {
public:
    ~X11Pointer() override {
        if (connection_)
            xcb_disconnect(connection_);
    }

    std::optional<PointerLocation> location() override {
        if (!connect())
            return std::nullopt;
        auto* reply = xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr);
        if (!reply)
            return std::nullopt;
        PointerLocation result{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y)};
        std::free(reply);
        return result;
    }

    void warp(PointerLocation location) override {
        if (!connect())
            return;
        // X coordinates are 16-bit; a position outside that range cannot be a screen point.
        constexpr double lo = std::numeric_limits<int16_t>::min();
        constexpr double hi = std::numeric_limits<int16_t>::max();
        if (!std::isfinite(location.x) || !std::isfinite(location.y) || location.x < lo || location.x > hi ||
            location.y < lo || location.y > hi)
            return;
        xcb_warp_pointer(connection_, XCB_NONE, root_, 0, 0, 0, 0, static_cast<int16_t>(std::lround(location.x)),
                         static_cast<int16_t>(std::lround(location.y)));
        xcb_flush(connection_);
    }

    void associateWithMouse() override {}

private:
    bool connect() {
        if (connection_)
            return true;
        if (triedToConnect_)
            return false;
        triedToConnect_ = true;
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return false;
        }
        auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            xcb_disconnect(connection);
            return false;
        }
        root_ = it.data->root;
        connection_ = connection;
        return true;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    bool triedToConnect_ = false;
};

}  // namespace

std::shared_ptr<Pointer> Pointer::system() {
    static auto pointer = std::make_shared<X11Pointer>();
    return pointer;
}

}  // namespace vintrel::system
