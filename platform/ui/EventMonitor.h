#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/ui/Event.h"

namespace vintrel::ui {

// Local event monitors: handlers that see the application's events before any window does.
// A handler returns the event to pass on (the same one or a replacement) or nothing to
// swallow it. Main thread only.
class EventMonitor {
public:
    using Handler = std::function<std::optional<Event>(const Event&)>;
    using Token = std::uint64_t;  // 0 is never a valid token

    // Monitors run in the order they were added.
    static Token addLocalMonitor(EventMask mask, Handler handler);
    // Unknown tokens are ignored; a monitor removed while events are delivered sees no more.
    static void removeMonitor(Token token);

    // The one entry for input: monitors first, then the event's window. Events from the
    // window system and from tests both come through here.
    static void dispatch(const Event& event);
};

}  // namespace vintrel::ui
