#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/system/TouchContact.h"

namespace vintrel::system {

// One raw input event as the kernel delivers it (type, code, value, time in seconds).
struct TouchDeviceEvent {
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;
    double time = 0;
};

// The range an absolute axis reports; positions are normalised by it.
struct TouchAxisRange {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
};

// Every finger on the pad at the moment of one synchronisation report.
struct TouchDeviceReport {
    std::vector<TouchContact> contacts;  // in slot order
    double timestamp = 0;

    friend bool operator==(const TouchDeviceReport&, const TouchDeviceReport&) = default;
};

// Turns the multitouch slot protocol of one device into one report per SYN_REPORT.
// Pure: it sees only the events it is fed, so recorded event arrays can drive it in tests.
class TouchDeviceDecoder {
public:
    // Devices advertising more slots than this are treated as having this many: no touchpad
    // tracks more fingers, and a bogus range must not make us allocate without bound.
    static constexpr int maximumSlots = 64;

    TouchDeviceDecoder(TouchAxisRange x, TouchAxisRange y, int slotCount);

    // Feeds one event; returns the completed report when the event ends one.
    // Events for slots outside the device's range are ignored.
    std::optional<TouchDeviceReport> feed(const TouchDeviceEvent& event);

    // State of a device opened while fingers were already down.
    void preloadSlot(int slot, std::int32_t trackingID, std::int32_t rawX, std::int32_t rawY);
    void selectSlot(int slot) { currentSlot_ = slot; }

private:
    struct Slot {
        std::int32_t trackingID = -1;  // -1: no finger in this slot
        std::int32_t rawX = 0;
        std::int32_t rawY = 0;
    };
    Slot* current();
    static double normalise(std::int32_t value, TouchAxisRange range);

    TouchAxisRange xRange_;
    TouchAxisRange yRange_;
    std::vector<Slot> slots_;
    int currentSlot_ = 0;
};

}  // namespace vintrel::system
