#pragma once
#include "platform/graphics/Geometry.h"

namespace vintrel {

// The main grid's viewport as its host reports it: the size of the area the pager fills and
// that area's frame in the canvas's "dashboard-root" space. When both grid hosts report,
// values are combined in tree order (results first, main grid second), each next value
// through its key's rule, so the main grid's usable values win.
struct MainGridViewport {
    graphics::Size size;
    graphics::Rect frame;

    // A later size replaces the current one only when both its width and height are positive.
    static graphics::Size combine(graphics::Size current, graphics::Size next) {
        return next.width > 0 && next.height > 0 ? next : current;
    }
    // A later frame replaces the current one only when it is not empty.
    static graphics::Rect combine(const graphics::Rect& current, const graphics::Rect& next) {
        return next.isEmpty() ? current : next;
    }
    MainGridViewport combined(const MainGridViewport& next) const {
        return {combine(size, next.size), combine(frame, next.frame)};
    }

    friend bool operator==(const MainGridViewport&, const MainGridViewport&) = default;
};

}  // namespace vintrel
