/*
 * Sets a window's background blur by window number, returning 0 on success and 1 when the registry
 * knows no window with that number.
 */
#include "shell/DashboardWindowBackgroundBlur.h"

#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"

namespace vintrel::DashboardWindowBackgroundBlur {

bool isAvailable() { return true; }

int setRadius(int windowNumber, std::int32_t radius) {
    auto window = ui::WindowRegistry::shared().windowWithNumber(windowNumber);
    if (!window) return 1;
    window->setBackgroundBlurRadius(int(radius));
    return 0;
}

}  // namespace vintrel::DashboardWindowBackgroundBlur
