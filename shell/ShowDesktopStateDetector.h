#pragma once
#include <cstdint>
#include <vector>

#include "shell/DesktopWindowInfo.h"

namespace vintrel {

// Whether the system's Show Desktop state is active, so that the pinch meant to bring the
// windows back does not open the launcher.
namespace ShowDesktopStateDetector {

// Asks the window manager: its own _NET_SHOWING_DESKTOP where it publishes one, else the
// window-list heuristic below. Any failure to read reads as not active.
bool isActive();

// The heuristic: application windows pushed off every screen while few or none stay on one.
bool isActive(const std::vector<DesktopWindowInfo>& windows, const std::vector<system::ScreenRect>& displays,
              std::int32_t ownPID);

}  // namespace ShowDesktopStateDetector

}  // namespace vintrel
