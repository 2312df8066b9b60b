#pragma once
#include <string>

#include "platform/graphics/Painter.h"

namespace vintrel::ui::detail {

// The plain strokes the controls draw with.
inline graphics::StrokeStyle line(double width, graphics::LineCap cap = graphics::LineCap::butt,
                                  graphics::LineJoin join = graphics::LineJoin::miter) {
    graphics::StrokeStyle style;
    style.width = width;
    style.cap = cap;
    style.join = join;
    return style;
}

// A number as an accessibility value reads it: no trailing zeros.
inline std::string numberText(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace vintrel::ui::detail
