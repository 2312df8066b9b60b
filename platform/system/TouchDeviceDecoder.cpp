/*
 * Keeps the last known tracking ID and raw position of each slot and turns them into contact
 * lists. feed() stores axis events in the slot last selected and returns a report only at
 * SYN_REPORT, covering every occupied slot whether it changed or not. preloadSlot() and
 * selectSlot() set the starting state and belong before the first feed().
 */
#include "platform/system/TouchDeviceDecoder.h"

#include <linux/input.h>

#include <algorithm>

namespace vintrel::system {

// Keeps at least one slot and at most 64: a count of -1 gives 1, and 100 gives 64.
TouchDeviceDecoder::TouchDeviceDecoder(TouchAxisRange x, TouchAxisRange y, int slotCount)
    : xRange_(x), yRange_(y), slots_(static_cast<std::size_t>(std::clamp(slotCount, 1, maximumSlots))) {}

TouchDeviceDecoder::Slot* TouchDeviceDecoder::current() {
    if (currentSlot_ < 0 || currentSlot_ >= static_cast<int>(slots_.size()))
        return nullptr;
    return &slots_[static_cast<std::size_t>(currentSlot_)];
}

void TouchDeviceDecoder::preloadSlot(int slot, std::int32_t trackingID, std::int32_t rawX, std::int32_t rawY) {
    if (slot < 0 || slot >= static_cast<int>(slots_.size()))
        return;
    slots_[static_cast<std::size_t>(slot)] = Slot{trackingID, rawX, rawY};
}

// With a range of 100..1100, 600 gives 0.5. Values outside the range are not clamped, so 1200
// gives 1.1.
double TouchDeviceDecoder::normalise(std::int32_t value, TouchAxisRange range) {
    const double span = static_cast<double>(range.maximum) - static_cast<double>(range.minimum);
    if (span <= 0)
        return 0;
    return (static_cast<double>(value) - static_cast<double>(range.minimum)) / span;
}

std::optional<TouchDeviceReport> TouchDeviceDecoder::feed(const TouchDeviceEvent& event) {
    if (event.type == EV_ABS) {
        if (event.code == ABS_MT_SLOT) {
            // Stored even when out of range, so that current() drops the events that follow
            // instead of letting them overwrite the previous slot.
            currentSlot_ = event.value;
            return std::nullopt;
        }
        Slot* slot = current();
        if (!slot)
            return std::nullopt;
        switch (event.code) {
        case ABS_MT_TRACKING_ID: slot->trackingID = event.value < 0 ? -1 : event.value; break;
        case ABS_MT_POSITION_X: slot->rawX = event.value; break;
        case ABS_MT_POSITION_Y: slot->rawY = event.value; break;
        default: break;
        }
        return std::nullopt;
    }
    // SYN_DROPPED is not acted on here: the reader resynchronises through libevdev, which
    // replays the device's current state as ordinary events closed by a SYN_REPORT.
    if (event.type != EV_SYN || event.code != SYN_REPORT)
        return std::nullopt;

    // With no finger left the report is still returned, with empty contacts, which tells the
    // handler that the last one lifted.
    TouchDeviceReport report;
    report.timestamp = event.time;
    for (const auto& slot : slots_) {
        if (slot.trackingID < 0)
            continue;
        // Device y grows downward; the launcher's normalised y grows upward.
        report.contacts.push_back(
            TouchContact{slot.trackingID, normalise(slot.rawX, xRange_), 1.0 - normalise(slot.rawY, yRange_)});
    }
    return report;
}

}  // namespace vintrel::system
