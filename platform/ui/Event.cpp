/*
 * Builds input events and answers questions about current input. Each factory fills in the fields
 * its kind of event uses and leaves the rest at their defaults. Separately, one process-wide state
 * holds the pointer, modifiers and input time last noted by the event path. The static queries for
 * these read it, except that under X the pointer position comes from Qt.
 */
#include "platform/ui/Event.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace vintrel::ui {

namespace {
struct InputState {
    graphics::Point mouse;
    std::uint32_t modifiers = 0;
    std::optional<double> currentInputTime;
};
// Built on first use, so a call during another file's static initialisation still finds it ready.
InputState& state() {
    static InputState s;
    return s;
}
// Offscreen (tests) has no pointer of its own: the last event is the truth there.
bool hasRealPointer() {
    // The cast gives null without an application or with one that has no GUI; mouseLocation() then
    // answers the noted point.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app != nullptr && QGuiApplication::platformName() == "xcb";
}
}  // namespace

std::optional<double> Event::currentInputTime() { return state().currentInputTime; }

// The time stays until the next call; passing nullopt is what clears it.
void Event::noteCurrentInputTime(std::optional<double> seconds) { state().currentInputTime = seconds; }

// The event holds the window weakly, so it does not keep it alive. No input time is set here;
// withInputTime() adds one to a copy.
Event Event::mouse(EventType type, graphics::Point location, std::uint32_t modifierFlags, double timestamp,
                   std::shared_ptr<Window> window, int clickCount) {
    Event e;
    e.type_ = type;
    e.location_ = location;
    e.modifierFlags_ = modifierFlags;
    e.timestamp_ = timestamp;
    e.window_ = window;
    e.clickCount_ = clickCount;
    return e;
}

Event Event::key(EventType type, std::uint16_t keyCode, std::string characters, std::string ignoring,
                 std::uint32_t modifierFlags, double timestamp, std::shared_ptr<Window> window, bool isARepeat) {
    Event e;
    e.type_ = type;
    e.keyCode_ = keyCode;
    e.characters_ = std::move(characters);
    e.charactersIgnoringModifiers_ = std::move(ignoring);
    e.modifierFlags_ = modifierFlags;
    e.timestamp_ = timestamp;
    e.window_ = window;
    e.repeat_ = isARepeat;
    return e;
}

Event Event::scroll(graphics::Point location, double dx, double dy, bool precise, std::uint32_t phase,
                    std::uint32_t momentumPhase, std::uint32_t modifierFlags, double timestamp,
                    std::shared_ptr<Window> window) {
    Event e;
    e.type_ = EventType::scrollWheel;
    e.location_ = location;
    e.scrollX_ = dx;
    e.scrollY_ = dy;
    // Decides how the stored deltas read back: 30 gives a deltaY() of 3 when precise, 30
    // otherwise.
    e.precise_ = precise;
    e.phase_ = phase;
    e.momentumPhase_ = momentumPhase;
    e.modifierFlags_ = modifierFlags;
    e.timestamp_ = timestamp;
    e.window_ = window;
    return e;
}

Event Event::enterExit(EventType type, graphics::Point location, std::shared_ptr<TrackingArea> area,
                       double timestamp, std::shared_ptr<Window> window) {
    Event e;
    e.type_ = type;
    e.location_ = location;
    e.trackingArea_ = area;
    e.timestamp_ = timestamp;
    e.window_ = window;
    return e;
}

bool Event::isContextMenuKey() const {
    if (type_ != EventType::keyDown) return false;
    constexpr std::uint32_t held = ModifierFlag::shift | ModifierFlag::control | ModifierFlag::option | ModifierFlag::command;
    // Bits outside these four are dropped so they cannot spoil the match. Shift+F10 passes;
    // Control+Shift+F10 and Shift+Menu do not.
    const std::uint32_t modifiers = modifierFlags_ & held;
    return (keyCode_ == KeyCode::contextualMenu && modifiers == 0) || (keyCode_ == KeyCode::f10 && modifiers == ModifierFlag::shift);
}

int Event::buttonNumber() const {
    switch (type_) {
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::rightMouseDragged:
        return 1;
    case EventType::otherMouseDown:
    case EventType::otherMouseUp:
    case EventType::otherMouseDragged:
        return 2;
    // Left-button events end up here, and so do moves, keys and scrolls.
    default:
        return 0;
    }
}

graphics::Point Event::mouseLocation() {
    if (hasRealPointer()) {
        // Qt's position runs top-down, while callers get bottom-up points.
        const QPoint p = QCursor::pos();
        return Screen::fromTopDown(graphics::Point{double(p.x()), double(p.y())});
    }
    return state().mouse;
}

// The last noted value even under X, unlike mouseLocation().
std::uint32_t Event::currentModifierFlags() { return state().modifiers; }

double Event::doubleClickInterval() { return Application::shared().doubleClickInterval(); }

void Event::noteState(graphics::Point globalMouseLocation, std::uint32_t modifierFlags) {
    state().mouse = globalMouseLocation;
    state().modifiers = modifierFlags;
}

// Leaves the noted pointer position as it was.
void Event::noteModifierFlags(std::uint32_t modifierFlags) { state().modifiers = modifierFlags; }

}  // namespace vintrel::ui
