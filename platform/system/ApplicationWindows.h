#pragma once
// Private to platform/system.
#include <sys/types.h>

#include <set>

namespace vintrel::system::ApplicationWindows {

// Asks every top-level window whose _NET_WM_PID is one of `pids` to close: through the window
// manager (_NET_CLOSE_WINDOW) when it supports that, else with WM_DELETE_WINDOW when the
// window lists it in WM_PROTOCOLS. Returns how many windows were found (asked or not); 0
// without a display.
int askToClose(const std::set<pid_t>& pids);

}  // namespace vintrel::system::ApplicationWindows
