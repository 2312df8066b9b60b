/*
 * Answers from the window manager's own flag when there is one, and otherwise by counting
 * application windows whose centres lie on or off the displays.
 */
#include "shell/ShowDesktopStateDetector.h"

#include <unistd.h>

namespace vintrel::ShowDesktopStateDetector {

namespace {
constexpr double displayMargin = 50;
constexpr double minimumWindowSide = 100;
constexpr double minimumAlpha = 0.01;
}  // namespace

bool isActive() {
    const auto list = system::readDesktopWindowList();
    if (!list)
        return false;
    // A published false is final too; the heuristic runs only when the flag is absent.
    if (list->showingDesktop)
        return *list->showingDesktop;
    return isActive(list->windows, list->displays, static_cast<std::int32_t>(::getpid()));
}

bool isActive(const std::vector<DesktopWindowInfo>& windows, const std::vector<system::ScreenRect>& displays,
              std::int32_t ownPID) {
    // Without displays each counted window would be off screen and the result wrongly active.
    if (displays.empty())
        return false;
    int onScreen = 0;
    int offScreen = 0;
    for (const auto& w : windows) {
        const bool counts = w.ownerPID != ownPID && w.isRegularApplication && w.layer == 0 && w.alpha > minimumAlpha &&
                            w.bounds.width > minimumWindowSide && w.bounds.height > minimumWindowSide;
        if (!counts)
            continue;
        // The centre decides, so a window hanging partly over an edge still counts as shown.
        const double cx = w.bounds.x + w.bounds.width / 2;
        const double cy = w.bounds.y + w.bounds.height / 2;
        bool inside = false;
        for (const auto& d : displays) {
            // Grown by a margin, so a window merely nudged past an edge still counts as shown. The far
            // edges belong to the next rectangle, as everywhere else in screen geometry.
            if (cx >= d.x - displayMargin && cx < d.x + d.width + displayMargin && cy >= d.y - displayMargin &&
                cy < d.y + d.height + displayMargin) {
                inside = true;
                break;
            }
        }
        (inside ? onScreen : offScreen) += 1;
    }
    // One window off and none on is active, and so is three off with one on. Five off with two on
    // is not, because 5 is less than 3 × 2. With no counted windows the answer is false.
    return offScreen > 0 && (onScreen == 0 || (offScreen >= 3 && offScreen >= 3 * onScreen));
}

}  // namespace vintrel::ShowDesktopStateDetector
