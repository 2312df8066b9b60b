#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Signal.h"

namespace vintrel::ui {
class Window;
}

namespace vintrel {

// The pager's watch on its window resigning key while a press, a drag or a resize is held: the
// window sees no release after that, so what was held must end when it resigns.
class ResignKeyWatch {
public:
    // Calls `onResign` whenever `window` resigns key, until stopped. Nothing changes while a watch
    // is on or without a window.
    void watch(const std::shared_ptr<ui::Window>& window, std::function<void()> onResign);
    void stop();

private:
    std::optional<foundation::Signal<>::Token> connection_;
    std::weak_ptr<ui::Window> window_;
};

}  // namespace vintrel
