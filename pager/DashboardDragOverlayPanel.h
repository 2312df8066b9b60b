#pragma once
#include <memory>

#include "shell/DashboardMaterialPanel.h"

namespace vintrel {

// The window-level overlay that draws drag previews above the launcher's own windows (level
// 103). It never takes the mouse and never becomes key or main. It stays off screen until the
// drag code orders it front and gives it a backdrop: without a compositing manager a clear
// full-screen window would paint opaque.
class DashboardDragOverlayPanel final : public DashboardMaterialPanel {
public:
    static constexpr int kLevel = 103;

    static std::shared_ptr<DashboardDragOverlayPanel> create();

    bool canBecomeKey() const override { return false; }
    bool canBecomeMain() const override { return false; }

protected:
    DashboardDragOverlayPanel();
    friend class ui::Window;

private:
    void applySettings();
};

}  // namespace vintrel
