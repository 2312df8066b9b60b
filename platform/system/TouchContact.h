#pragma once
#include <cstdint>

namespace vintrel::system {

// One finger on a touchpad as the device reported it, positions normalised by the device's
// axis ranges (0…1; y grows upward, as the rest of the launcher expects).
struct TouchContact {
    std::int32_t id = 0;  // the kernel's tracking id: stable while the finger stays down
    double x = 0;
    double y = 0;

    friend bool operator==(const TouchContact&, const TouchContact&) = default;
};

}  // namespace vintrel::system
