#pragma once

namespace vintrel {

// An active tap on the system's gesture events, as the arbitration switches it on and off.
// This system offers none (its factory yields nothing); tests put a fake in its place.
class SystemGestureTap {
public:
    virtual ~SystemGestureTap() = default;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

}  // namespace vintrel
