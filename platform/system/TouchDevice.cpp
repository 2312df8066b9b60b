/*
 * Finds the multitouch touchpads among the event nodes of a folder and streams their contacts to a
 * handler. start() opens the matching nodes through libevdev, gives each its own decoder primed
 * with the fingers already down, and hands them to a Reader whose thread sleeps in poll(). When a
 * node has input, drain() pulls its events, deliver() feeds them to that device's decoder, and a
 * finished report goes to the handler on the reader thread. From the thread's start until the
 * destructor has joined it, the device list belongs to that thread; start() then reads only the
 * atomic count.
 */
#include "platform/system/TouchDevice.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/foundation/Log.h"
#include "platform/system/TouchDeviceDecoder.h"

namespace vintrel::system {

namespace {

// A plain bundle of handles without a destructor: whoever holds it last must call closeDevice().
// Moving it leaves the same fd number in the source, which does no harm because nothing closes a
// moved-from one.
struct OpenDevice {
    int fd = -1;
    libevdev* evdev = nullptr;
    std::unique_ptr<TouchDeviceDecoder> decoder;
};

// The four codes are the ones TouchDeviceDecoder::feed() acts on, so a pad that lacks one of them
// could not be decoded.
bool hasTouchpadCapabilities(const libevdev* dev) {
    return libevdev_has_event_code(dev, EV_ABS, ABS_MT_SLOT) &&
           libevdev_has_event_code(dev, EV_ABS, ABS_MT_TRACKING_ID) &&
           libevdev_has_event_code(dev, EV_ABS, ABS_MT_POSITION_X) &&
           libevdev_has_event_code(dev, EV_ABS, ABS_MT_POSITION_Y) &&
           !libevdev_has_property(dev, INPUT_PROP_DIRECT);  // a touch screen is not a trackpad
}

// An axis without range information becomes 0..0, an empty span that the decoder maps to position
// 0.
TouchAxisRange rangeOf(const libevdev* dev, unsigned int code) {
    const input_absinfo* info = libevdev_get_abs_info(dev, code);
    return info ? TouchAxisRange{info->minimum, info->maximum} : TouchAxisRange{};
}

std::optional<OpenDevice> openTouchpad(const std::string& path) {
    // Non-blocking, so that drain() gets -EAGAIN once the queue is empty instead of hanging the
    // thread that serves the other devices too. When this open fails, errno is still set on
    // return, and start() uses it to count refused nodes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    libevdev* dev = nullptr;
    if (libevdev_new_from_fd(fd, &dev) < 0) {
        ::close(fd);
        return std::nullopt;
    }
    if (!hasTouchpadCapabilities(dev)) {
        libevdev_free(dev);
        ::close(fd);
        return std::nullopt;
    }
    const int slotCount = libevdev_get_num_slots(dev);
    auto decoder = std::make_unique<TouchDeviceDecoder>(
        rangeOf(dev, ABS_MT_POSITION_X), rangeOf(dev, ABS_MT_POSITION_Y), slotCount);
    // Fingers already down when we open the device are reported from the first frame on.
    for (int slot = 0; slot < std::min(slotCount, TouchDeviceDecoder::maximumSlots); ++slot) {
        decoder->preloadSlot(slot, libevdev_get_slot_value(dev, slot, ABS_MT_TRACKING_ID),
                             libevdev_get_slot_value(dev, slot, ABS_MT_POSITION_X),
                             libevdev_get_slot_value(dev, slot, ABS_MT_POSITION_Y));
    }
    // The kernel sends ABS_MT_SLOT only when the slot changes. If slot 2 is current now, the next
    // positions arrive without naming it and would land in slot 0 without this line.
    decoder->selectSlot(libevdev_get_current_slot(dev));
    return OpenDevice{fd, dev, std::move(decoder)};
}

// libevdev_free() does not close the descriptor, so both are released here. The fd of -1 left
// behind marks the entry for removal in run(), and makes a second call do nothing.
void closeDevice(OpenDevice& device) {
    if (device.evdev)
        libevdev_free(device.evdev);
    if (device.fd >= 0)
        ::close(device.fd);
    device.evdev = nullptr;
    device.fd = -1;
}

std::vector<std::string> eventNodes(const std::string& directory) {
    std::vector<std::string> nodes;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("event", 0) == 0)
            nodes.push_back(entry.path().string());
    }
    // Directory order is arbitrary; sorting makes it repeatable. The order is textual, so event10
    // comes before event2.
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

}  // namespace

// Owns the devices, the wake-up pipe and the thread. It must stay at one address while the thread
// runs, because run() works on it through a raw pointer.
struct TouchDevice::Reader {
    std::vector<OpenDevice> devices;
    ReportHandler handler;
    int wakePipe[2] = {-1, -1};
    std::atomic<bool> stopping{false};
    std::atomic<int> streamingCount{0};  // read from the main thread, updated by the reader
    std::thread thread;

    ~Reader() {
        // Set before the wake-up byte is written, so that the thread finds it true when poll()
        // returns. The join must come before the closes below, since the thread still uses these
        // descriptors. For the same reason the handler must not destroy the TouchDevice: a thread
        // cannot join itself.
        stopping = true;
        if (wakePipe[1] >= 0) {
            const char byte = 0;
            [[maybe_unused]] auto written = ::write(wakePipe[1], &byte, 1);
        }
        if (thread.joinable())
            thread.join();
        for (auto& device : devices)
            closeDevice(device);
        for (int fd : wakePipe)
            if (fd >= 0)
                ::close(fd);
    }

