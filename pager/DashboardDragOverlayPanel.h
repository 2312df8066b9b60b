#pragma once
#include <memory>

#include "shell/DashboardMaterialPanel.h"

namespace vintrel {

// The window-level overlay that draws drag previews above the launcher's own windows (level
// 103). It never takes the mouse and never becomes key or main. It stays off screen until the
// drag code orders it front. It has no backdrop: without a compositing manager a clear window
// paints black wherever it covers, so only a preview that must pass above the system chrome
// uses it; in-grid drags keep their previews in the pager's own overlay.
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
