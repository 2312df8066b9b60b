#pragma once
#include <functional>

namespace vintrel {

class PanelModel;

// What the program's start-up, menu and update driver ask of the launcher controller. The
// program wires the real controller behind it; tests put a recording fake in its place.
class LauncherControl {
public:
    virtual ~LauncherControl() = default;

    virtual PanelModel& model() = 0;
    // The hot key's, the menu's and a second start's action: shows or hides.
    virtual void toggle() = 0;
    // The menu's "Settings": shows the launcher and asks it to open its settings.
    virtual void openSettings() = 0;
    virtual void enableLoginAtFirstLaunchIfNeeded() = 0;
    virtual void startSystemGestureMonitoring() = 0;
    // Whether the launcher window is on screen (also while it animates).
    virtual bool isWindowVisible() const = 0;
    // Stops the running show or hide where it is; the progress stays.
    virtual void stopSpring() = 0;
    // Forgets what was to run once the launcher has hidden, without running it.
    virtual void dropActionAfterDismiss() = 0;
    // Animates to `target` (0 hidden, 1 shown); `completion` runs once a hide has finished and
    // is dropped, not run, when a show or another hide replaces it.
    virtual void animate(double target, double velocity, std::function<void()> completion) = 0;
    // Ends a hide at once: the windows go and the progress is 0.
    virtual void completeDismissal() = 0;
};

}  // namespace vintrel