    // Reads everything the device has; false when the device is gone.
    bool drain(OpenDevice& device) {
        input_event ev{};
        unsigned int flags = LIBEVDEV_READ_FLAG_NORMAL;
        // Runs until -EAGAIN because libevdev may already hold events it has read from the
        // descriptor, which poll() would not announce again.
        for (;;) {
            const int status = libevdev_next_event(device.evdev, flags, &ev);
            if (status == LIBEVDEV_READ_STATUS_SYNC) {
                // Events were dropped: libevdev replays the current state, then we go on.
                if (flags == LIBEVDEV_READ_FLAG_SYNC)
                    deliver(device, ev);
                // The first SYNC status only announces the loss, so its event is not delivered;
                // the ones read with the sync flag are. -EAGAIN then means the replay is complete,
                // and normal reading resumes.
                flags = LIBEVDEV_READ_FLAG_SYNC;
                continue;
            }
            if (status == LIBEVDEV_READ_STATUS_SUCCESS) {
                deliver(device, ev);
                continue;
            }
            if (status == -EAGAIN) {
                if (flags == LIBEVDEV_READ_FLAG_SYNC) {
                    flags = LIBEVDEV_READ_FLAG_NORMAL;
                    continue;
                }
                return true;
            }
            return false;  // -ENODEV and other errors: the device went away
        }
    }

    // Joins seconds and microseconds into one number: 12 s and 500000 µs become 12.5. Most events
    // only update the decoder and yield no report.
    void deliver(OpenDevice& device, const input_event& ev) {
        const TouchDeviceEvent event{ev.type, ev.code, ev.value,
                                     static_cast<double>(ev.input_event_sec) +
                                         static_cast<double>(ev.input_event_usec) / 1e6};
        if (auto report = device.decoder->feed(event))
            handler(report->contacts, report->timestamp);
    }

    void run() {
        while (!stopping) {
            // Rebuilt each round because devices may have been erased. Entry 0 is the wake-up
            // pipe, so fds[i] belongs to devices[i - 1].
            std::vector<pollfd> fds;
            fds.push_back(pollfd{wakePipe[0], POLLIN, 0});
            for (const auto& device : devices)
                fds.push_back(pollfd{device.fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (stopping)
                return;
            for (std::size_t i = 1; i < fds.size(); ++i) {
                auto& device = devices[i - 1];
                if (device.fd < 0 || fds[i].revents == 0)
                    continue;
                if ((fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) || !drain(device))
                    closeDevice(device);  // unplugged: the others keep streaming
            }
            // Erasing waits until the loop is done, as removing an entry earlier would shift the
            // pairing of fds and devices.
            std::erase_if(devices, [](const OpenDevice& d) { return d.fd < 0; });
            streamingCount = static_cast<int>(devices.size());
        }
    }
};

TouchDevice::TouchDevice(std::string inputDirectory) : inputDirectory_(std::move(inputDirectory)) {}

// Defaulted here rather than in the header because the unique_ptr needs the complete Reader to
// delete it.
TouchDevice::~TouchDevice() = default;

bool TouchDevice::isTouchpad(const std::string& devicePath) {
    auto device = openTouchpad(devicePath);
    if (!device)
        return false;
    closeDevice(*device);
    return true;
}

// Tries the open itself first, since isTouchpad() answers false both for a refused node and for
// one that is no touchpad.
bool TouchDevice::touchpadAccessDenied(const std::string& inputDirectory) {
    bool refused = false;
    for (const auto& path : eventNodes(inputDirectory)) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == EACCES || errno == EPERM) refused = true;
            continue;
        }
        ::close(fd);
        if (isTouchpad(path)) return false;
    }
    return refused;
}

int TouchDevice::start(ReportHandler handler) {
    // reader_ is set only when a start succeeds, so a failed attempt leaves it null and the next
    // call scans again.
    if (reader_)
        return reader_->streamingCount;

    auto reader = std::make_unique<Reader>();
    int refused = 0;
    for (const auto& path : eventNodes(inputDirectory_)) {
        // A node that opens but is no touchpad need not set errno; without the reset, an EACCES
        // left by the previous node would be counted twice.
        errno = 0;
        if (auto device = openTouchpad(path))
            reader->devices.push_back(std::move(*device));
        else if (errno == EACCES || errno == EPERM)
            ++refused;
    }
    if (reader->devices.empty()) {
        // A device we may not read could be the touchpad: say what would let us read it.
        if (refused > 0)
            foundation::log("No touchpad readable through evdev: " + std::to_string(refused) + " input device" +
                            (refused == 1 ? " in " : "s in ") + inputDirectory_ +
                            " may not be read (membership of the input group allows it)");
        else
            foundation::log("No touchpad readable through evdev: no input device in " + inputDirectory_ +
                            " is a touchpad");
        return 0;
    }
    // On failure the local reader goes out of scope, and its destructor closes the devices opened
    // above.
    if (::pipe2(reader->wakePipe, O_CLOEXEC) != 0) {
        foundation::log(std::string("Touchpad not read: no wake-up pipe for its reader: ") + std::strerror(errno));
        return 0;
    }
    const int count = static_cast<int>(reader->devices.size());
    // The handler and the count are in place before the thread starts, because it uses the handler
    // without a lock.
    reader->handler = std::move(handler);
    reader->streamingCount = count;
    reader->thread = std::thread([r = reader.get()] { r->run(); });
    reader_ = std::move(reader);
    foundation::log("Touchpads read through evdev: " + std::to_string(count));
    return count;
}

}  // namespace vintrel::system
