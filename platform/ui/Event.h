#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/ui/KeyCodes.h"

namespace vintrel::ui {

class Window;
class TrackingArea;

enum class EventType {
    leftMouseDown,
    leftMouseUp,
    rightMouseDown,
    rightMouseUp,
    otherMouseDown,
    otherMouseUp,
    mouseMoved,
    leftMouseDragged,
    rightMouseDragged,
    otherMouseDragged,
    mouseEntered,
    mouseExited,
    keyDown,
    keyUp,
    flagsChanged,
    scrollWheel,
};

// A set of event types, for monitors.
using EventMask = std::uint64_t;
constexpr EventMask eventMask(EventType type) { return EventMask(1) << static_cast<int>(type); }
inline constexpr EventMask anyEventMask = ~EventMask(0);

// Phases of a gesture-driven scroll (bits, as a phase may be read as a set).
namespace EventPhase {
inline constexpr std::uint32_t none = 0;
inline constexpr std::uint32_t began = 1 << 0;
inline constexpr std::uint32_t stationary = 1 << 1;
inline constexpr std::uint32_t changed = 1 << 2;
inline constexpr std::uint32_t ended = 1 << 3;
inline constexpr std::uint32_t cancelled = 1 << 4;
inline constexpr std::uint32_t mayBegin = 1 << 5;
}  // namespace EventPhase

// One input event as the views receive it: window coordinates in bottom-up points, the
// design's key codes and modifier bits, seconds of uptime. A value, made once at the edge
// from what the window system delivered (or by a test through the same path).
class Event {
public:
    static Event mouse(EventType type, graphics::Point locationInWindow, std::uint32_t modifierFlags,
                       double timestamp, std::shared_ptr<Window> window, int clickCount = 1);
    static Event key(EventType type, std::uint16_t keyCode, std::string characters,
                     std::string charactersIgnoringModifiers, std::uint32_t modifierFlags, double timestamp,
                     std::shared_ptr<Window> window, bool isARepeat = false);
    // Precise deltas come from trackpads (points, with phases); a legacy wheel gives notches.
    static Event scroll(graphics::Point locationInWindow, double deltaX, double deltaY, bool precise,
                        std::uint32_t phase, std::uint32_t momentumPhase, std::uint32_t modifierFlags,
                        double timestamp, std::shared_ptr<Window> window);
    static Event enterExit(EventType type, graphics::Point locationInWindow, std::shared_ptr<TrackingArea> area,
                           double timestamp, std::shared_ptr<Window> window);

    EventType type() const { return type_; }
    double timestamp() const { return timestamp_; }
    // The time the window system stamped the input with, in seconds on its own clock (the X
    // server's: not uptime, and it wraps after 49.7 days), which a program that falls behind
    // does not shift; none for an event made without one.
    const std::optional<double>& inputTime() const { return inputTime_; }
    // The input time of the event being dispatched now (EventMonitor::dispatch), for work an
    // event's handlers start without the event at hand; none outside a dispatch.
    static std::optional<double> currentInputTime();
    std::uint32_t modifierFlags() const { return modifierFlags_; }
    // Null once the window has gone, or for an event that belongs to none.
    std::shared_ptr<Window> window() const { return window_.lock(); }
    graphics::Point locationInWindow() const { return location_; }

    int clickCount() const { return clickCount_; }
    // 0 left, 1 right, 2 middle.
    int buttonNumber() const;

    std::uint16_t keyCode() const { return keyCode_; }
    const std::string& characters() const { return characters_; }
    const std::string& charactersIgnoringModifiers() const { return charactersIgnoringModifiers_; }
    bool isARepeat() const { return repeat_; }
    // A key-down that asks for the context menu of what has the keyboard, as a Linux desktop
    // has it: the Menu key alone, or Shift+F10.
    bool isContextMenuKey() const;

    // Points for precise scrolling; for a legacy wheel, notches (a scroll view makes each the
    // desktop's lines per notch times its line, the pager counts them in lines of its own);
    // deltaX/deltaY are notches either way (a tenth of the points when precise).
    double scrollingDeltaX() const { return scrollX_; }
    double scrollingDeltaY() const { return scrollY_; }
    double deltaX() const { return precise_ ? scrollX_ / 10 : scrollX_; }
    double deltaY() const { return precise_ ? scrollY_ / 10 : scrollY_; }
    bool hasPreciseScrollingDeltas() const { return precise_; }
    std::uint32_t phase() const { return phase_; }
    std::uint32_t momentumPhase() const { return momentumPhase_; }

    // Entered and exited events only.
    std::shared_ptr<TrackingArea> trackingArea() const { return trackingArea_.lock(); }

    // Where the pointer is now, in global bottom-up points; the modifiers held now.
    static graphics::Point mouseLocation();
    static std::uint32_t currentModifierFlags();
    static double doubleClickInterval();
    // For the event path: what the last delivered event said.
    static void noteState(graphics::Point globalMouseLocation, std::uint32_t modifierFlags);
    static void noteModifierFlags(std::uint32_t modifierFlags);
    // For EventMonitor::dispatch: the input time currentInputTime() answers from now on.
    static void noteCurrentInputTime(std::optional<double> seconds);

    Event withLocation(graphics::Point locationInWindow) const {
        Event e = *this;
        e.location_ = locationInWindow;
        return e;
    }
    Event withInputTime(std::optional<double> seconds) const {
        Event e = *this;
        e.inputTime_ = seconds;
        return e;
    }
    Event withCharacters(std::string characters, std::uint16_t keyCode) const {
        Event e = *this;
        e.characters_ = e.charactersIgnoringModifiers_ = std::move(characters);
        e.keyCode_ = keyCode;
        return e;
    }

private:
    Event() = default;
    EventType type_ = EventType::mouseMoved;
    double timestamp_ = 0;
    std::optional<double> inputTime_;
    std::uint32_t modifierFlags_ = 0;
    std::weak_ptr<Window> window_;
    graphics::Point location_;
    int clickCount_ = 0;
    std::uint16_t keyCode_ = 0;
    std::string characters_;
    std::string charactersIgnoringModifiers_;
    bool repeat_ = false;
    double scrollX_ = 0, scrollY_ = 0;
    bool precise_ = false;
    std::uint32_t phase_ = 0, momentumPhase_ = 0;
    std::weak_ptr<TrackingArea> trackingArea_;
};

}  // namespace vintrel::ui
