#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace vintrel::ui {

// Where the desktop's dock-type panels (windows typed _NET_WM_WINDOW_TYPE_DOCK, managed by a
// window manager or not) lie now, in global points; nothing where the window system cannot
// tell (no X). Asked of X at most once per turn of the main queue. Main thread only.
std::optional<std::vector<graphics::Rect>> dockPanelFrames();

// Tests: answers in place of the window system's; an empty provider goes back to it.
using DockPanelProvider = std::function<std::optional<std::vector<graphics::Rect>>()>;
void setDockPanelProvider(DockPanelProvider provider);

}  // namespace vintrel::ui
