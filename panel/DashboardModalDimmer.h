#pragma once
#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace vintrel {

// Black at `opacity` over its whole frame, taking every click there; a single click calls
// onDismiss. The block picker's dimmer.
class DashboardModalDimmer : public ui::View {
public:
    static std::shared_ptr<DashboardModalDimmer> create(double opacity, std::function<void()> onDismiss);

    bool acceptsFirstMouse(const ui::Event&) override { return true; }
    void mouseDown(const ui::Event& event) override;
    void mouseDragged(const ui::Event&) override {}
    void mouseUp(const ui::Event& event) override;

protected:
    explicit DashboardModalDimmer(const graphics::Rect& frame) : ui::View(frame) {}
    friend class ui::View;

private:
    bool singleClick_ = false;
    std::function<void()> onDismiss_;
};

}  // namespace vintrel
