#pragma once
#include <cstdlib>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "support/XvfbServer.h"

namespace vintrel::test_support {

// Binds this process's application to `server`, for a whole test executable: the application
// connects to one display only, so this runs once, before anything creates a window. Windows
// then live on the private server at one pixel per point, not on the headless platform.
inline void bindApplicationTo(const XvfbServer& server) {
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("QT_SCALE_FACTOR");
    ui::Application::shared();
    foundation::MainQueue::markMainThread();
}

}  // namespace vintrel::test_support
