// Touchpad frames as the kernel delivers them: the first bytes give the axes' ranges and the
// slot count a device claims, the rest is a stream of events. Every report holds at most one
// contact per slot, each with a finite position.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <linux/input-event-codes.h>

#include "FuzzCheck.h"
#include "platform/system/TouchDeviceDecoder.h"

using namespace vintrel::system;
using vintrel::fuzz::check;

namespace {
template <typename T>
T take(const std::uint8_t*& data, std::size_t& size) {
    T value{};
    const std::size_t n = std::min(sizeof(T), size);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TouchAxisRange x{take<std::int32_t>(data, size), take<std::int32_t>(data, size)};
    const TouchAxisRange y{take<std::int32_t>(data, size), take<std::int32_t>(data, size)};
    const int slots = take<std::int32_t>(data, size);
    TouchDeviceDecoder decoder(x, y, slots);
    double time = 0;
    while (size > 0) {
        TouchDeviceEvent event;
        // Mostly absolute and synchronisation events, as a touchpad sends.
        const std::uint8_t kind = take<std::uint8_t>(data, size);
        event.type = kind % 3 == 0 ? EV_SYN : kind % 3 == 1 ? EV_ABS : take<std::uint16_t>(data, size);
        event.code = take<std::uint8_t>(data, size);
        event.value = take<std::int32_t>(data, size);
        time += take<std::uint8_t>(data, size) / 1000.0;
        event.time = time;
        if (auto report = decoder.feed(event)) {
            check(report->contacts.size() <= std::size_t(TouchDeviceDecoder::maximumSlots), "at most one contact per slot");
            for (const auto& contact : report->contacts)
                check(std::isfinite(contact.x) && std::isfinite(contact.y), "positions are finite");
        }
    }
    return 0;
}
