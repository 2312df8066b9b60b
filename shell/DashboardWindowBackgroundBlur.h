#pragma once
#include <cstdint>

namespace vintrel {

// Sets the blur of what lies behind a window. Our windows paint the screen captured beneath
// them (or the desktop picture where there is none) under their content, blurred by this
// radius, so the call succeeds for any window of this process. Main thread.
namespace DashboardWindowBackgroundBlur {

// Whether the facility exists here (always, on our own compositor).
bool isAvailable();
// 0 on success; nonzero when no window has that number.
int setRadius(int windowNumber, std::int32_t radius);

}  // namespace DashboardWindowBackgroundBlur
}  // namespace vintrel
