/*
 * Connects one callback to a window's resign-key signal and holds the window weakly, so that
 * stopping disconnects from it if it still exists and otherwise just forgets.
 */
#include "pager/ResignKeyWatch.h"

#include "platform/ui/Window.h"

namespace vintrel {

void ResignKeyWatch::watch(const std::shared_ptr<ui::Window>& window, std::function<void()> onResign) {
    if (!window || connection_) return;
    connection_ = window->didResignKey().connect(std::move(onResign));
    window_ = window;
}

void ResignKeyWatch::stop() {
    if (!connection_) return;
    if (auto window = window_.lock()) window->didResignKey().disconnect(*connection_);
    connection_.reset();
    window_.reset();
}

}  // namespace vintrel
