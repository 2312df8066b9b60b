#include "platform/ui/EventMonitor.h"

#include <map>
#include <memory>

#include "platform/ui/Window.h"

namespace vintrel::ui {

namespace {
struct Monitor {
    EventMask mask;
    std::shared_ptr<EventMonitor::Handler> handler;
};
std::map<EventMonitor::Token, Monitor>& monitors() {
    static std::map<EventMonitor::Token, Monitor> m;
    return m;
}
EventMonitor::Token nextToken = 1;
}  // namespace

EventMonitor::Token EventMonitor::addLocalMonitor(EventMask mask, Handler handler) {
    const Token token = nextToken++;
    monitors().emplace(token, Monitor{mask, std::make_shared<Handler>(std::move(handler))});
    return token;
}

void EventMonitor::removeMonitor(Token token) { monitors().erase(token); }

void EventMonitor::dispatch(const Event& original) {
    // Restored on the way out: a handler may dispatch another event (a drag's synthesised one).
    struct CurrentInputTime {
        explicit CurrentInputTime(std::optional<double> time) : previous(Event::currentInputTime()) {
            Event::noteCurrentInputTime(time);
        }
        ~CurrentInputTime() { Event::noteCurrentInputTime(previous); }
        std::optional<double> previous;
    } current(original.inputTime());
    std::optional<Event> event = original;
    // A handler may add or remove monitors: walk a snapshot and skip the removed ones.
    const auto snapshot = monitors();
    for (const auto& [token, monitor] : snapshot) {
        if (!(monitor.mask & eventMask(event->type()))) continue;
        if (!monitors().count(token) || !*monitor.handler) continue;
        event = (*monitor.handler)(*event);
        if (!event) return;
    }
    if (auto window = event->window()) window->sendEvent(*event);
}

}  // namespace vintrel::ui
