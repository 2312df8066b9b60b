#pragma once
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "support/XvfbServer.h"

namespace vintrel::test_support {

// Binds this process's application to `server`, for a whole test executable: the application
// connects to one display only, so this runs once, before anything creates a window. Windows
// then live on the private server at `scale` pixels per point, not on the headless platform.
inline void bindApplicationTo(const XvfbServer& server, int scale = 1) {
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (scale == 1) unsetenv("QT_SCALE_FACTOR");
    else setenv("QT_SCALE_FACTOR", std::to_string(scale).c_str(), 1);
    ui::Application::shared();
    foundation::MainQueue::markMainThread();
}

// Runs the event loop (and the main queue) until `done` holds. The deadline only keeps a
// broken server from hanging the run; the loop waits for events, not for time.
template <typename Done>
bool pumpUntil(Done done, double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        ui::Application::shared().processEvents(0.05);
        foundation::MainQueue::drain();
    }
    return true;
}

}  // namespace vintrel::test_support
