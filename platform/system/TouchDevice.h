#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/TouchContact.h"

namespace vintrel::system {

// Raw trackpad contacts from every readable multitouch touchpad, read through evdev on a thread
// of its own. Reports reach the handler on that thread, one per device synchronisation report;
// the handler decides what goes on to the main thread.
class TouchDevice {
public:
    using ReportHandler = std::function<void(const std::vector<TouchContact>& contacts, double timestamp)>;

    // `inputDirectory` is where the event nodes are looked for ("/dev/input" on a real system).
    explicit TouchDevice(std::string inputDirectory = "/dev/input");
    ~TouchDevice();  // stops the reader thread and closes the devices
    TouchDevice(const TouchDevice&) = delete;
    TouchDevice& operator=(const TouchDevice&) = delete;

    // Opens the touchpads and starts streaming to `handler`; returns how many devices stream.
    // A second call while devices stream returns their count and changes nothing; a call after
    // one that found no device looks again. Without a readable touchpad it logs one line and
    // returns 0: the trackpad gesture stays off and nothing else is affected.
    int start(ReportHandler handler);

    // Whether an evdev node is a multitouch touchpad (slot protocol, pointer, not a screen).
    static bool isTouchpad(const std::string& devicePath);

    // True when no touchpad in `inputDirectory` opens for reading and at least one event node
    // refused to open (the user is not allowed to read input devices): the gesture then needs
    // a permission the user can grant. False with a readable touchpad, and false when every
    // node opened and none was a touchpad (there is nothing to allow). Opens and closes the
    // nodes at once; cheap enough for a page that shows, not for every layout pass.
    static bool touchpadAccessDenied(const std::string& inputDirectory = "/dev/input");

private:
    struct Reader;
    std::string inputDirectory_;
    std::unique_ptr<Reader> reader_;
};

}  // namespace vintrel::system
