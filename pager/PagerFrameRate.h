#pragma once
#include <algorithm>

#include "platform/layers/Animation.h"
#include "platform/ui/Screen.h"

namespace vintrel {

// Every animation of the pager asks for the main screen's full frame rate, at least 60.
inline layers::FrameRateRange pagerFrameRate() {
    const auto screen = ui::Screen::main();
    const double rate = std::max(60.0, screen ? screen->maximumFramesPerSecond : 60.0);
    return {60, rate, rate};
}

}  // namespace vintrel
