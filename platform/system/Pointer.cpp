/*
 * Reads and moves the X pointer over one connection, which is held by the object and asked to
 * connect at the start of each read or move. A read waits for the server's answer, while a move is
 * sent without one. The whole process shares a single instance, created on the first request.
 */
#include "platform/system/Pointer.h"

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "platform/system/XScreenConnection.h"

namespace vintrel::system {

namespace {

class X11Pointer final : public Pointer {
public:
    std::optional<PointerLocation> location() override {
        if (!display_.connect())
            return std::nullopt;
        xcb_connection_t* connection = display_.connection();
        // The reply is allocated by xcb and must be freed here. With no error pointer passed, a
        // failed query shows only as a null reply.
        auto* reply =
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, display_.screen()->root), nullptr);
        if (!reply)
            return std::nullopt;
        PointerLocation result{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y)};
        std::free(reply);
        return result;
    }

    void warp(PointerLocation location) override {
        if (!display_.connect())
            return;
        // X coordinates are 16-bit; a position outside that range cannot be a screen point.
        constexpr double lo = std::numeric_limits<int16_t>::min();
        constexpr double hi = std::numeric_limits<int16_t>::max();
        // The narrowing casts below need this check: 40000 would wrap to -25536. NaN is tested
        // separately because it fails every comparison and would slip past the range tests.
        if (!std::isfinite(location.x) || !std::isfinite(location.y) || location.x < lo || location.x > hi ||
            location.y < lo || location.y > hi)
            return;
        xcb_connection_t* connection = display_.connection();
        xcb_warp_pointer(connection, XCB_NONE, display_.screen()->root, 0, 0, 0, 0,
                         static_cast<int16_t>(std::lround(location.x)), static_cast<int16_t>(std::lround(location.y)));
        // A warp has no reply to wait for, so without the flush it could sit in xcb's output
        // buffer.
        xcb_flush(connection);
    }

    void associateWithMouse() override {}

private:
    XScreenConnection display_;
};

}  // namespace

std::shared_ptr<Pointer> Pointer::system() {
    static auto pointer = std::make_shared<X11Pointer>();
    return pointer;
}

}  // namespace vintrel::system
