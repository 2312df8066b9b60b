#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vintrel::system {

// One global keyboard chord, grabbed for the whole display so it works whichever application
// is active. The chord is given as the launcher stores it (design key code, modifier bits
// 0 Command, 1 Option, 2 Control, 3 Shift); translation to X happens inside.
class HotKey {
public:
    using PressHandler = std::function<void()>;

    static constexpr int registered = 0;
    static constexpr int noDisplay = -1;   // no X server to register with
    static constexpr int unknownKey = -2;  // the key code names no key of this keyboard
    static constexpr int badAccess = 10;   // the X error when another client holds the chord

    virtual ~HotKey() = default;

    // Grabs the chord (with and without Caps Lock and Num Lock) after dropping any earlier one.
    // Returns `registered`, or the reason it failed: an X error code (`badAccess` when another
    // client already holds the chord), `noDisplay` or `unknownKey`. On failure nothing stays
    // grabbed. `onPress` runs on the main queue, once for every press of the chord.
    virtual int registerChord(std::uint32_t keyCode, std::uint32_t modifierBits, PressHandler onPress) = 0;
    // Releases the chord; presses already on their way to the main queue are dropped.
    virtual void unregisterChord() = 0;

    // The hot key of the display named by $DISPLAY (connected on first registration).
    static std::shared_ptr<HotKey> system();
    // A hot key on a given display, as its own X client.
    static std::shared_ptr<HotKey> onDisplay(const std::string& displayName);
};

}  // namespace vintrel::system
