/*
 * Checks that the event tap declines to start and that it turns gesture events into touch frames.
 * Events are handed straight to the tap, which needs no successful start for that.
 */
#include "shell/GestureEventTap.h"

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"

namespace vintrel {
namespace {

// Seconds are the timestamp divided by 1000, so timestamp 2 yields the 0.002 expected in the frame
// below.
SystemGestureEvent gestureEvent(std::uint64_t timestamp, std::vector<TouchPoint> touches) {
    SystemGestureEvent e;
    e.type = SystemGestureEvent::gestureType;
    e.timestamp = timestamp;
    e.seconds = static_cast<double>(timestamp) / 1000;
    e.touches = std::move(touches);
    return e;
}

TEST(GestureEventTap, ReportsItselfUnavailableInOneLine) {
    std::vector<std::string> lines;
    foundation::setLogHandler([&](std::string_view line) { lines.emplace_back(line); });
    GestureEventTap tap;
    EXPECT_FALSE(tap.start());
    // A second attempt fails as well but must not log the line again.
    EXPECT_FALSE(tap.start());
    // The handler refers to the local vector, so it is removed before the test ends.
    foundation::setLogHandler(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"This desktop sends no touch gesture events: gestures are read from the touchpad through evdev only"});
}

TEST(GestureEventTap, EachEventBecomesOneFrameAndIdleEventsNone) {
    GestureEventTap tap;
    std::vector<TouchFrame> frames;
    tap.setOnFrame([&](const TouchFrame& f) { frames.push_back(f); });
    const std::vector<TouchPoint> fingers{{1, 0.3, 0.3}, {2, 0.6, 0.6}};
    tap.handle(gestureEvent(1, {}));       // nothing before the first finger
    tap.handle(gestureEvent(2, fingers));
    tap.handle(gestureEvent(2, fingers));  // the same event forwarded by the arbitration
    // Lifting the fingers gives one frame without touches, which marks the end; the next empty
    // event adds nothing.
    tap.handle(gestureEvent(3, {}));
    tap.handle(gestureEvent(4, {}));
    auto other = gestureEvent(5, fingers);
    other.type = SystemGestureEvent::dockType;
    tap.handle(other);                     // not a gesture event
    const std::vector<TouchFrame> expected{{fingers, 0.002}, {{}, 0.003}};
    EXPECT_EQ(frames, expected);
}

}  // namespace
}  // namespace vintrel
