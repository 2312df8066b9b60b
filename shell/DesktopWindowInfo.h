#pragma once
#include <cstdint>

#include "platform/system/DesktopWindowList.h"

namespace vintrel {

// A window as the Show Desktop heuristic weighs it.
struct DesktopWindowInfo {
    std::int32_t ownerPID = 0;
    std::int64_t layer = 0;
    double alpha = 1;
    system::ScreenRect bounds;
    bool isRegularApplication = false;

    friend bool operator==(const DesktopWindowInfo&, const DesktopWindowInfo&) = default;
};

}  // namespace vintrel
