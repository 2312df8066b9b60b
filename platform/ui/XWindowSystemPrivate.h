#pragma once
// X facilities of the Qt backend, for platform/ui/*.cpp only. Every function works on the
// X connection Qt itself uses, so its requests stay in order with Qt's own (a raise, then our
// restack), and does nothing (false, null) on another platform or without a display.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace vintrel::ui {
class Window;
}

namespace vintrel::ui::xwindow {

// Whether the windows run on an X server.
bool available();
// The screen's pixels inside `pixelRect` (top-down X pixels of the root window), through
// shared memory where the server offers it; null when nothing can be read. `previous`, an
// earlier capture, is what comes back when the screen still shows its pixels.
graphics::Image captureRoot(const graphics::Rect& pixelRect, const graphics::Image& previous = {});
// Readies captureRoot() for `pixelRect`: the shared memory the server writes into is made and
// written once, so that the next capture costs what later ones do.
void prepareCapture(const graphics::Rect& pixelRect);
// How many captures the server has put in shared memory so far, for tests.
std::uint64_t capturesThroughSharedMemory();
// Restacks `window` just below the lowest window typed _NET_WM_WINDOW_TYPE_DOCK (below the
// window manager's frame around it, where one manages it); false when there is none (or no X).
bool restackBelowLowestDock(Window& window);
// The rectangles (top-down root pixels) of the viewable windows typed
// _NET_WM_WINDOW_TYPE_DOCK, managed or not; nothing without X.
std::optional<std::vector<graphics::Rect>> dockFrames();
// The window that has the keyboard focus now when it is none of `window`'s own; 0 otherwise.
std::uint32_t foreignFocus(Window& window);
// Gives the keyboard focus to `xWindow` when it still exists and is viewable.
void setFocus(std::uint32_t xWindow);
// Gives the keyboard focus to `window`, which the user asked to see, whatever time the last
// event we saw carried, and says whether it has the focus now; true without X.
bool takeKeyboardFocus(Window& window);
// Whether `xWindow` exists and is viewable, as the server sees it now (a round trip: every
// request sent before, an unmap included, has been acted on); false for 0.
bool isViewable(std::uint32_t xWindow);
// Sends the server a marker (a property change on a window of our own, never mapped) and
// handles events until the marker's notice comes back: every request sent before has been
// acted on, and every event the server sent before it (the input of other clients' requests
// among them) has been handled. False without X, or when the notice does not come within
// `timeoutSeconds`, and at once while a system drag's own loop runs (see SystemDragLoop).
bool catchUp(double timeoutSeconds);
// Waits until the server has acted on every request sent before (one round trip), handling no
// event meanwhile. Nothing without X.
void roundTrip();
// The same as catchUp without waiting here: sends the marker and calls `then` on the main queue once
// whichever event loop runs (a system drag's own among them) has handled its notice; false
// without X or when the notice has not come within `timeoutSeconds`.
void catchUpLater(double timeoutSeconds, std::function<void(bool caughtUp)> then);
// Keeps the time Qt names in its requests from running ahead of the server's, whatever time
// another program's request or notice named. Nothing without X; once per process.
void keepTimeWithServer();
// Held while the toolkit runs a system drag's event loop. Events handled from a loop nested in
// that one can end the drag under the toolkit's feet (its drag object is gone while it still
// sets the cursor), so nothing here spins the event loop while one is held.
class SystemDragLoop {
public:
    SystemDragLoop();
    ~SystemDragLoop();
    SystemDragLoop(const SystemDragLoop&) = delete;
    SystemDragLoop& operator=(const SystemDragLoop&) = delete;
    static bool isRunning();
};
// What tells an X server that is XWayland, a Wayland compositor's X server: servers since
// Xwayland 23 offer the XWAYLAND extension; every Xwayland names its RandR outputs XWAYLAND<n>.
struct XServerTraits {
    bool hasXWaylandExtension = false;
    std::vector<std::string> outputNames;
};
bool isXWayland(const XServerTraits& server);
// Whether the X server of the windows is XWayland; false without X.
bool isXWayland();
// Under XWayland a window that bypasses the window manager, as ours all do, becomes part of
// the compositor's scene without making it repaint: weston (10) shows such a window, and what
// is drawn into it afterwards, only when something else has it repaint (a pointer motion,
// another window, its clock), so a show while the desktop is idle stays unseen. A window its
// window manager maps does make it repaint, so while a shown window is on screen a managed
// companion is mapped with it: one pixel, far off every screen, a tooltip of the window, which
// the manager never gives the focus. It must come after the window's first
// frame has reached the server: a repaint that finds the window still without pixels leaves it
// unseen all the same. Once the manager has framed it, our windows are raised above the frame,
// which X keeps at the top left of the screen. Nothing happens on any other X server.
class RepaintCompanion {
public:
    RepaintCompanion() = default;
    // Destroys the companion, unless the connection it was made on is closed already.
    ~RepaintCompanion();
    RepaintCompanion(const RepaintCompanion&) = delete;
    RepaintCompanion& operator=(const RepaintCompanion&) = delete;

    // A frame of `window`'s has been sent to the server: the first of a show maps the companion.
    void frameSent(Window& window);
    // `window` was hidden: the companion goes too, and comes again after the next show's frame.
    void windowHidden();

private:
    void* connection_ = nullptr;  // the connection the companion was made on
    std::uint32_t window_ = 0;
    bool mapped_ = false;
};
// Whether a compositing manager owns _NET_WM_CM_S<screen>.
bool hasCompositingManager();
// For tests: the answer hasCompositingManager() gives instead of asking X (nothing: ask X).
void overrideCompositingManager(std::optional<bool> present);
// Whether the server holds the primary mouse button down now, which may differ from what this
// process has read of its queue; nothing without X.
std::optional<bool> primaryButtonHeld();
// For tests: the answer primaryButtonHeld() gives instead of asking X (nothing: ask X).
void overridePrimaryButtonHeld(std::optional<bool> held);

}  // namespace vintrel::ui::xwindow
