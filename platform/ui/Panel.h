#pragma once
#include <memory>

#include "platform/ui/Window.h"

namespace vintrel::ui {

// A window for auxiliary content. A non-activating panel becomes key without the application
// becoming the active one (on X it takes the keyboard focus and nothing else changes); a
// panel may also refuse key or main status altogether by overriding canBecomeKey/Main.
class Panel : public Window {
public:
    static std::shared_ptr<Panel> create(const graphics::Rect& contentRect, bool nonactivating = true) {
        auto panel = make<Panel>(contentRect);
        panel->nonactivating_ = nonactivating;
        return panel;
    }
    bool isNonactivating() const { return nonactivating_; }
    void setNonactivating(bool value) { nonactivating_ = value; }
    bool isFloatingPanel() const { return floating_; }
    // A floating panel sits at the floating level.
    void setFloatingPanel(bool floating) {
        floating_ = floating;
        setLevel(floating ? WindowLevel::floating : WindowLevel::normal);
    }
    bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
    void setHidesOnDeactivate(bool hides) { hidesOnDeactivate_ = hides; }
    bool canBecomeMain() const override { return false; }

protected:
    explicit Panel(const graphics::Rect& contentRect) : Window(contentRect) {}
    friend class Window;

private:
    bool nonactivating_ = true;
    bool floating_ = false;
    bool hidesOnDeactivate_ = false;
};

}  // namespace vintrel::ui
