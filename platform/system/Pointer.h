#pragma once
#include <memory>
#include <optional>

namespace vintrel::system {

// A pointer position in global display coordinates (origin at the top-left of the root window).
struct PointerLocation {
    double x = 0;
    double y = 0;
    friend bool operator==(const PointerLocation&, const PointerLocation&) = default;
};

// Reads and moves the mouse pointer. Without an X server every read fails and every move is
// ignored, so a pinch simply leaves the pointer alone.
class Pointer {
public:
    virtual ~Pointer() = default;

    // The pointer's current position, or nothing when it cannot be read.
    virtual std::optional<PointerLocation> location() = 0;
    // Moves the pointer without generating mouse motion for the application under it.
    virtual void warp(PointerLocation location) = 0;
    // Lets mouse movement move the pointer again after a pin. X never decouples the two, so
    // the warp-back on every frame is what holds the pointer; this only ends the pin.
    virtual void associateWithMouse() = 0;

    // The pointer of the X display named by $DISPLAY; connects on first use.
    static std::shared_ptr<Pointer> system();
};

}  // namespace vintrel::system
