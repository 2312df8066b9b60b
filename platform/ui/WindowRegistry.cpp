/*
 * Holds the shown windows strongly, back to front, and all registered ones weakly. Bringing a
 * window forward edits the strong list and then replays it onto the native windows, so the list
 * decides and the window system follows. Ordering out edits the list without restacking, and
 * forgetting a window clears it from both lists.
 */
#include "platform/ui/WindowRegistry.h"

#include <algorithm>

#include "platform/ui/AccessibilityPrivate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBackend.h"
#include "platform/ui/XWindowSystemPrivate.h"

namespace vintrel::ui {

WindowRegistry& WindowRegistry::shared() {
    static WindowRegistry* registry = new WindowRegistry();
    return *registry;
}

std::vector<std::shared_ptr<Window>> WindowRegistry::orderedWindows() const {
    return {stack_.rbegin(), stack_.rend()};
}

std::shared_ptr<Window> WindowRegistry::windowWithNumber(int number) const {
    for (auto& weak : all_)
        if (auto w = weak.lock(); w && w->windowNumber() == number) return w;
    return nullptr;
}

int WindowRegistry::registerWindow(const std::shared_ptr<Window>& window) {
    // Sweeps out dead windows here, so the list does not grow without end; numbers are not reused,
    // since the counter just rises.
    all_.erase(std::remove_if(all_.begin(), all_.end(), [](const auto& w) { return w.expired(); }), all_.end());
    all_.push_back(window);
    return nextNumber_++;
}

void WindowRegistry::orderFront(const std::shared_ptr<Window>& window) {
    // Removed first, so that a window already shown moves instead of being listed twice.
    stack_.erase(std::remove(stack_.begin(), stack_.end(), window), stack_.end());
    // Above every window of its level and below every window of a higher one.
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& w) { return w->level() > window->level(); });
    // With no higher level found, the iterator is the end and the window is appended.
    stack_.insert(it, window);
    restack();
}

void WindowRegistry::orderOut(const Window& window) {
    stack_.erase(std::remove_if(stack_.begin(), stack_.end(), [&](const auto& w) { return w.get() == &window; }),
                 stack_.end());
}

void WindowRegistry::restack() {
    // Mapping alone never raises a window under X: raise each in ascending order.
    for (auto& w : stack_)
        if (w->backend()) w->backend()->raise();
    // The floating level lets the desktop's own panels show above it.
    for (auto& w : stack_)
        if (w->level() == WindowLevel::floating) xwindow::restackBelowLowestDock(*w);
    if (raiseAfterRestack_) raiseAfterRestack_();
}

void WindowRegistry::setKey(const std::shared_ptr<Window>& window) {
    auto old = key_.lock();
    if (old == window) return;
    // Stored before the notices go out, so an observer asking for the key window gets the new one.
    key_ = window;
    if (old) old->didResignKey().notify();
    if (window) window->didBecomeKey().notify();
    Application::shared().setActive(window != nullptr);
    for (auto& w : {old, window})
        if (w) w->setNeedsTrackingUpdate();
    detail::accessibilityKeyWindowChanged(old.get(), window.get());
}

void WindowRegistry::setMain(const std::shared_ptr<Window>& window) { main_ = window; }

void WindowRegistry::forget(const Window& window) {
    orderOut(window);
    // An expired entry may be this very window, which can no longer be locked once its destruction
    // has begun.
    all_.erase(std::remove_if(all_.begin(), all_.end(),
                              [&](const auto& w) { return w.expired() || w.lock().get() == &window; }),
               all_.end());
}

}  // namespace vintrel::ui
