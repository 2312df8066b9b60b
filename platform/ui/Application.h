#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Signal.h"
#include "platform/graphics/Color.h"

namespace vintrel::ui {

enum class Appearance { light, dark };

// The process's event loop and the preferences the views read. There is one application;
// `shared()` makes it on first use (with the Qt application underneath when none exists yet)
// and binds the main queue to the loop, so posted and delayed work runs while the loop runs,
// nested loops (drags, menus) included. Tests never run the loop: they drain the main queue
// by hand and drive a manual clock. Main thread only.
class Application {
public:
    static Application& shared();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The name the desktop knows the program by (its accessibility bus, its readers).
    void setName(const std::string& name);

    // Runs the event loop until terminate(); returns its exit code.
    int run();
    void terminate(int exitCode = 0);
    // From now on SIGTERM and SIGINT end the event loop as terminate(0) does, so run() returns
    // and the program's quit-time work runs for a signal exactly as for its "Quit".
    void terminateOnSignals();
    // Gives the system back the memory freed since the process last grew: frames keep large
    // images' memory for the next frame (see the constructor); once nothing is on screen to
    // draw it is only held. Cheap enough to call when a window goes away.
    void releaseUnusedMemory();
    // How many times memory was given back; tests tell from it that a step kept it.
    std::uint64_t unusedMemoryReleases() const { return unusedMemoryReleases_; }
    // Processes pending window-system events and due main-queue work; with a positive
    // `maximumSeconds` it keeps processing (waiting for events) for up to that long.
    void processEvents(double maximumSeconds = 0);
    // Lets the window system act on every request sent so far, then handles the input it had
    // delivered before that: what is read of the program's state afterwards follows every
    // input the window system had taken, and the screen shows what the windows last put there.
    // For tests of the whole program; it runs other due work too, so never call it from the
    // middle of an operation. False when it could not: no answer in time, or a system drag's
    // own loop runs, whose events must not be handled from a loop nested in it.
    bool catchUpWithWindowSystem();
    // The same for a caller that can wait for its answer: `then` runs once caught up, before
    // this returns, or, while a system drag's own loop runs, on a later turn once that loop has
    // handled everything the window system had delivered.
    void catchUpWithWindowSystem(std::function<void(bool caughtUp)> then);

    // True while one of our windows holds the keyboard focus of the window system.
    bool isActive() const;

    // Seconds within which a second click counts as a double click.
    double doubleClickInterval() const;
    // How many lines one notch of a mouse wheel scrolls, as the desktop sets it (3 unless the
    // desktop says otherwise); at least 1.
    int wheelScrollLines() const;
    // The accessibility wish for less motion; a user default ("ReduceMotion") on Linux.
    bool reduceMotion() const;
    // The accent colour ("AccentColor" as "#rrggbb") and the appearance ("InterfaceStyle"
    // = "Dark") are settings on Linux; Qt has no colour-scheme query to ask instead.
    graphics::Color accentColor() const;
    Appearance appearance() const;

    // Tests: fixed answers in place of the settings.
    void setDoubleClickIntervalForTesting(double seconds) { doubleClickOverride_ = seconds; }
    void setWheelScrollLinesForTesting(std::optional<int> lines) { wheelScrollLinesOverride_ = lines; }
    void setReduceMotionForTesting(std::optional<bool> value) { reduceMotionOverride_ = value; }
    void setAppearanceForTesting(std::optional<Appearance> value) {
        appearanceOverride_ = value;
        appearanceSettingsChanged();
    }
    // Tells every window that the appearance or accent colour may have changed (after the
    // settings were written); views redraw and hear viewDidChangeEffectiveAppearance.
    void appearanceSettingsChanged() { appearanceDidChange_.notify(); }
    foundation::Signal<>& appearanceDidChange() { return appearanceDidChange_; }

    // Raised when the application gains or loses the keyboard focus.
    foundation::Signal<>& didBecomeActive() { return didBecomeActive_; }
    foundation::Signal<>& didResignActive() { return didResignActive_; }

    // For the window backend.
    void setActive(bool active);

private:
    Application();
    bool active_ = false;
    std::uint64_t unusedMemoryReleases_ = 0;
    std::optional<double> doubleClickOverride_;
    std::optional<int> wheelScrollLinesOverride_;
    std::optional<bool> reduceMotionOverride_;
    std::optional<Appearance> appearanceOverride_;
    foundation::Signal<> didBecomeActive_;
    foundation::Signal<> didResignActive_;
    foundation::Signal<> appearanceDidChange_;
};

}  // namespace vintrel::ui
