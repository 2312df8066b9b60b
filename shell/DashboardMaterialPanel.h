#pragma once
#include "platform/ui/Panel.h"

namespace vintrel {

// A panel that always looks active and key, so that materials, glass and controls inside it
// draw in their active state although it never activates the application. The launcher
// window and the pager's drag overlay derive from it.
class DashboardMaterialPanel : public ui::Panel {
public:
    bool hasKeyAppearance() const override { return true; }
    bool hasActiveAppearance() const override { return true; }

protected:
    explicit DashboardMaterialPanel(const graphics::Rect& contentRect) : Panel(contentRect) {}
    friend class ui::Window;
};

}  // namespace vintrel
