#pragma once
#include <cstdint>
#include <optional>

namespace vintrel::system {

// Tells a new press of the grabbed key from the copies X's key repeat makes while it is held.
// The server repeats a held key as a release and a press carrying the same time, so a press
// stamped with the time of the release just before it is a repeat; a real release and the
// next real press never share a millisecond. Without this, holding the shortcut a little too
// long would open and close the launcher over and over.
class HotKeyPressFilter {
public:
    // A release of the grabbed key at `time` (server milliseconds).
    void released(std::uint32_t time) { lastRelease_ = time; }

    // A press of the grabbed key at `time`: true when it is a new press, false for a repeat.
    bool pressed(std::uint32_t time) {
        const bool repeat = lastRelease_ == time;
        lastRelease_.reset();
        return !repeat;
    }

private:
    std::optional<std::uint32_t> lastRelease_;
};

}  // namespace vintrel::system
