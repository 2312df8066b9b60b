/*
 * Holds the pin as state carried from one touch frame to the next: two or more touches record a
 * landing, a pinch turns that into a pinned position, and losing either the pinch or the second
 * touch gives the mouse back.
 */
#include "shell/CursorPin.h"

namespace vintrel {

namespace {
constexpr double landingMemorySeconds = 1.0;
}

void CursorPin::update(const TouchFrame& frame, bool isPinching, system::Pointer& pointer) {
    if (frame.touches.size() < 2) {
        multiFingerStart.reset();
        unpin(pointer);
        return;
    }
    if (!multiFingerStart) {
        if (auto now = pointer.location())
            multiFingerStart = Start{frame.timestamp, *now};
    }
    // The landing outlives the pinch while two fingers stay down, so a second pinch still measures
    // from the first touch.
    if (!isPinching) {
        unpin(pointer);
        return;
    }
    if (location) {
        pointer.warp(*location);
        return;
    }
    std::optional<system::PointerLocation> pin;
    // A landing at 10.0 s still counts at 10.9 s but not at 11.0 s.
    if (multiFingerStart && frame.timestamp - multiFingerStart->time < landingMemorySeconds)
        pin = multiFingerStart->location;
    else
        pin = pointer.location();
    if (!pin)
        return;
    location = pin;
    pointer.warp(*pin);
}

void CursorPin::release(system::Pointer& pointer) {
    multiFingerStart.reset();
    unpin(pointer);
}

void CursorPin::unpin(system::Pointer& pointer) {
    if (!location)
        return;
    pointer.associateWithMouse();
    location.reset();
}

}  // namespace vintrel
