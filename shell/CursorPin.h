#pragma once
#include <optional>

#include "platform/system/Pointer.h"
#include "shell/TouchFrame.h"

namespace vintrel {

// Keeps the mouse pointer where it was while a pinch drives the launcher, so the fingers do not
// drag it across the screen. A pinch recognised within a second of the fingers landing puts the
// pointer back where it was when they landed, undoing the drift of the first movements.
struct CursorPin {
    struct Start {
        double time = 0;
        system::PointerLocation location;
        friend bool operator==(const Start&, const Start&) = default;
    };

    std::optional<Start> multiFingerStart;          // when and where two or more fingers first touched
    std::optional<system::PointerLocation> location; // the pinned position

    // After every consumed frame; `isPinching` is whether the recogniser owns the touches.
    void update(const TouchFrame& frame, bool isPinching, system::Pointer& pointer);
    // Forgets the landing and ends a pin.
    void release(system::Pointer& pointer);

    friend bool operator==(const CursorPin&, const CursorPin&) = default;

private:
    void unpin(system::Pointer& pointer);
};

}  // namespace vintrel
