#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/DragControllerPrivate.h"
#include "platform/ui/Event.h"

namespace vintrel::ui {

class Window;

// Drives a window in tests the way the window system would: every input is made as a native
// event and sent to the native window, so it takes the same conversion and dispatch path as
// real input. Time moves only when told (a manual clock is installed as the shared clock),
// and rendering gives the pixels the window would show. Points are window coordinates
// (bottom-up); modifiers are the design's bits. Main thread only.
class WindowTestHarness {
public:
    enum class Button { left, right, middle };
    enum class ScrollPhase { none, began, changed, ended, momentum };

    // Installs the manual clock and a fixed 1512 × 982 screen the first time; shows the window.
    explicit WindowTestHarness(std::shared_ptr<Window> window, bool show = true);
    ~WindowTestHarness();
    WindowTestHarness(const WindowTestHarness&) = delete;
    WindowTestHarness& operator=(const WindowTestHarness&) = delete;

    // The manual clock every harness shares, installed as the shared clock.
    static std::shared_ptr<foundation::ManualClock> installManualClock();

    Window& window() { return *window_; }
    foundation::ManualClock& clock() { return *clock_; }

    void mouseDown(graphics::Point point, std::uint32_t modifiers = 0, Button button = Button::left);
    void mouseDragged(graphics::Point point, std::uint32_t modifiers = 0, Button button = Button::left);
    void mouseUp(graphics::Point point, std::uint32_t modifiers = 0, Button button = Button::left);
    void mouseMoved(graphics::Point point, std::uint32_t modifiers = 0);
    void click(graphics::Point point, std::uint32_t modifiers = 0, Button button = Button::left);
    // The buttons come up where this window does not see it (another window took the release).
    void loseRelease() { buttons_ = 0; }
    // A press or release handed to the window system's input queue with its time stamp (in
    // milliseconds, rising), as a device would: Qt's own processing (its double-click
    // synthesis among it) applies, which the direct methods above skip.
    void systemMouseDown(graphics::Point point, int timestampMilliseconds, Button button = Button::left);
    void systemMouseUp(graphics::Point point, int timestampMilliseconds, Button button = Button::left);
    // The window system's stamp on the mouse, wheel and key inputs sent from now on, in
    // milliseconds on its own clock (as ui::Event::inputTime reads it); none (the start): no
    // stamp, as an event made by a program carries.
    void stampInputs(std::optional<std::uint64_t> milliseconds) { inputStamp_ = milliseconds; }
    // The pointer leaves the window.
    void mouseLeave();
    // Precise (pixel) deltas with a phase, or a legacy wheel turned by `notches` (120 of angle each).
    void scroll(graphics::Point point, double dx, double dy, ScrollPhase phase, std::uint32_t modifiers = 0);
    void wheel(graphics::Point point, double notchesX, double notchesY, std::uint32_t modifiers = 0);

    // A key by its X key symbol and X modifier state, as the X server reports it; `text` is
    // what the key types (empty: none).
    void keyDown(std::uint32_t keysym, std::uint32_t xState = 0, const std::string& text = {}, bool repeat = false);
    void keyUp(std::uint32_t keysym, std::uint32_t xState = 0, const std::string& text = {});
    void pressKey(std::uint32_t keysym, std::uint32_t xState = 0, const std::string& text = {});
    // Each ASCII character as a key press (upper case and shifted symbols with Shift).
    void typeText(const std::string& text);
    // Input-method events: pre-edit text with its caret, or committed text.
    void inputMethod(const std::string& commit, const std::string& preedit, int cursor = -1);

    // ---- Drags
    // A view starts a drag from mouseDown/mouseDragged; mouseDragged and mouseUp then drive it.
    // A point outside every window of ours stands for another program's window: the drag
    // turns into a system drag there, run by the handler below (none set: nothing takes it).
    using SystemDrag = detail::OutgoingDrag;
    // Stands in for the system's drag loop: gets what the drag exports and answers the
    // operation the target took. It may move the system drag over our windows meanwhile.
    static void setSystemDragHandler(std::function<DragOperation(const SystemDrag&)> handler);
    // Another program's drag (or our own system drag) over this window, as Qt delivers it:
    // offered MIME formats with their bytes and the actions offered. Answers the operation
    // the window answered (none when it refused).
    struct OfferedDrag {
        std::vector<std::pair<std::string, std::string>> formats;
        DragOperation actions = DragOperations::copy;
    };
    DragOperation systemDragMove(graphics::Point point, const OfferedDrag& offer);
    void systemDragLeave();
    DragOperation systemDragDrop(graphics::Point point);
    // How often the last offered drag's bytes of `type` were transferred.
    int systemDragReads(const std::string& type) const;
    bool isDragging() const;
    // The drag image window: its screen frame, whether it shows, and its pixels.
    graphics::Rect dragImageFrame() const;
    bool dragImageVisible() const;
    graphics::Image dragImage() const;

    // Advances the clock and runs whatever became due (timers, frames, animations).
    void step(double seconds);
    void drain();
    // The window's pixels now (top-down rows, at the backing scale).
    graphics::Image render();

    // ---- The window system's shapes
    // Stands in for the window system's answer to whether a compositing manager runs, for
    // every window (nothing: ask it again).
    static void setCompositingManager(std::optional<bool> present);
    // The shape the window is cut to, as rectangles of window points (top-down); nothing when
    // it shows its whole box.
    std::optional<std::vector<graphics::Rect>> shape() const;

private:
    void sendMouse(int type, graphics::Point point, std::uint32_t modifiers, Button button);
    std::shared_ptr<Window> window_;
    std::shared_ptr<foundation::ManualClock> clock_;
    int buttons_ = 0;
    std::optional<std::uint64_t> inputStamp_;
    struct Offer;
    std::unique_ptr<Offer> offer_;
};

}  // namespace vintrel::ui
