#pragma once

#include "platform/system/DesktopWindowList.h"

namespace vintrel {

// A window as the Show Desktop heuristic weighs it: exactly what the window manager lists.
using DesktopWindowInfo = system::DesktopWindow;

}  // namespace vintrel
