#pragma once
#include <algorithm>
#include <optional>

#include "platform/layers/Animation.h"
#include "platform/ui/Screen.h"

namespace vintrel {

// Every animation of the pager asks for its screen's full frame rate (the main screen's unless
// told), at least 60.
inline layers::FrameRateRange pagerFrameRate(const std::optional<ui::Screen>& screen = ui::Screen::main()) {
    const double rate = std::max(60.0, screen ? screen->maximumFramesPerSecond : 60.0);
    return {60, rate, rate};
}

}  // namespace vintrel
